// Under the sanitizer build: a program that keeps a heap block only through a dlopened library's
// thread-local storage ends through the leak check cleanly, wherever in its page that library's
// small thread-local block lands, and a block it drops is still reported. Each case is a child
// process (the leak check runs at exit); `before` blocks of the same size class, allocated first,
// move the thread-local block along the 128 places a 16-byte block can take in a 4 KiB page.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* kept[128];  // reachable: the blocks that place the thread-local one

// The child's exit status: 0 when the leak check passed, the checker's when it failed or died.
int Run(const char* library, int before, bool drop) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (drop) ::dup2(::open("/dev/null", O_WRONLY), 2);  // the leak report expected
    for (int i = 0; i < before; ++i) kept[i] = std::malloc(8);
    void* lib = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    auto hold = lib == nullptr ? nullptr
                               : reinterpret_cast<void (*)(void*)>(::dlsym(lib, "OrvHoldInThread"));
    if (hold == nullptr) _exit(100);
    hold(std::malloc(100));
    if (drop) hold(nullptr);
    std::exit(0);  // through the leak check
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main() {
  int failed = 0;
  for (int before = 0; before < 128; ++before) {
    const int status = Run(ORV_TLS_FIXTURE, before, false);
    if (status != 0) {
      std::fprintf(stderr, "held in thread-local storage after %d blocks: exit status %d\n",
                   before, status);
      ++failed;
    }
  }
  if (Run(ORV_TLS_FIXTURE, 0, true) == 0) {
    std::fprintf(stderr, "a block dropped from thread-local storage was not reported\n");
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}
