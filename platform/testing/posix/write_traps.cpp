/*
 * Builds each trap with direct system calls and later compares what stands at its names with what
 * was built. MakeTrap and TrapChanged derive the same sibling name from the path, so both must be
 * given the same path and other_bytes. The check looks at the type of the name itself first, then
 * at the link's target, then at the content where there is any to compare, and reports the first
 * difference.
 */
#include "platform/testing/write_traps.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace orv::testing {
namespace {

bool MakeSocket(const std::string& path) {
  sockaddr_un addr{};
  // The terminating null must fit too, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // Binding is what creates the socket file; nothing ever listens on it.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);  // the socket file stays
  return ok;
}

// The type letter of what the name itself is (l, p, d, s, c, -), or '?' when missing.
char TypeOf(const std::string& path, bool follow) {
  struct stat st;
  // lstat describes a link itself, while stat would describe what it points to and so never yield
  // 'l'.
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return '?';
  if (S_ISLNK(st.st_mode)) return 'l';
  if (S_ISFIFO(st.st_mode)) return 'p';
  if (S_ISDIR(st.st_mode)) return 'd';
  if (S_ISSOCK(st.st_mode)) return 's';
  if (S_ISCHR(st.st_mode)) return 'c';
  return S_ISREG(st.st_mode) ? '-' : '?';
}

// Empty when the types agree; for example, path "a" with 'p' wanted and '-' found gives "a: type
// 'p' became '-'".
std::string Expect(const std::string& what, char want, char got) {
  if (want == got) return "";
  return what + ": type '" + std::string(1, want) + "' became '" + std::string(1, got) + "'";
}

}  // namespace

const char* TrapName(Trap trap) {
  switch (trap) {
    case Trap::kFifo: return "a FIFO";
    case Trap::kFolder: return "a folder";
    case Trap::kSocket: return "a socket";
    case Trap::kOtherKind: return "a file of another kind";
    case Trap::kLinkToFifo: return "a link to a FIFO";
    case Trap::kLinkToDevice: return "a link to /dev/null";
    case Trap::kLinkToFolder: return "a link to a folder";
    case Trap::kLinkToOtherKind: return "a link to a file of another kind";
  }
  return "?";
}

bool MakeTrap(Trap trap, const std::wstring& wpath, const std::string& other_bytes) {
  const std::string path = EncodePath(wpath);
  const std::string target = path + ".target";
  switch (trap) {
    case Trap::kFifo: return ::mkfifo(path.c_str(), 0600) == 0;
    case Trap::kFolder: return ::mkdir(path.c_str(), 0700) == 0;
    case Trap::kSocket: return MakeSocket(path);
    case Trap::kOtherKind: WriteBytes(wpath, other_bytes); return true;
    case Trap::kLinkToFifo:
      // The target is made first, and the link only if that worked.
      return ::mkfifo(target.c_str(), 0600) == 0 && ::symlink(target.c_str(), path.c_str()) == 0;
    case Trap::kLinkToDevice: return ::symlink("/dev/null", path.c_str()) == 0;
    case Trap::kLinkToFolder:
      return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), path.c_str()) == 0;
    case Trap::kLinkToOtherKind:
      WriteBytes(DecodePath(target), other_bytes);
      return ::symlink(target.c_str(), path.c_str()) == 0;
  }
  return false;
}

std::string TrapChanged(Trap trap, const std::wstring& wpath, const std::string& other_bytes) {
  const std::string path = EncodePath(wpath);
  const std::string target = path + ".target";
  std::string why;
  switch (trap) {
    case Trap::kFifo: return Expect(path, 'p', TypeOf(path, false));
    case Trap::kFolder: return Expect(path, 'd', TypeOf(path, false));
    case Trap::kSocket: return Expect(path, 's', TypeOf(path, false));
    case Trap::kOtherKind:
      why = Expect(path, '-', TypeOf(path, false));
      // A file overwritten in place keeps its type, so only its bytes can show the change.
      if (why.empty() && ReadBytes(wpath) != other_bytes) why = path + ": content changed";
      return why;
    case Trap::kLinkToFifo:
      why = Expect(path, 'l', TypeOf(path, false));
      // The link may survive while a writer that followed it replaced the FIFO behind it, so the
      // target is checked under its own name.
      return why.empty() ? Expect(target, 'p', TypeOf(target, false)) : why;
    case Trap::kLinkToDevice:
      why = Expect(path, 'l', TypeOf(path, false));
      // Catches a regular file put in the place of the device.
      return why.empty() ? Expect("/dev/null", 'c', TypeOf("/dev/null", false)) : why;
    case Trap::kLinkToFolder:
      why = Expect(path, 'l', TypeOf(path, false));
      return why.empty() ? Expect(target, 'd', TypeOf(target, false)) : why;
    case Trap::kLinkToOtherKind:
      why = Expect(path, 'l', TypeOf(path, false));
      if (why.empty()) why = Expect(target, '-', TypeOf(target, false));
      if (why.empty() && ReadBytes(DecodePath(target)) != other_bytes) why = target + ": changed";
      return why;
  }
  // Reached only with a value outside the enumeration, since each listed trap returns above.
  return "unknown trap";
}

}  // namespace orv::testing
