// The "ANSI" code page on Windows: the system's (CP_ACP) through MultiByteToWideChar and
// WideCharToMultiByte, so that our files read as the system's own functions read them.
// ORVCALI_CODEPAGE has no say here. What does not convert is replaced as the system does it.
#include "platform/text_codec.h"

#include <windows.h>

#include "platform/system.h"

namespace orv {
namespace {

// The system's code page: the one the private-profile functions and every other program use.
UINT CodePage() {
  return CP_ACP;
}

}  // namespace

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  const UINT cp = CodePage();
  // Characters the code page lacks become '?' (the system's default character).
  const int n = ::WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                      0, nullptr, nullptr);
  if (n <= 0) return std::string(text.size(), '?');
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

std::wstring FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const UINT cp = CodePage();
  // Bytes that do not convert get the system's replacement (U+FFFD, or its private-use forms).
  const int n = ::MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      0);
  if (n <= 0) return std::wstring(bytes.size(), L'\xFFFD');
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// Every Windows code page keeps ASCII as it is; UTF-16 wide text orders other characters
// otherwise than UTF-8 does.
bool AnsiReadsAsUtf8(std::string_view bytes) {
  return sys::IsAscii(bytes);
}

std::string AnsiCodePage() {
  const UINT cp = CodePage();
  const UINT number = cp == CP_ACP ? ::GetACP() : cp;
  return number == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(number);
}


// Every console shows the micro sign, as the tools write to it with WriteConsoleW
// (ToolStreams), and files and pipes get UTF-8.
const char* MicrometreUnit() {
  return "\u00b5m";
}

}  // namespace orv
