// Stop-gap definitions of the platform calls the framework uses (process clock, UTF-8
// conversion, file reading), compiled only while platform/ does not define them yet; see
// framework/CMakeLists.txt. Remove once the platform library provides them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv {

#ifndef ORV_HAVE_PLATFORM_CLOCK
Clock::~Clock() = default;

int64_t RealClock::NowMs() {
  // The steady clock does not jump when the system time is set, but its zero point is arbitrary,
  // so only differences between readings mean anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t RealClock::UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
LocalTime RealClock::Local() { return LocalTime{1970, 1, 1, 0, 0, 0, 0}; }
void RealClock::SleepMs(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// A negative timeout waits without limit. Otherwise the result is that of ready() when the wait
// ends, so a spurious wakeup is never reported as success.
bool RealClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        int64_t timeout_ms, const std::function<bool()>& ready) {
  if (timeout_ms < 0) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

// Keeps two times: now_ms_ for timers and deadlines, starting at 1000, and wall_ms_ for the date.
// Advance moves both together.
VirtualClock::VirtualClock(int64_t unix_seconds, int millisecond)
    : now_ms_(1000), wall_ms_(unix_seconds * 1000 + millisecond) {}
void VirtualClock::Advance(int64_t ms) {
  std::lock_guard<std::mutex> l(mu_);
  now_ms_ += ms;
  wall_ms_ += ms;
}
// Moves the wall time only, so setting the date neither fires nor delays anything that is due by
// NowMs.
void VirtualClock::SetUnixSeconds(int64_t unix_seconds, int millisecond) {
  std::lock_guard<std::mutex> l(mu_);
  wall_ms_ = unix_seconds * 1000 + millisecond;
}
int64_t VirtualClock::NowMs() {
  std::lock_guard<std::mutex> l(mu_);
  return now_ms_;
}
int64_t VirtualClock::UnixSeconds() {
  std::lock_guard<std::mutex> l(mu_);
  return wall_ms_ / 1000;
}
LocalTime VirtualClock::Local() { return LocalTime{1970, 1, 1, 0, 0, 0, 0}; }
void VirtualClock::SleepMs(int64_t ms) { Advance(ms < 0 ? 0 : ms); }
// Simulates a timed wait. Other threads get 20 ms of real time to make ready() true; if none does,
// the clock jumps by the whole timeout. A wait of 150 ms begun at 1000 thus ends at 1150 after
// about 20 real ms.
bool VirtualClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           int64_t timeout_ms, const std::function<bool()>& ready) {
  if (timeout_ms < 0) {
    cv.wait(lock, ready);
    return true;
  }
  if (cv.wait_for(lock, std::chrono::milliseconds(20), ready)) return true;
  // The caller's lock is held again here and Advance takes mu_ inside it, so code holding mu_ must
  // not take the caller's mutex.
  Advance(timeout_ms);
  // Asked once more because the jump itself can make it true, for instance when a timer has become
  // due.
  return ready();
}

namespace {
RealClock g_real_clock;
// Null stands for the real clock. The pointer is not owned, so an installed clock must outlive its
// use.
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& ProcessClock() {
  Clock* c = g_clock.load();
  return c ? *c : g_real_clock;
}
Clock* SetProcessClock(Clock* clock) {
  Clock* previous = g_clock.exchange(clock);
  // Never returns null, so a caller can hand the result back later to restore the earlier clock.
  return previous ? previous : &g_real_clock;
}
#endif

#ifndef ORV_HAVE_PLATFORM_TEXT_CODEC
std::string ToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Decodes without failing: a byte that starts no complete sequence becomes U+FFFD and decoding
// resumes at the next byte.
std::wstring FromUtf8(const std::string& bytes) {
  std::wstring out;
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Catches invalid lead bytes and sequences cut off by the end of the input. ASCII never enters
    // the inner branch.
    if (extra < 0 || i + extra >= bytes.size() + (extra == 0 ? 1 : 0)) {
      if (extra != 0) {
        out += L'\uFFFD';
        ++i;
        continue;
      }
    }
    // The mask strips the length bits from the lead byte. For E6 A0 87, extra is 2 and the mask
    // 0x0F, leaving 6; the loop then makes 0x1A0 and 0x6807.
    uint32_t v = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      v = (v << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    if (!ok) {
      out += L'\uFFFD';
      // Skips the lead byte only, so a valid character after it survives: C3 41 gives U+FFFD and
      // then "A".
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(v);
    i += extra + 1;
  }
  return out;
}
#endif

#ifndef ORV_HAVE_PLATFORM_FILES
FileSystem::~FileSystem() = default;
bool FileSystem::FileExists(const std::wstring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool FileSystem::FolderExists(const std::wstring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
FileStamp FileSystem::Stamp(const std::wstring&) { return FileStamp(); }
bool FileSystem::ReadFile(const std::wstring& path, std::string* bytes) {
  std::ifstream in(ToUtf8(path), std::ios::binary);
  // A file that cannot be opened leaves *bytes untouched, whereas an empty file succeeds and
  // empties it.
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}
bool FileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(ToUtf8(path), std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}
bool FileSystem::AppendFile(const std::wstring&, const std::string&) { return false; }
bool FileSystem::CopyFileReplace(const std::wstring&, const std::wstring&) { return false; }
bool FileSystem::CreateFolderPath(const std::wstring&) { return false; }
std::vector<std::wstring> FileSystem::ListFolders(const std::wstring&) { return {}; }
std::vector<std::wstring> FileSystem::ListFiles(const std::wstring& path) {
  std::vector<std::wstring> names;
  DIR* d = opendir(ToUtf8(path).c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::wstring name = FromUtf8(e->d_name);
    // Keeps regular files only, which also drops "." and "..". The full path is needed for the
    // check, but the bare name is returned.
    if (FileExists(JoinPath(path, name))) names.push_back(name);
  }
  closedir(d);
  // readdir promises no order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}
bool FileSystem::DeleteFile(const std::wstring&) { return false; }
bool FileSystem::RemoveFolder(const std::wstring&) { return false; }

FileSystem& Fs() {
  static FileSystem fs;
  return fs;
}
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  // An empty folder adds no slash, which would otherwise turn a relative name into a path from the
  // root.
  if (folder.empty()) return name;
  return folder.back() == L'/' ? folder + name : folder + L"/" + name;
}
std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}
#endif

}  // namespace orv
