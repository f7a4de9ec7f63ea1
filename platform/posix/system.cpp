// The POSIX side of platform/system.h.
#include "platform/system.h"

#include <locale.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace orv::sys {

LocalTime CivilTime(int64_t unix_seconds, int millisecond, bool local) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  if (local)
    localtime_r(&t, &tm);
  else
    gmtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     millisecond};
}

double WideToDouble(const wchar_t* text) {
  // One "C" locale object for the whole process, so that a program that sets a locale with a
  // decimal comma still reads "1.5" as one and a half.
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (loc == locale_t(0)) return std::wcstod(text, nullptr);
  return wcstod_l(text, nullptr, loc);
}

void SystemDebugOutput(const std::string&) {}  // no system debugger channel: the sink decides

std::wstring UserDataRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::wstring root;
  if (xdg != nullptr && xdg[0] == '/')
    root = DecodeSystemPath(xdg);
  else if (home != nullptr && home[0] == '/')
    root = DecodeSystemPath(home) + L"/.local/share";
  else
    return std::wstring();
  if (root.back() != L'/') root += L'/';
  return root;
}

size_t RootLength(const std::wstring& path) {
  return !path.empty() && path[0] == L'/' ? 1 : 0;
}

std::wstring FromSystemPath(std::wstring path) {
  return path;
}

// A file name is any bytes: those that are no UTF-8 travel as lone surrogates and come back.
std::wstring DecodeSystemPath(const std::string& bytes) {
  return DecodeUtf8(bytes, true);
}
std::string EncodeSystemPath(const std::wstring& path) {
  return EncodeUtf8(path, true);
}

std::string SystemErrorText(unsigned long code) {
  return code != 0 ? std::strerror(static_cast<int>(code)) : std::string();
}

std::string LastSystemErrorText() {
  return SystemErrorText(static_cast<unsigned long>(errno));
}

std::wstring EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? DecodeSystemPath(value) : std::wstring();
}

}  // namespace orv::sys
