// Test helpers: a fresh temporary folder removed at the end of the test, and placing a stand-in
// engine in it as libGalvoFit.so. For tests only.
#pragma once

#include <string>

namespace orv {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // With a trailing separator.
  const std::wstring& wpath() const { return wpath_; }
  const std::string& path() const { return path_; }
  // Writes bytes to the file name (relative, folders created).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Copies the library at from into this folder as libGalvoFit.so.
  void PutEngine(const std::string& from) const;

 private:
  std::string path_;
  std::wstring wpath_;
};

}  // namespace orv
