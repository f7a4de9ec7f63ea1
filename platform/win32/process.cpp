// The Windows side of process.h.
#include "platform/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <thread>

#include "platform/system.h"
#include "platform/text_codec.h"

namespace orv {

void PrepareStandardStreams() {
  // Bytes as they are: no CR before each LF on the way out, none taken away on the way in.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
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

bool ReadStandardInput(uint64_t max_bytes, std::string* bytes, std::string* why) {
  _setmode(_fileno(stdin), _O_BINARY);
  std::string data;
  char buf[64 * 1024];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, stdin);
    data.append(buf, n);
    if (data.size() > max_bytes) {
      *why = "too large";
      return false;
    }
    if (n < sizeof buf) {
      if (std::ferror(stdin)) {
        *why = "read failed";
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
