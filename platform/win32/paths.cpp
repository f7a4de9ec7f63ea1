// The Windows side of paths.h: the folder of a loaded module from its own handle
// (GetModuleHandleExW with the address flag, GetModuleFileNameW), and absolute paths
// (GetFullPathNameW). Paths come back with '/' separators.
#include "platform/paths.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/system.h"

namespace orv {
namespace {

// An empty folder becomes a lone separator, so callers must sort out a failed lookup before they
// call this.
std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != kPathSep) folder += kPathSep;
  return folder;
}

std::wstring FileOfModule(HMODULE module) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit is cut and the buffer's full size returned, so only a smaller n
    // proves it whole. The buffer then doubles: 260, 520, 1040 characters.
    const DWORD n = ::GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::wstring();
    if (n < buf.size()) {
      buf.resize(n);
      return sys::FromSystemPath(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::wstring FolderOfAddress(const void* address) {
  HMODULE module = nullptr;
  // With the unchanged-refcount flag the handle is only borrowed: it must not be freed, and the
  // module is not kept loaded by it.
  if (::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module)) {
    const std::wstring file = FileOfModule(module);
    if (!file.empty()) return WithSeparator(FolderOf(file));
  }
  return ExeFolder();
}

std::wstring ExeFolder() {
  const std::wstring file = FileOfModule(nullptr);
  // Empty when the name cannot be had, not a bare separator, which would name a root folder.
  return file.empty() ? std::wstring() : WithSeparator(FolderOf(file));
}

std::wstring AbsolutePath(const std::wstring& path) {
  if (path.empty()) return path;
  std::wstring system = path;
  for (wchar_t& c : system)
    if (c == L'/') c = L'\\';
  // This call counts the terminating zero, the next one does not: for C:\cal\a.cor they give 13
  // and 12.
  const DWORD n = ::GetFullPathNameW(system.c_str(), 0, nullptr, nullptr);
  if (n == 0) return NormalPath(path);
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(system.c_str(), n, full.data(), nullptr);
  // The current folder can change between the two calls and make the result outgrow the buffer.
  // The fallback may still be a relative path.
  if (got == 0 || got >= n) return NormalPath(path);
  full.resize(got);
  // A reserved device name (CON, NUL, COM1, nul.cor) comes back as \\.\NAME, kept as the
  // device path "//./NAME" (sys::RootLength), which the file functions refuse as a device.
  return NormalPath(full);
}

}  // namespace orv
