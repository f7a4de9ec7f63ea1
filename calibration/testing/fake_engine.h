// Test support: placing one of the stand-in engines (testing/fake_engine.cpp, built in variants)
// in a folder under the engine's name (libGalvoFit.so, GalvoFit.dll), where CCalAlg and CUtil
// look for the engine. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv_testing {

inline void PutEngine(const std::wstring& folder, const char* built_library) {
  std::string bytes;
  if (!orv::Fs().ReadFile(orv::FromUtf8(built_library), &bytes) ||
      !orv::Fs().WriteFileAtomic(orv::JoinPath(folder, orv::LibraryFileName(L"GalvoFit")), bytes)) {
    ADD_FAILURE() << "cannot place the engine " << built_library;
  }
}

}  // namespace orv_testing
