/*
 * Makes FIFOs and links and runs child processes through POSIX calls, reducing each outcome to a
 * bool or an exit status. RunInChildProcess forks and runs a function in the copy, while
 * RunProgram spawns a separate executable with its own arguments, environment, folder and streams;
 * both wait for the child before they return.
 */
#include "platform/testing/system_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/text_codec.h"

extern char** environ;

namespace orv::testing {

bool MakeFifo(const std::wstring& path) {
  return ::mkfifo(EncodePath(path).c_str(), 0600) == 0;
}

bool MakeSymbolicLink(const std::wstring& target, const std::wstring& path) {
  return ::symlink(EncodePath(target).c_str(), EncodePath(path).c_str()) == 0;
}

bool MakeHardLink(const std::wstring& target, const std::wstring& path) {
  return ::link(EncodePath(target).c_str(), EncodePath(path).c_str()) == 0;
}

bool RunInChildProcess(const std::function<int()>& body, int* exit_code) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  // _exit skips the exit handlers and stream flushing that the copy inherited, which would
  // otherwise run a second time. Only the low 8 bits of the result reach the parent: 256 arrives
  // as 0.
  if (child == 0) _exit(body());
  int status = 0;
  // A child ended by a signal gives false and leaves *exit_code unset.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  *exit_code = WEXITSTATUS(status);
  return true;
}

int RunProgram(const ProgramRun& run) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool changed = false;
    // The comparison includes the '=', so a change to PATH does not drop an entry such as
    // PATHEXT=x.
    for (const auto& [name, value] : run.env)
      changed = changed || entry.compare(0, name.size() + 1, name + "=") == 0;
    if (!changed) env.push_back(entry);
  }
  // A name without a value was dropped above and is not added back, which removes it.
  for (const auto& [name, value] : run.env)
    if (value) env.push_back(name + "=" + *value);
  const std::string program = EncodePath(run.program);
  std::vector<std::string> args{program};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv, envp;
  // The pointers refer into args and env, so neither may change from here until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string in = EncodePath(run.stdin_file), out = EncodePath(run.stdout_file),
                    err = EncodePath(run.stderr_file), folder = EncodePath(run.folder);
  // The streams are opened after the change of folder: relative names are the child's.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn takes the path as given, without a search in PATH, and returns its error code
  // directly.
  const int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal handled by this process can interrupt the wait, which is then repeated.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orv::testing
