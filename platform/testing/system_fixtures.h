// Test support: the system objects some tests set up (a FIFO, a child process), on systems that
// have them. Each returns false where the system has no such thing, and the test says so.
// Not thread-safe; for test set-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::testing {

// A program run to its end, its standard streams on files (as a shell runs "P <in >out 2>err").
struct ProgramRun {
  std::wstring program;           // the executable's path
  std::vector<std::string> args;  // after the program's own name; UTF-8 (POSIX: any bytes)
  std::wstring folder;            // the working folder; empty: this process's
  // Changes to this process's environment: a value sets the variable, none removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::wstring stdin_file, stdout_file, stderr_file;  // stdin must exist; the others are made
};

// Runs it and waits for it: its exit status, or -1 when it could not start or did not end
// normally (a signal, a crash). The arguments reach it as they are, never through a shell.
int RunProgram(const ProgramRun& run);

// Makes a FIFO at path; false where the system has none (Windows) or it could not be made.
bool MakeFifo(const std::wstring& path);
// Makes path a symbolic link to target (relative to the link's folder); false where links need
// rights the tests do not have (Windows) or it could not be made.
bool MakeSymbolicLink(const std::wstring& target, const std::wstring& path);
// Makes path a second name (a hard link) of the existing file target; false when it could not.
bool MakeHardLink(const std::wstring& target, const std::wstring& path);
// Runs body in a new process that starts as a copy of this one and sets *exit_code to what body
// returned; false where processes cannot be copied (Windows) or the child did not end normally.
bool RunInChildProcess(const std::function<int()>& body, int* exit_code);

}  // namespace orv::testing
