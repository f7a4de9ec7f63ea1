// The POSIX file system: the default FileSystem on open(2), rename(2) and friends.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <typeinfo>

#include "platform/system.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orv {
namespace {

// File names go to the system as their own bytes (UTF-8, whatever the code page of the files'
// content, or the bytes of a name that is no UTF-8; text_codec.h).
std::string OsPath(const std::wstring& path) {
  return EncodePath(path);
}

// Records errno's text as the thread's last file error; returns false for the caller's failure.
bool FailWithErrno() {
  SetLastFileError(sys::LastSystemErrorText());
  return false;
}

bool StatOf(const std::wstring& path, struct stat* st) {
  return ::stat(OsPath(path).c_str(), st) == 0;
}

bool WriteAll(int fd, const char* data, size_t size, size_t* written = nullptr) {
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = done;
  return ok;
}

// Appends all of bytes to the O_APPEND file fd, or cuts a partial append back off, so that a
// full disk never leaves half a line at the end of the file.
bool AppendAll(int fd, const std::string& bytes) {
  size_t written = 0;
  if (WriteAll(fd, bytes.data(), bytes.size(), &written)) return true;
  FailWithErrno();
  struct stat st;
  if (written > 0 && ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= written)
    (void)::ftruncate(fd, st.st_size - static_cast<off_t>(written));
  return false;
}

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.size = static_cast<uint64_t>(st.st_size);
  s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

std::string FolderOfBytes(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOfBytes(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files beside a target are named "." + name + ".tmp" + writer's pid + "_" + counter.
std::string TempPrefix(const std::string& target) {
  return "." + BaseOfBytes(target) + ".tmp";
}

// The pid of the writer that made the temporary file `name` for a target whose temporary names
// start with prefix, or 0 when name is not one of them.
pid_t TempWriter(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  size_t i = prefix.size();
  const size_t pid_begin = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == pid_begin || i - pid_begin > 9 || i >= name.size() || name[i] != '_') return 0;
  const size_t counter_begin = ++i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == counter_begin || i != name.size()) return 0;
  return static_cast<pid_t>(std::stol(name.substr(pid_begin, counter_begin - 1 - pid_begin)));
}


// A descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Whether path lies in /proc (its folder, links resolved): /dev/stdout, /dev/fd/N and
// /proc/self/fd/N lead there. Such a "link" names an open file of a process (a shell's
// redirection), not a file by its name.
bool InProcessFiles(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(FolderOfBytes(path).c_str(), buf) == nullptr) return false;
  const std::string folder = buf;
  return folder == "/proc" || folder.rfind("/proc/", 0) == 0;
}

// The outcome of resolving a name's links.
enum class Resolved { kOk, kOpenFile, kLoop };

// Follows the links of path one by one to the name that is no link, or that names nothing yet (a
// link to nothing is followed by its text: the write then makes its target). Resolved once per
// write: everything after works on that name inside its opened folder.
Resolved ResolveOnce(const std::string& path, std::string* target, bool* link) {
  std::string current = path;
  *link = false;
  for (int depth = 0; depth < 40; ++depth) {
    if (InProcessFiles(current)) return Resolved::kOpenFile;
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = current;
      return Resolved::kOk;
    }
    *link = true;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
    if (n <= 0) {  // gone since the lstat: what is there now is looked at again
      continue;
    }
    const std::string text(buf, static_cast<size_t>(n));
    current = text[0] == '/' ? text : FolderOfBytes(current) + "/" + text;
  }
  return Resolved::kLoop;
}

PathType TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return PathType::kRegular;
  if (S_ISDIR(mode)) return PathType::kFolder;
  if (S_ISFIFO(mode)) return PathType::kFifo;
  if (S_ISCHR(mode)) return PathType::kCharDevice;
  if (S_ISBLK(mode)) return PathType::kBlockDevice;
  if (S_ISSOCK(mode)) return PathType::kSocket;
  return PathType::kOther;
}

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes, in the folder dir, the temporary files that writers of name left when they died
// before their rename (killed, or stopped by a file-size limit). A file whose writer still runs,
// or whose writer we cannot tell, stays.
void RemoveDeadWritersTemps(int dir, const std::string& name) {
  const std::string prefix = TempPrefix(name);
  const int listing = ::dup(dir);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return;
  }
  ::rewinddir(d);
  std::vector<std::string> dead;
  while (struct dirent* e = ::readdir(d)) {
    const pid_t pid = TempWriter(e->d_name, prefix);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) dead.push_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& temp : dead) (void)::unlinkat(dir, temp.c_str(), 0);
}

// Opens a new, unique file in dir beside name (O_EXCL, so an existing file is never reused).
int CreateTempIn(int dir, const std::string& name, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = TempPrefix(name) + std::to_string(::getpid()) + "_" +
            std::to_string(counter.fetch_add(1));
    const int fd =
        ::openat(dir, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool Refuse(WriteRefusal* refusal, WriteRefusal::Code code) {
  refusal->code = code;
  SetLastFileError(RefusalText(*refusal));
  return false;
}

bool NoExchangeHere(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Puts the written temporary file in the place of name inside dir, replacing only the file that
// was checked (old; none when !exists). 0 when done, EEXIST-like -1 when the name came to name
// something else (nothing replaced), or the errno of a failure. The temporary file is gone after,
// unless the name's new occupant could not be told apart from it.
int PutInPlace(int dir, const std::string& temp, const std::string& name, bool exists,
               const struct stat& old, const struct stat& ours) {
  constexpr int kChanged = -1;
  if (!exists) {
    // Nothing was there: take the name only while it stays free.
    if (::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (NoExchangeHere(error)) {
      if (::linkat(dir, temp.c_str(), dir, name.c_str(), 0) == 0) {
        (void)::unlinkat(dir, temp.c_str(), 0);
        return 0;
      }
      error = errno;
    }
    (void)::unlinkat(dir, temp.c_str(), 0);
    return error == EEXIST ? kChanged : error;
  }
  // Swap the new file with whatever holds the name, then look at what was swapped out: the file
  // checked goes; anything else (a link, a file put there since) gets its place back.
  if (::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat out;
    if (::fstatat(dir, temp.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 && SameNode(out, old)) {
      (void)::unlinkat(dir, temp.c_str(), 0);
      return 0;
    }
    if (::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0) {
      struct stat back;
      if (::fstatat(dir, temp.c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 && SameNode(back, ours))
        (void)::unlinkat(dir, temp.c_str(), 0);
    }
    return kChanged;
  }
  const int error = errno;
  if (!NoExchangeHere(error)) {
    (void)::unlinkat(dir, temp.c_str(), 0);
    return error == ENOENT ? kChanged : error;
  }
  // A file system without the swap: compare just before the rename.
  struct stat now;
  if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(now.st_mode) ||
      !SameNode(now, old)) {
    (void)::unlinkat(dir, temp.c_str(), 0);
    return kChanged;
  }
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    const int cause = errno;
    (void)::unlinkat(dir, temp.c_str(), 0);
    return cause;
  }
  return 0;
}

std::vector<std::wstring> ListEntries(const std::wstring& path, bool folders) {
  std::vector<std::wstring> names;
  std::string os_path = OsPath(path);
  DIR* dir = ::opendir(os_path.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = e->d_type == DT_DIR, is_file = e->d_type == DT_REG;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      if (::stat((os_path + "/" + name).c_str(), &st) != 0) continue;
      is_folder = S_ISDIR(st.st_mode);
      is_file = S_ISREG(st.st_mode);
    }
    if (folders ? is_folder : is_file) names.push_back(DecodePath(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool FileSystem::FileExists(const std::wstring& path) {
  struct stat st;
  return StatOf(path, &st) && S_ISREG(st.st_mode);
}

bool FileSystem::FolderExists(const std::wstring& path) {
  struct stat st;
  return StatOf(path, &st) && S_ISDIR(st.st_mode);
}

bool FileSystem::FolderWritable(const std::wstring& path) {
  return FolderExists(path) && ::access(OsPath(path).c_str(), W_OK | X_OK) == 0;
}

FileStamp FileSystem::Stamp(const std::wstring& path) {
  struct stat st;
  if (!StatOf(path, &st)) return FileStamp{};
  return StampOf(st);
}

bool FileSystem::ReadFile(const std::wstring& path, std::string* bytes) {
  // Regular files only (a FIFO or a device is refused), of any size: the checked read without
  // its cap and without the reason.
  Fault why;
  return FileSystem::ReadRegularFile(path, UINT64_MAX, bytes, &why);
}

bool sys::ReplaceOnceOnDisk(const std::wstring& path, const std::string& bytes,
                            const WrittenKind& kind, WriteRefusal* refusal) {
  *refusal = WriteRefusal();
  std::string target;
  switch (ResolveOnce(OsPath(path), &target, &refusal->link)) {
    case Resolved::kOpenFile:
      return Refuse(refusal, WriteRefusal::kOpenFile);
    case Resolved::kLoop:
      errno = ELOOP;
      return FailWithErrno();
    case Resolved::kOk:
      break;
  }
  const std::string name = BaseOfBytes(target);
  Fd dir(::open(FolderOfBytes(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return FailWithErrno();
  if (name.empty() || name == "." || name == "..") {
    refusal->type = PathType::kFolder;
    return Refuse(refusal, WriteRefusal::kNotRegular);
  }
  // What the name holds now, inside the folder opened: never followed again.
  struct stat old{};
  const bool exists = ::fstatat(dir.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return FailWithErrno();
  if (exists) {
    if (S_ISLNK(old.st_mode)) return Refuse(refusal, WriteRefusal::kChanged);  // swapped in
    refusal->type = TypeOfMode(old.st_mode);
    if (!S_ISREG(old.st_mode)) return Refuse(refusal, WriteRefusal::kNotRegular);
    // A file we may not write (read-only) is not replaced either, although the folder would
    // allow the rename: the write fails as writing into the file itself would.
    if (::faccessat(dir.get(), name.c_str(), W_OK, 0) != 0) return FailWithErrno();
    if (kind.max_bytes > 0 && old.st_size > 0) {
      Fd file(::openat(dir.get(), name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!file.ok()) {
        return Refuse(refusal, errno == ELOOP ? WriteRefusal::kChanged : WriteRefusal::kUnreadable);
      }
      struct stat opened;
      if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
          !SameNode(opened, old))
        return Refuse(refusal, WriteRefusal::kChanged);
      old = opened;
      std::string content;
      char buf[64 * 1024];
      while (content.size() <= kind.max_bytes) {
        const ssize_t n =
            ::read(file.get(), buf, std::min(sizeof buf, kind.max_bytes + 1 - content.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Refuse(refusal, WriteRefusal::kUnreadable);
        if (n == 0) break;
        content.append(buf, static_cast<size_t>(n));
      }
      if (!content.empty()) {
        const bool whole = content.size() <= kind.max_bytes;
        if (!whole) content.resize(kind.max_bytes);
        refusal->kind_why = kind.why_not(content, whole);
        if (refusal->kind_why) return Refuse(refusal, WriteRefusal::kOtherKind);
      }
    }
  }
  refusal->type = PathType::kNone;
  RemoveDeadWritersTemps(dir.get(), name);
  std::string temp;
  Fd out(CreateTempIn(dir.get(), name, &temp));
  if (!out.ok()) return FailWithErrno();
  bool ok = WriteAll(out.get(), bytes.data(), bytes.size());
  // An existing target keeps its permission bits; a new file has 0666 less the umask, which
  // open() applied already.
  if (ok && exists) ok = ::fchmod(out.get(), old.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(out.get()) == 0;
  struct stat ours{};
  if (ok) ok = ::fstat(out.get(), &ours) == 0;
  int cause = ok ? 0 : errno;  // the first failure's, before the clean-up calls change errno
  if (::close(out.Release()) != 0 && ok) ok = false, cause = errno;
  if (!ok) {
    (void)::unlinkat(dir.get(), temp.c_str(), 0);
    errno = cause;
    return FailWithErrno();
  }
  const int placed = PutInPlace(dir.get(), temp, name, exists, old, ours);
  if (placed == -1) return Refuse(refusal, WriteRefusal::kChanged);
  if (placed != 0) {
    errno = placed;
    return FailWithErrno();
  }
  // Make the rename itself durable. The new content is in place already, so a folder that
  // cannot be flushed (some file systems refuse) does not make the write a failure.
  (void)::fsync(dir.get());
  return true;
}


bool FileSystem::AppendFile(const std::wstring& path, const std::string& bytes) {
  int fd = ::open(OsPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return FailWithErrno();
  bool ok = AppendAll(fd, bytes);
  if (ok && ::fdatasync(fd) != 0) ok = FailWithErrno();
  if (::close(fd) != 0 && ok) ok = FailWithErrno();
  return ok;
}

namespace {

class PosixAppender : public FileAppender {
 public:
  explicit PosixAppender(int fd) : fd_(fd) {}
  ~PosixAppender() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Append(const std::string& bytes, FileStamp* after) override {
    if (fd_ < 0) return FailWithErrno();  // errno of the open that failed
    if (!AppendAll(fd_, bytes)) return false;
    if (after != nullptr) *after = Stamp();
    return true;
  }
  FileStamp Stamp() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? StampOf(st) : FileStamp{};
  }

 private:
  const int fd_;
};

}  // namespace

bool FileSystem::AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                                    FileStamp* after) {
  PosixAppender appender(
      ::open(OsPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  return appender.Append(bytes, after);
}

std::unique_ptr<FileAppender> FileSystem::OpenAppender(const std::wstring& path) {
  if (typeid(*this) != typeid(FileSystem)) return sys::PathAppenderFor(this, path);
  int fd = ::open(OsPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixAppender>(fd);
}

bool FileSystem::CreateFolderPath(const std::wstring& path) {
  std::string p = OsPath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  for (size_t pos = 1;; ++pos) {
    pos = p.find('/', pos);
    std::string part = p.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::wstring> FileSystem::ListFolders(const std::wstring& path) {
  return ListEntries(path, true);
}

std::vector<std::wstring> FileSystem::ListFiles(const std::wstring& path) {
  return ListEntries(path, false);
}

bool FileSystem::DeleteFile(const std::wstring& path) {
  return ::unlink(OsPath(path).c_str()) == 0;
}

bool FileSystem::RemoveFolder(const std::wstring& path) {
  return ::rmdir(OsPath(path).c_str()) == 0;
}

namespace {

// The system's cause of a failed open or read.
Fault ErrnoFault(int error) {
  if (error == ENOENT) return NoSuchFileFault();
  if (error == EACCES) return Fault("IDS_FILE_NO_PERMISSION");
  return Fault("IDS_FILE_SYSTEM", {std::strerror(error)});
}

}  // namespace

PathType FileSystem::NonRegularKind(const std::wstring& path) {
  struct stat st;
  if (!StatOf(path, &st)) return PathType::kNone;
  const PathType type = TypeOfMode(st.st_mode);
  return type == PathType::kRegular ? PathType::kNone : type;
}

bool FileSystem::ReadRegularFile(const std::wstring& path, uint64_t max_bytes, std::string* bytes,
                                 Fault* why) {
  // O_NONBLOCK: opening a FIFO without a writer must not wait; the type is checked on the open
  // descriptor, so a file swapped in after a check cannot slip through.
  const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *why = ErrnoFault(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *why = ErrnoFault(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = NotRegularFault(TypeOfMode(st.st_mode));
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    *why = TooLargeFault(max_bytes);
    ::close(fd);
    return false;
  }
  // Read straight into the string, one byte more than the file's size so that the end is seen
  // at once; it grows if the file grows while being read.
  std::string data(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(2 * data.size());
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      *why = ErrnoFault(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (used > max_bytes) {  // grew while being read
      *why = TooLargeFault(max_bytes);
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  data.resize(used);
  *bytes = std::move(data);
  return true;
}

PathInfo FileSystem::Inspect(const std::wstring& path) {
  PathInfo info;
  const std::string os = OsPath(path);
  std::string target;
  if (ResolveOnce(os, &target, &info.link) == Resolved::kOpenFile) {
    info.open_file = true;
    return info;
  }
  struct stat st;
  if (::lstat(os.c_str(), &st) != 0) return info;
  info.link = S_ISLNK(st.st_mode);
  if (info.link && ::stat(os.c_str(), &st) != 0) return info;  // a link to nothing
  info.type = TypeOfMode(st.st_mode);
  if (info.type == PathType::kRegular) info.size = static_cast<uint64_t>(st.st_size);
  return info;
}

bool FileSystem::ReadHead(const std::wstring& path, size_t max_bytes, std::string* head) {
  const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string data;
  while (ok && data.size() < max_bytes) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, max_bytes - data.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (ok) *head = std::move(data);
  return ok;
}

bool FileSystem::SameFile(const std::wstring& a, const std::wstring& b) {
  struct stat sa, sb;
  return StatOf(a, &sa) && StatOf(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::wstring CreateTempFolder(const std::wstring& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/" + OsPath(prefix) +
                        "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::wstring();
  return DecodePath(pattern);
}

bool RemoveTree(const std::wstring& path) {
  std::error_code ec;
  std::filesystem::remove_all(OsPath(path), ec);
  return !ec;
}

FileSystem& sys::DefaultFileSystem() {
  // Never destroyed: code running from static destructors may still write files.
  static FileSystem* const posix = new FileSystem;
  return *posix;
}

}  // namespace orv
