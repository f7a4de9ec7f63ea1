#include "platform/debug_sink.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/system.h"

namespace orv {
namespace {

std::mutex g_mu;
DebugSink g_sink;

void DefaultSink(const std::string& text) {
  sys::SystemDebugOutput(text);
  const char* flag = std::getenv("ORVCALI_DEBUG");
  if (flag == nullptr || *flag == '\0') return;
  std::fputs(text.c_str(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  // At once, each line: Windows' C runtime buffers a standard error that is a file, and a test
  // that follows the output while the program runs (or a crash) would not see the last lines.
  std::fflush(stderr);
}

}  // namespace

DebugSink SetDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> lock(g_mu);
  DebugSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

void OutputDebugStringA(const char* text) {
  if (text == nullptr) return;
  DebugSink sink;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    sink = g_sink;
  }
  // Called outside the lock, so that a sink may itself write debug output.
  if (sink)
    sink(text);
  else
    DefaultSink(text);
}

}  // namespace orv

void DebugTrace(const char* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // Cut text returns the full length it needed, not a negative value, so it still goes out.
  if (n < 0) return;
  orv::OutputDebugStringA(buf);
}
