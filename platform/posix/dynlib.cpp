/*
 * Loads shared libraries and finds their entries through dlopen and dlsym. A failed load or lookup
 * returns null and records an error code with the loader's text.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dynlib_error.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

std::string DlErrorText() {
  const char* text = ::dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

std::wstring LibraryFileName(const std::wstring& name) {
  return L"lib" + name + L".so";
}

void PinLibraryOf(const void*) {}

LibHandle LoadLibrary(const std::wstring& path) {
  std::string file = EncodePath(path);
  if (file.empty()) {
    SetLastDynLibError(kDynLibNotFound, "empty library path");
    return nullptr;
  }
  ::dlerror();
  // RTLD_NOW makes unresolved functions fail here instead of at their first call.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) return handle;
  std::string text = DlErrorText();
  struct stat st;
  // With a slash the path can be checked directly, so a file that exists but lacks a dependency
  // counts as a failed load. A bare name is searched for by the loader, leaving only its message
  // to go by.
  bool missing = file.find('/') != std::string::npos
                     ? ::stat(file.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)
                     : text.find("No such file") != std::string::npos;
  SetLastDynLibError(missing ? kDynLibNotFound : kDynLibLoadFailed, text);
  return nullptr;
}

void* GetProcAddress(LibHandle lib, const char* name) {
  if (lib == nullptr || name == nullptr) {
    SetLastDynLibError(kDynLibNoEntry, lib == nullptr ? "no library" : "no entry name");
    return nullptr;
  }
  ::dlerror();
  void* entry = ::dlsym(lib, name);
  if (entry == nullptr) SetLastDynLibError(kDynLibNoEntry, DlErrorText());
  return entry;
}

void FreeLibrary(LibHandle lib) {
  if (lib != nullptr) ::dlclose(lib);
}

bool IsLibraryLoaded(const std::wstring& path) {
  void* h = ::dlopen(EncodePath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing, but a handle it returns adds a reference that must be released.
  if (h != nullptr) ::dlclose(h);
  return h != nullptr;
}

}  // namespace orv
