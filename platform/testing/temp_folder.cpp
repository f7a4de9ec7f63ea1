/*
 * Ties a temporary folder's life to an object and reads and writes whole files through standard
 * streams, bypassing the installed file system.
 */
#include "platform/testing/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv::testing {

TempFolder::TempFolder() : path_(CreateTempFolder(L"orvtest.")) {
  // Throwing here means the destructor never runs, so RemoveTree is not handed an empty path.
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  RemoveTree(path_);
}

std::filesystem::path SystemPath(const std::wstring& path) {
#ifdef _WIN32
  return std::filesystem::path(path);
#else
  return std::filesystem::path(EncodePath(path));  // the name's own bytes
#endif
}

std::string ReadBytes(const std::wstring& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(SystemPath(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(SystemPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orv::testing
