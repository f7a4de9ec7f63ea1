#include "platform/testing/system_fixtures.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>

#include "platform/text_codec.h"

namespace orv::testing {
namespace {

std::wstring SystemPath(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds a
// blank or a quote (or is empty), a quote escaped, and the backslashes before a quote doubled.
void AppendArgument(const std::wstring& arg, std::wstring* line) {
  if (!line->empty()) *line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line->append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(2 * backslashes, L'\\');
  *line += L'"';
}

struct NoCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) {
                                          return std::towupper(x) < std::towupper(y);
                                        });
  }
};

// This process's environment with the run's changes, as CreateProcessW takes it.
std::wstring EnvironmentBlock(const ProgramRun& run) {
  std::map<std::wstring, std::wstring, NoCase> vars;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) {
    const std::wstring entry = p;
    const size_t eq = entry.find(L'=', 1);  // "=C:=C:\x" names the drive's folder
    if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  ::FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : run.env) {
    if (value)
      vars[FromUtf8(name)] = FromUtf8(*value);
    else
      vars.erase(FromUtf8(name));
  }
  std::wstring out;
  for (const auto& [name, value] : vars) out += name + L"=" + value + L'\0';
  out += L'\0';
  return out;
}

HANDLE OpenStream(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return ::CreateFileW(SystemPath(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool MakeFifo(const std::wstring&) {
  return false;  // named pipes live in their own namespace, not among the files
}

bool MakeSymbolicLink(const std::wstring&, const std::wstring&) {
  return false;  // a symbolic link needs a right that a user does not have by default
}

bool MakeHardLink(const std::wstring& target, const std::wstring& path) {
  return ::CreateHardLinkW(SystemPath(path).c_str(), SystemPath(target).c_str(), nullptr) != FALSE;
}

bool RunInChildProcess(const std::function<int()>&, int*) {
  return false;  // no fork
}

int RunProgram(const ProgramRun& run) {
  std::wstring line;
  AppendArgument(SystemPath(run.program), &line);
  for (const std::string& arg : run.args) AppendArgument(FromUtf8(arg), &line);
  std::wstring env = EnvironmentBlock(run);
  const std::wstring* files[3] = {&run.stdin_file, &run.stdout_file, &run.stderr_file};
  HANDLE streams[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  for (int i = 0; i < 3; ++i) {
    streams[i] = OpenStream(*files[i], i > 0);
    if (streams[i] == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "RunProgram: %ls could not be opened: error %lu\n", files[i]->c_str(),
                   ::GetLastError());
      break;
    }
  }
  int status = -1;
  if (streams[2] != INVALID_HANDLE_VALUE) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = streams[0];
    si.hStdOutput = streams[1];
    si.hStdError = streams[2];
    PROCESS_INFORMATION pi{};
    const std::wstring folder = SystemPath(run.folder);
    // Under Wine on a loaded machine a process start fails now and then with
    // ERROR_INTERNAL_ERROR (1359) before the program runs a line; starting it again is safe, as
    // nothing of it has run. Any other failure is said at once.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 1; attempt <= 5; ++attempt) {
      started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT, env.data(),
                                 folder.empty() ? nullptr : folder.c_str(), &si, &pi) != 0;
      error = started ? 0 : ::GetLastError();
      if (error != ERROR_INTERNAL_ERROR) break;
      std::fprintf(stderr, "RunProgram: %ls did not start (error 1359), attempt %d; again\n",
                   line.c_str(), attempt);
      ::Sleep(200 * attempt);
    }
    if (started) {
      ::WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD code = 0;
      // An unhandled exception ends a process with its NTSTATUS (0xC0000005 and the like).
      if (::GetExitCodeProcess(pi.hProcess, &code) && code < 0xC0000000u)
        status = static_cast<int>(code);
      else
        std::fprintf(stderr, "RunProgram: %ls ended with status 0x%08lX\n", line.c_str(),
                     static_cast<unsigned long>(code));
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
    } else {
      std::fprintf(stderr, "RunProgram: %ls did not start: error %lu\n", line.c_str(),
                   static_cast<unsigned long>(error));
    }
  }
  for (HANDLE h : streams)
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  return status;
}

}  // namespace orv::testing
