// Conversion between wide text and the bytes of text files ("ANSI" code page). The code page is
// the setting ORVCALI_CODEPAGE (an iconv name such as GBK); unset, the locale's charset, and UTF-8
// when the locale is plain ASCII (the C locale). Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform_api.h"

namespace orv {

// Bytes that do not convert become '?' (to bytes) or U+FFFD (to wide); never a failure.
ORV_PLATFORM_API std::string ToAnsi(const std::wstring& text);
ORV_PLATFORM_API std::wstring FromAnsi(const std::string& bytes);
// UTF-8 conversions for paths and for the Qt front end, independent of the code page.
ORV_PLATFORM_API std::string ToUtf8(const std::wstring& text);
ORV_PLATFORM_API std::wstring FromUtf8(const std::string& bytes);
// The text of a file's bytes: UTF-16 LE after the byte-order mark FF FE, as the system's profile
// functions read such a file, else the code page (FromAnsi). A lone surrogate or an odd last
// byte becomes U+FFFD.
ORV_PLATFORM_API std::wstring TextOfFile(const std::string& bytes);
// Whether FromAnsi(bytes) is the UTF-8 reading of bytes, one wide character for each UTF-8
// sequence: plain ASCII under a code page that keeps ASCII as it is (UTF-8, every Windows code
// page), or well-formed UTF-8 under the UTF-8 code page where a wide character holds a whole code
// point (UTF-32). Such text can be split and compared on its bytes (the characters that split it
// are ASCII, and byte order is code point order) and its pieces decoded with AppendWideOfUtf8.
ORV_PLATFORM_API bool AnsiReadsAsUtf8(std::string_view bytes);
// Appends FromUtf8(bytes) to *text.
ORV_PLATFORM_API void AppendWideOfUtf8(std::string_view bytes, std::wstring* text);
// File names between the system's bytes and our wide paths. On POSIX a name is any bytes: a
// byte that is no part of well-formed UTF-8 becomes the lone surrogate U+DC80 + byte (U+DC80 to
// U+DCFF), and EncodePath turns each such surrogate back into its byte, so every name the system
// gives comes back to it unchanged. ToUtf8 shows such a byte as '?' (messages stay UTF-8). On
// Windows, whose names are wide already, these are the UTF-8 conversions.
ORV_PLATFORM_API std::wstring DecodePath(const std::string& bytes);
ORV_PLATFORM_API std::string EncodePath(const std::wstring& path);
// The code page in use (for messages).
ORV_PLATFORM_API std::string AnsiCodePage();

// The micrometre as the user's terminal can show it: "µm" when the locale's character set
// (LC_ALL, LC_CTYPE, LANG) is UTF-8, else "um"; always "µm" on Windows, whose consoles get
// wide text (ToolStreams, process.h). For the tool's messages: the pictures always write "µm",
// drawn with their own font. Decided once per process.
ORV_PLATFORM_API const char* MicrometreUnit();

}  // namespace orv
