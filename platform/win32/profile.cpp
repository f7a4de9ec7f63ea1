// The direct mode on Windows: the system's private-profile functions themselves. The names and
// values our own engine refuses (they would change the file's structure) are refused here too,
// before the system sees them, so both back ends agree.
#include "platform/profile.h"

#include <windows.h>

#include "platform/profile_text.h"

namespace orv {
namespace {

// Reads give at most 255 characters, the buffer the Windows callers use.
constexpr DWORD kReadBuffer = 256;

std::wstring SystemPath(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

}  // namespace

std::wstring ProfileGetString(const std::wstring& section, const std::wstring& key,
                              const std::wstring& def, const std::wstring& path) {
  wchar_t buf[kReadBuffer];
  const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), buf,
                                             kReadBuffer, SystemPath(path).c_str());
  return std::wstring(buf, n);
}

int ProfileGetInt(const std::wstring& section, const std::wstring& key, int def,
                  const std::wstring& path) {
  return static_cast<int>(
      ::GetPrivateProfileIntW(section.c_str(), key.c_str(), def, SystemPath(path).c_str()));
}

bool ProfileWriteString(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value, const std::wstring& path) {
  if (!ProfileWriteAllowed(section, key, value)) return false;
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                      SystemPath(path).c_str()) != FALSE;
}

bool ProfileDeleteSection(const std::wstring& section, const std::wstring& path) {
  const std::wstring file = SystemPath(path);
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  return ::WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, file.c_str()) != FALSE;
}

void ProfileFlushCache() {
  // A null file name makes the system drop its cached copies.
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
  TextProfileFlushCache();
}

}  // namespace orv
