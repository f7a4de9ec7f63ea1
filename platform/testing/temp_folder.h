// Test support: a fresh, empty folder in the system's temporary folder for one test, removed
// with all its content when the object goes. Not thread-safe; one per test.
#pragma once

#include <filesystem>
#include <string>

namespace orv::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }  // without trailing separator
  std::wstring File(const std::wstring& name) const { return path_ + L"/" + name; }

 private:
  std::wstring path_;
};

// The path for the standard library's streams and file functions, on every system.
std::filesystem::path SystemPath(const std::wstring& path);
// Whole-file helpers for test set-up and checks, straight on the system (no fault injection).
std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);

}  // namespace orv::testing
