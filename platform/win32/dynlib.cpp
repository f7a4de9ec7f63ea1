// Dynamic loading on Windows: LoadLibraryExW with LOAD_WITH_ALTERED_SEARCH_PATH (8), so that the
// libraries a loaded library needs are found beside it; GetProcAddress, FreeLibrary.
#include "platform/dynlib.h"

#include <windows.h>
// Our own names, not the system's A/W macros.
#undef LoadLibrary

#include <algorithm>

#include "platform/text_codec.h"

namespace orv {
namespace {

// Plain arrays: the MinGW runtime may run a thread_local's destructor on storage it has already
// freed (platform/thread_exit.h).
thread_local int t_error = kDynLibOk;
thread_local char t_error_text[512];

void Fail(int error, const std::string& text) {
  t_error = error;
  const size_t n = std::min(text.size(), sizeof t_error_text - 1);
  text.copy(t_error_text, n);
  t_error_text[n] = '\0';
}

std::string SystemErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n > 0 && buf != nullptr ? std::wstring(buf, n) : std::wstring();
  if (buf != nullptr) ::LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return "system error " + std::to_string(code) + (text.empty() ? "" : ": " + ToUtf8(text));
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

void PinLibraryOf(const void* address) {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       static_cast<LPCWSTR>(address), &module);
}

LibHandle LoadLibrary(const std::wstring& path) {
  if (path.empty()) {
    Fail(kDynLibNotFound, "empty library path");
    return nullptr;
  }
  const std::wstring file = SystemPath(path);
  HMODULE lib = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (lib != nullptr) return reinterpret_cast<LibHandle>(lib);
  const DWORD code = ::GetLastError();
  const bool missing = ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
  Fail(missing ? kDynLibNotFound : kDynLibLoadFailed, ToUtf8(path) + ": " + SystemErrorText(code));
  return nullptr;
}

void* GetProcAddress(LibHandle lib, const char* name) {
  if (lib == nullptr || name == nullptr) {
    Fail(kDynLibNoEntry, lib == nullptr ? "no library" : "no entry name");
    return nullptr;
  }
  FARPROC entry = ::GetProcAddress(reinterpret_cast<HMODULE>(lib), name);
  if (entry == nullptr) {
    Fail(kDynLibNoEntry, std::string(name) + ": " + SystemErrorText(::GetLastError()));
    return nullptr;
  }
  return reinterpret_cast<void*>(entry);
}

void FreeLibrary(LibHandle lib) {
  if (lib != nullptr) ::FreeLibrary(reinterpret_cast<HMODULE>(lib));
}

bool IsLibraryLoaded(const std::wstring& path) {
  return ::GetModuleHandleW(SystemPath(path).c_str()) != nullptr;
}

int LastDynLibError() {
  return t_error;
}
std::string LastDynLibErrorText() {
  return t_error_text;
}

}  // namespace orv
