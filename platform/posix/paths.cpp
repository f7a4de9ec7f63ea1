// The POSIX side of paths.h: the folder of a loaded object (dladdr), of the program
// (/proc/self/exe), and absolute paths.
#include "platform/paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != kPathSep) folder += kPathSep;
  return folder;
}

// Folder, with separator, of an existing file given by its system path.
std::wstring FolderOfFile(const char* file) {
  char buf[PATH_MAX];
  if (file == nullptr || ::realpath(file, buf) == nullptr) return std::wstring();
  return WithSeparator(FolderOf(DecodePath(buf)));
}

}  // namespace

std::wstring FolderOfAddress(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
      std::string(info.dli_fname).find('/') != std::string::npos) {
    std::wstring folder = FolderOfFile(info.dli_fname);
    if (!folder.empty()) return folder;
  }
  // The main program is named by argv[0] (or not at all); /proc/self/exe is exact.
  return ExeFolder();
}

std::wstring ExeFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::wstring();
  buf[n] = '\0';
  return WithSeparator(FolderOf(DecodePath(buf)));
}

std::wstring AbsolutePath(const std::wstring& path) {
  if (IsAbsolutePath(path) || path.empty()) return NormalPath(path);
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return NormalPath(path);
  return NormalPath(WithSeparator(DecodePath(buf)) + path);
}

}  // namespace orv
