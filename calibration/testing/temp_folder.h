// A fresh folder for one test, made the module's (and so the data) folder, with helpers to put
// and get whole files through the file system interface. Test-only; one thread.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text_codec.h"

namespace orv_testing {

class TempFolder {
 public:
  TempFolder() {
    unsetenv("ORVCALI_HOME");
    std::string tmpl = ::testing::TempDir() + "orv_cal_XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "cannot create a folder at " << tmpl;
    dir_ = orv::FromUtf8(tmpl) + L"/";
    orv::SetModuleFolderForTesting(dir_);
    orv::ProfileFlushCache();
  }
  ~TempFolder() { orv::SetModuleFolderForTesting(L""); }

  std::wstring Path(const std::wstring& name) const { return dir_ + name; }

  static void Put(const std::wstring& path, const std::string& bytes) {
    orv::Fs().CreateFolderPath(orv::FolderOf(path));
    if (!orv::Fs().WriteFileAtomic(path, bytes)) ADD_FAILURE() << "cannot write the test file";
  }
  static std::string Get(const std::wstring& path) {
    std::string bytes;
    if (!orv::Fs().ReadFile(path, &bytes)) return "<missing>";
    return bytes;
  }
  // The non-empty lines of a text, line ends dropped.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
      size_t end = text.find('\n', begin);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(begin, end - begin);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      begin = end + 1;
    }
    return lines;
  }

 private:
  std::wstring dir_;
};

}  // namespace orv_testing
