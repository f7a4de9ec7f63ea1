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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <typeinfo>

#include "platform/system.h"
#include "platform/text_codec.h"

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

// The file a write replaces: the target of a symbolic link, so that the link stays a link. A
// link whose target does not exist yet is followed by its text (the write then creates the
// target, or fails when the target's folder is missing), so it is never replaced by a file.
std::string ResolvedTarget(const std::string& path) {
  std::string target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char buf[PATH_MAX];
    if (::realpath(target.c_str(), buf) != nullptr) return buf;
    const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return target;
    const std::string text(buf, static_cast<size_t>(n));
    target = text[0] == '/' ? text : FolderOfBytes(target) + "/" + text;
  }
  return target;  // a loop of links: the write fails on it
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

// Removes the temporary files that writers of target left when they died before their rename
// (killed, or stopped by a file-size limit). A file whose writer still runs, or whose writer we
// cannot tell, stays.
void RemoveDeadWritersTemps(const std::string& target) {
  const std::string folder = FolderOfBytes(target);
  const std::string prefix = TempPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> dead;
  while (struct dirent* e = ::readdir(dir)) {
    const pid_t pid = TempWriter(e->d_name, prefix);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) dead.push_back(e->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : dead) (void)::unlink((folder + "/" + name).c_str());
}

// Opens a new, unique file beside target (O_EXCL, so an existing file is never reused).
int CreateTempBeside(const std::string& target, std::string* temp_path) {
  static std::atomic<unsigned> counter{0};
  std::string folder = FolderOfBytes(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = folder + "/" + TempPrefix(target) + std::to_string(::getpid()) + "_" +
                 std::to_string(counter.fetch_add(1));
    int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

bool FileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  std::string target = ResolvedTarget(OsPath(path));
  // A file we may not write (read-only) is not replaced either, although the folder would allow
  // the rename: the write fails as writing into the file itself would.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    return FailWithErrno();
  }
  // A rename over a device, FIFO or socket would replace the node itself (as root, /dev/null).
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    SetLastFileError("not a regular file");
    return false;
  }
  RemoveDeadWritersTemps(target);
  std::string temp;
  int fd = CreateTempBeside(target, &temp);
  if (fd < 0) return FailWithErrno();
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // An existing target keeps its permission bits; a new file has 0666 less the umask, which
  // open() applied already.
  struct stat old;
  if (ok && ::stat(target.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int cause = ok ? 0 : errno;  // the first failure's, before the clean-up calls change errno
  if (::close(fd) != 0 && ok) ok = false, cause = errno;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, cause = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = cause;
    return FailWithErrno();
  }
  // Make the rename itself durable. The new content is in place already, so a folder that
  // cannot be flushed (some file systems refuse) does not make the write a failure.
  int dir = ::open(FolderOfBytes(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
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

PathType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return PathType::kRegular;
  if (S_ISDIR(mode)) return PathType::kFolder;
  if (S_ISFIFO(mode)) return PathType::kFifo;
  if (S_ISCHR(mode)) return PathType::kCharDevice;
  if (S_ISBLK(mode)) return PathType::kBlockDevice;
  if (S_ISSOCK(mode)) return PathType::kSocket;
  return PathType::kOther;
}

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
  const PathType type = TypeOf(st.st_mode);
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
    *why = NotRegularFault(TypeOf(st.st_mode));
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    *why = TooLargeFault(max_bytes);
    ::close(fd);
    return false;
  }
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      *why = ErrnoFault(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > max_bytes) {  // grew while being read
      *why = TooLargeFault(max_bytes);
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  *bytes = std::move(data);
  return true;
}

PathInfo FileSystem::Inspect(const std::wstring& path) {
  PathInfo info;
  const std::string os = OsPath(path);
  struct stat st;
  if (::lstat(os.c_str(), &st) != 0) return info;
  info.link = S_ISLNK(st.st_mode);
  if (info.link && ::stat(os.c_str(), &st) != 0) return info;  // a link to nothing
  if (S_ISREG(st.st_mode)) info.type = PathType::kRegular;
  else if (S_ISDIR(st.st_mode)) info.type = PathType::kFolder;
  else if (S_ISFIFO(st.st_mode)) info.type = PathType::kFifo;
  else if (S_ISCHR(st.st_mode)) info.type = PathType::kCharDevice;
  else if (S_ISBLK(st.st_mode)) info.type = PathType::kBlockDevice;
  else if (S_ISSOCK(st.st_mode)) info.type = PathType::kSocket;
  else info.type = PathType::kOther;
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
