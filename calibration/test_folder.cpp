/*
 * Gives a test its own directory, created on construction and deleted with its contents on
 * destruction; file names passed in are resolved against it.
 */
#include "calibration/test_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace orv {

TestFolder::TestFolder() {
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and tmpl then
  // holds the real name.
  std::string tmpl = (fs::temp_directory_path() / "orvcali_test_XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  path_ = tmpl + "/";
  wpath_ = fs::path(path_).wstring();
}

TestFolder::~TestFolder() {
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TestFolder::Write(const std::string& name, const std::string& bytes) const {
  const fs::path file = fs::path(path_) / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string TestFolder::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, the same as an empty file; Exists tells
  // them apart.
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TestFolder::Exists(const std::string& name) const {
  return fs::exists(fs::path(path_) / name);
}

void TestFolder::PutEngine(const std::string& from) const {
  fs::copy_file(from, fs::path(path_) / "libGalvoFit.so", fs::copy_options::overwrite_existing);
}

}  // namespace orv
