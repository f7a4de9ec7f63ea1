// Test support: a fresh folder (removed afterwards) made the module's and so the data folder of
// relative-path stores, with helpers to put and get whole files and to list a file's lines.
// Test-only; one per test, one thread.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/testing/temp_folder.h"

namespace orv_testing {

class DataFolder {
 public:
  DataFolder() {
    orv::SetEnvironment("ORVCALI_HOME", nullptr);
    orv::SetModuleFolderForTesting(folder_.path() + L"/");
    orv::ProfileFlushCache();
  }
  ~DataFolder() {
    orv::SetModuleFolderForTesting(L"");
    orv::ProfileFlushCache();
  }

  std::wstring Path(const std::wstring& name) const { return folder_.File(name); }

  static void Put(const std::wstring& path, const std::string& bytes) {
    orv::Fs().CreateFolderPath(orv::FolderOf(path));
    orv::testing::WriteBytes(path, bytes);
  }
  static std::string Get(const std::wstring& path) {
    if (!orv::Fs().FileExists(path)) return "<missing>";
    return orv::testing::ReadBytes(path);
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
  orv::testing::TempFolder folder_;
};

}  // namespace orv_testing
