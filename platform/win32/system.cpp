// The Windows side of platform/system.h.
#include "platform/system.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <ctime>

namespace orv::sys {

LocalTime CivilTime(int64_t unix_seconds, int millisecond, bool local) {
  const __time64_t t = static_cast<__time64_t>(unix_seconds);
  struct tm tm {};
  if (local)
    _localtime64_s(&tm, &t);
  else
    _gmtime64_s(&tm, &t);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     millisecond};
}

double WideToDouble(const wchar_t* text) {
  // std::from_chars: correctly rounded and independent of any locale; the blanks, the sign and
  // the "0x" of a hexadecimal number are read here, as strtod reads them.
  const wchar_t* p = text;
  while (*p == L' ' || (*p >= L'\t' && *p <= L'\r')) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
  // "0x" starts a hexadecimal number, as strtod reads it.
  std::chars_format format = std::chars_format::general;
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') &&
      (std::iswxdigit(p[2]) || (p[2] == L'.' && std::iswxdigit(p[3])))) {
    format = std::chars_format::hex;
    p += 2;
  }
  std::string ascii;
  for (; *p > 0 && *p < 0x80 && ascii.size() < 4096; ++p) ascii += static_cast<char>(*p);
  double value = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, format);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: infinity for a large exponent, 0 for a small one.
    const std::string number(ascii.c_str(), static_cast<size_t>(end - ascii.c_str()));
    const size_t e = number.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
    const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

void SystemDebugOutput(const std::string& text) {
  ::OutputDebugStringW(DecodeUtf8(text).c_str());
}

std::wstring UserDataRoot() {
  std::wstring root = FromSystemPath(EnvironmentText("LOCALAPPDATA"));
  if (root.empty()) return root;
  if (root.back() != L'/') root += L'/';
  return root;
}

size_t RootLength(const std::wstring& path) {
  const size_t n = path.size();
  if (n >= 3 && path[1] == L':' && path[2] == L'/') return 3;  // C:/
  // //./device and //?/C:/long/path: the namespace prefix is no server's name
  if (n >= 4 && path[0] == L'/' && path[1] == L'/' && (path[2] == L'.' || path[2] == L'?') &&
      path[3] == L'/') {
    return 4;
  }
  if (n >= 2 && path[0] == L'/' && path[1] == L'/') return 2;  // //server/share
  if (n >= 1 && path[0] == L'/') return 1;                     // the current drive's root
  return 0;
}

std::wstring FromSystemPath(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return path;
}

// Names are wide on Windows; the bytes of a name are its UTF-8 (command lines, settings).
std::wstring DecodeSystemPath(const std::string& bytes) {
  return DecodeUtf8(bytes);
}
std::string EncodeSystemPath(const std::wstring& path) {
  return EncodeUtf8(path);
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n > 0 && buf != nullptr ? std::wstring(buf, n) : std::wstring();
  if (buf != nullptr) ::LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  return EncodeUtf8(text);
}

std::string LastSystemErrorText() {
  const DWORD code = ::GetLastError();
  return code != 0 ? SystemErrorText(code) : std::string();
}

std::wstring EnvironmentText(const char* name) {
  const std::wstring wide_name = DecodeUtf8(name);
  const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (n == 0) return std::wstring();
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), n);
  value.resize(got < n ? got : 0);
  return value;
}

}  // namespace orv::sys
