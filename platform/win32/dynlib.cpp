// Dynamic loading on Windows: LoadLibraryExW with LOAD_WITH_ALTERED_SEARCH_PATH (8), so that the
// libraries a loaded library needs are found beside it; GetProcAddress, FreeLibrary.
#include "platform/dynlib.h"

#include <windows.h>
// Our own names, not the system's A/W macros.
#undef LoadLibrary

#include "platform/dynlib_error.h"
#include "platform/system.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

// An empty system text leaves just the number: code 126 gives "system error 126", with ": " and
// the text added when there is one.
std::string SystemErrorText(DWORD code) {
  const std::string text = sys::SystemErrorText(code);
  return "system error " + std::to_string(code) + (text.empty() ? "" : ": " + text);
}

std::wstring SystemPath(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

}  // namespace

std::wstring LibraryFileName(const std::wstring& name) {
  return name + L".dll";
}

// The pin flag keeps the module that contains address loaded until the process ends, whatever
// number of FreeLibrary calls follow, so code at that address stays mapped.
void PinLibraryOf(const void* address) {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       static_cast<LPCWSTR>(address), &module);
}

LibHandle LoadLibrary(const std::wstring& path) {
  if (path.empty()) {
    SetLastDynLibError(kDynLibNotFound, "empty library path");
    return nullptr;
  }
  const std::wstring file = SystemPath(path);
  HMODULE lib = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (lib != nullptr) return reinterpret_cast<LibHandle>(lib);
  // Read at once, because the attribute query below can overwrite the thread's last error, and the
  // message must tell why the load failed.
  const DWORD code = ::GetLastError();
  // A file that is there but does not load, for instance because a library it needs is absent, is
  // reported as kDynLibLoadFailed, not as kDynLibNotFound.
  const bool missing = ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
  SetLastDynLibError(missing ? kDynLibNotFound : kDynLibLoadFailed,
                     ToUtf8(path) + ": " + SystemErrorText(code));
  return nullptr;
}

void* GetProcAddress(LibHandle lib, const char* name) {
  if (lib == nullptr || name == nullptr) {
    SetLastDynLibError(kDynLibNoEntry, lib == nullptr ? "no library" : "no entry name");
    return nullptr;
  }
  FARPROC entry = ::GetProcAddress(reinterpret_cast<HMODULE>(lib), name);
  if (entry == nullptr) {
    SetLastDynLibError(kDynLibNoEntry,
                       std::string(name) + ": " + SystemErrorText(::GetLastError()));
    return nullptr;
  }
  return reinterpret_cast<void*>(entry);
}

// Drops one reference; the system unloads the library when its count reaches zero. Null is
// ignored, so the result of a failed LoadLibrary can be passed.
void FreeLibrary(LibHandle lib) {
  if (lib != nullptr) ::FreeLibrary(reinterpret_cast<HMODULE>(lib));
}

// Asks without loading and without taking a reference, so the answer can change as soon as another
// thread loads or frees the library.
bool IsLibraryLoaded(const std::wstring& path) {
  return ::GetModuleHandleW(SystemPath(path).c_str()) != nullptr;
}

}  // namespace orv
