// The few system calls that the portable files of the platform library make, implemented once
// per back end (posix/system.cpp, win32/system.cpp; the build picks one). Internal to the
// platform library: nothing outside platform/ includes it. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"

namespace orv::sys {

// The civil time of unix_seconds, in the local time zone or in UTC.
LocalTime CivilTime(int64_t unix_seconds, int millisecond, bool local);
// strtod in the "C" locale, whatever locale the process set.
double WideToDouble(const wchar_t* text);
// Hands text (UTF-8) to the system's debugger output, where the system has one.
void SystemDebugOutput(const std::string& text);
// The user's own folder for program data, with a trailing separator ($XDG_DATA_HOME or
// ~/.local/share; %LOCALAPPDATA%); empty when there is none.
std::wstring UserDataRoot();
// Length of the root that starts path ("/" on POSIX; "C:/", "//", "/" on Windows), 0 for a
// relative path. path uses '/' separators.
size_t RootLength(const std::wstring& path);
// A path from the system or the user with the system's separators turned into '/'.
std::wstring FromSystemPath(std::wstring path);
// The value of an environment variable, empty when unset.
std::wstring EnvironmentText(const char* name);
// The process's own file system on this system (files.h's default instance).
FileSystem& DefaultFileSystem();
// The system's own replacing write (FileSystem::ReplaceOwnFile): the rule's checks on the very
// file replaced. Sets the thread's last file error on failure (the refusal's English on refusal).
// A name that changed meanwhile (kChanged) is tried afresh a few times (files.cpp).
bool ReplaceOnDisk(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                   WriteRefusal* refusal);
// One attempt of it, the back end's own.
bool ReplaceOnceOnDisk(const std::wstring& path, const std::string& bytes,
                       const WrittenKind& kind, WriteRefusal* refusal);
// An appender that goes through fs's AppendFileUnsynced and Stamp.
std::unique_ptr<FileAppender> PathAppenderFor(FileSystem* fs, const std::wstring& path);
// The system's words for an error code (errno; GetLastError on Windows), and for the calling
// thread's last error; empty for none.
std::string SystemErrorText(unsigned long code);
std::string LastSystemErrorText();
// The UTF-8 / wide conversions, shared by the back ends' file-name handling. With
// escape_bytes, a byte that is no part of well-formed UTF-8 decodes to U+DC80 + byte and such a
// lone surrogate encodes back to its byte (wide text of 32 bits only); without, they give U+FFFD
// and '?'.
std::string EncodeUtf8(const std::wstring& text, bool escape_bytes = false);
std::wstring DecodeUtf8(const std::string& bytes, bool escape_bytes = false);
void AppendDecodedUtf8(std::string_view bytes, bool escape_bytes, std::wstring* out);
// Whether bytes are well-formed UTF-8 by the decoder's rules (no overlong form, surrogate or
// value above U+10FFFF): each sequence then decodes to one code point. Whether they are ASCII.
bool IsWellFormedUtf8(std::string_view bytes);
bool IsAscii(std::string_view bytes);
// File names: text_codec.h's DecodePath and EncodePath, the back end's own.
std::wstring DecodeSystemPath(const std::string& bytes);
std::string EncodeSystemPath(const std::wstring& path);

}  // namespace orv::sys
