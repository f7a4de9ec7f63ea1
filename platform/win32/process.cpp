// The Windows side of process.h.
#include "platform/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/text_codec.h"

namespace orv {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Points the C runtime's descriptor fd (and the process's standard handle) at handle, which
// stays the caller's.
void Redirect(int fd, HANDLE handle) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return;
  }
  const int temporary = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY | _O_WRONLY);
  if (temporary < 0) {
    ::CloseHandle(copy);
    return;
  }
  _dup2(temporary, fd);
  _close(temporary);
  // No program this one starts inherits the relay's pipe, which would keep it open.
  ::SetHandleInformation(HandleOf(fd), HANDLE_FLAG_INHERIT, 0);
  ::SetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, HandleOf(fd));
}

// Length of the start of bytes that ends on a whole UTF-8 sequence (a cut sequence at the end
// waits for the rest of it).
size_t WholeSequences(const std::string& bytes) {
  const size_t n = bytes.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

void WriteToConsole(HANDLE console, const std::string& utf8) {
  const std::wstring text = FromUtf8(utf8);  // a byte that is no UTF-8 shows as U+FFFD
  for (size_t at = 0; at < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - at, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data() + at, chunk, &written, nullptr) || written == 0)
      return;  // the console went away: the rest has nowhere to go
    at += written;
  }
}

}  // namespace

// The console relay: the descriptors that were a console write into one pipe (so that standard
// output and standard error keep their order), and a thread reads it and writes the text with
// WriteConsoleW until the pipe's last writer is closed.
struct ToolStreams::Relay {
  HANDLE console = nullptr;  // our own handle of the console's screen
  bool fds[3] = {false, false, false};
  std::thread reader;
};

ToolStreams::ToolStreams() {
  // Bytes as they are: no CR before each LF on the way out, none taken away on the way in.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const bool out = IsConsole(HandleOf(1)), err = IsConsole(HandleOf(2));
  if (!out && !err) return;
  HANDLE console = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), HandleOf(out ? 1 : 2), ::GetCurrentProcess(),
                         &console, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return;
  }
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, nullptr, 0)) {
    ::CloseHandle(console);
    return;
  }
  relay_ = new Relay;
  relay_->console = console;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd : {1, 2}) {
    if (fd == 1 ? out : err) {
      Redirect(fd, write);
      relay_->fds[fd] = true;
    }
  }
  ::CloseHandle(write);  // the descriptors hold their own copies
  relay_->reader = std::thread([read, console] {
    std::string pending;
    char buf[16 * 1024];
    DWORD n = 0;
    while (::ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) {
      pending.append(buf, n);
      const size_t whole = WholeSequences(pending);
      WriteToConsole(console, pending.substr(0, whole));
      pending.erase(0, whole);
    }
    WriteToConsole(console, pending);  // a sequence cut at the very end
    ::CloseHandle(read);
  });
}

ToolStreams::~ToolStreams() {
  if (relay_ == nullptr) return;
  std::fflush(stdout);
  std::fflush(stderr);
  // Giving each descriptor its console back closes the pipe's writers: the reader sees the end
  // once it has written everything, and later writes go to the console directly.
  for (int fd : {1, 2}) {
    if (relay_->fds[fd]) Redirect(fd, relay_->console);
  }
  relay_->reader.join();
  ::CloseHandle(relay_->console);
  delete relay_;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(ToUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

std::string UserLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID id = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (::LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return "";
  std::string text = ToUtf8(name);  // "zh-CN": written as the other systems write it
  for (char& c : text)
    if (c == '-') c = '_';
  return text;
}

int CoresAllowed() {
  DWORD_PTR process = 0, system = 0;
  // The mask covers the process's processor group (at most 64 cores), where its threads run.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

bool ReadStandardInput(uint64_t max_bytes, std::string* bytes, Fault* why) {
  _setmode(_fileno(stdin), _O_BINARY);
  std::string data;
  char buf[64 * 1024];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, stdin);
    data.append(buf, n);
    if (data.size() > max_bytes) {
      *why = Fault("IDS_FILE_STDIN_TOO_LARGE", {SizeText(max_bytes)});
      return false;
    }
    if (n < sizeof buf) {
      if (std::ferror(stdin)) {
        *why = Fault("IDS_FILE_STDIN", {Fault("IDS_FILE_READ_FAILED")});
        return false;
      }
      break;
    }
  }
  *bytes = std::move(data);
  return true;
}

void SetEnvironment(const char* name, const char* value) {
  // Both the C runtime's copy (getenv) and the process's block (GetEnvironmentVariableW).
  _putenv_s(name, value != nullptr ? value : "");
  const std::wstring wide_name = FromUtf8(name);
  ::SetEnvironmentVariableW(wide_name.c_str(),
                            value != nullptr ? FromUtf8(value).c_str() : nullptr);
}

bool OpenInViewer(const std::string& viewer, const std::wstring& file,
                  std::function<void()> failed) {
  if (file.empty()) return false;
  std::wstring path = file;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  if (viewer.empty()) {
    // The shell reports at once (false) when nothing opens files of this kind.
    const auto rc = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return rc > 32;
  }
  // The file is one quoted argument: the program gets it whole, spaces included.
  std::wstring command = L"\"" + FromUtf8(viewer) + L"\" \"" + path + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    return false;
  }
  ::CloseHandle(pi.hThread);
  // A waiting thread tells of a viewer that ended with a failure.
  std::thread([process = pi.hProcess, failed = std::move(failed)] {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool ok = ::GetExitCodeProcess(process, &code) && code == 0;
    ::CloseHandle(process);
    if (failed && !ok) failed();
  }).detach();
  return true;
}

}  // namespace orv
