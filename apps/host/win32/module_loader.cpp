// The Win32 host's start: the module loaded as a host loads it, and the console it was started
// from.
#include <windows.h>

#include <cstdio>
#include <string>

#include "apps/host/win32/win32_host.h"

namespace orv::win32_host {

namespace {

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

bool LoadModule(std::string* why) {
  // OrvCali.dll beside the program, by its full path: never one found elsewhere on the search
  // path. The program links the module's classes, so this finds the copy already loaded and
  // holds it once more, as a host that calls its entry does.
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = 0;
  while ((n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size())
    path.resize(path.size() * 2);
  path.resize(n);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"OrvCali.dll";
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    *why = Utf8(path) + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  using InitFunction = void(WINAPI*)();
  auto init = reinterpret_cast<InitFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "InitOrvCaliDLL")));
  if (init == nullptr) {
    *why = Utf8(path) + " has no entry InitOrvCaliDLL";
    return false;
  }
  init();  // the module's resources in the host's chain
  return true;
}

void UseParentConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;  // a file, a pipe or a console
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::FILE* ignored = nullptr;
  ignored = std::freopen("CONOUT$", "w", stdout);
  ignored = std::freopen("CONOUT$", "w", stderr);
  (void)ignored;
}

}  // namespace orv::win32_host
