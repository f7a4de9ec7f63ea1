// The process and the programs it starts: standard streams, the environment, the cores it may
// run on and a document viewer. Thread-safe, except SetEnvironment, which is for set-up while no other thread reads the
// environment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/platform_api.h"

namespace orv {

// The standard streams of a command-line tool, set up while the object lives (one, made first
// in main, on the main thread): a write to a closed pipe or past a file size limit fails with an
// error the tool reports instead of ending the process; standard input and output carry bytes as
// they are (no line-end translation); and the UTF-8 text the tool writes reaches a console as
// the characters it stands for, whatever the console's code page, while a file or a pipe gets
// the UTF-8 bytes. On Windows a stream that is a console is relayed through a pipe to a thread
// that writes it with WriteConsoleW; the destructor flushes both streams, waits until the
// relay has written everything and gives the streams back their console.
class ORV_PLATFORM_API ToolStreams {
 public:
  ToolStreams();
  ~ToolStreams();
  ToolStreams(const ToolStreams&) = delete;
  ToolStreams& operator=(const ToolStreams&) = delete;

 private:
  struct Relay;
  Relay* relay_ = nullptr;  // Windows, when standard output or error is a console
};

// The program's arguments as UTF-8 (POSIX: argv's bytes as they are, since a file name is any
// bytes). On Windows from the wide command line (GetCommandLineW), not from argv, which holds
// them in the system code page and loses every character that page lacks.
ORV_PLATFORM_API std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The user's language as a locale name that starts with the language's code ("zh_CN.UTF-8",
// "en_US", "C"); empty when none is set.
// POSIX: the first of LC_ALL, LC_MESSAGES and LANG that is set; Windows: the user's display
// language (GetUserDefaultUILanguage).
ORV_PLATFORM_API std::string UserLanguage();
// Reads standard input to its end, at most max_bytes; on failure *why says what went wrong
// ("standard input: more than 16 MB; not a file of this kind", "standard input: CAUSE").
ORV_PLATFORM_API bool ReadStandardInput(uint64_t max_bytes, std::string* bytes, Fault* why);
// What an argument of a program asks before anything else runs: the program's help ("-h",
// "--help", "--help-all", "-?") or its version ("-v", "--version"); kNone for any other. The
// host's programs answer these without a display.
enum class ProgramQuestion { kNone, kHelp, kVersion };
inline ProgramQuestion QuestionOf(std::string_view arg) {
  if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?")
    return ProgramQuestion::kHelp;
  if (arg == "-v" || arg == "--version") return ProgramQuestion::kVersion;
  return ProgramQuestion::kNone;
}

// Sets (value not null) or removes an environment variable of this process.
ORV_PLATFORM_API void SetEnvironment(const char* name, const char* value);
// The processor cores the calling thread may run on, at least 1: the CPU affinity mask
// (sched_getaffinity; on Windows the process's affinity mask), which taskset, a container or a
// job may narrow. Work spread over threads is sized by it, not by the cores the machine has.
ORV_PLATFORM_API int CoresAllowed();
// Starts viewer with the one argument file (a path, never seen by a shell) and does not wait for
// it; an empty viewer is the system's document opener (xdg-open; the shell's "open" on Windows).
// A viewer without a separator is looked up on the program search path. False when it could
// not start. failed, when given, runs on a thread of its own if the viewer ends with a failure
// (xdg-open finding nothing to open the file with); the system's opener on Windows reports
// that at the start instead, as false.
ORV_PLATFORM_API bool OpenInViewer(const std::string& viewer, const std::wstring& file,
                                   std::function<void()> failed = {});

}  // namespace orv
