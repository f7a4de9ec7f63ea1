// The Windows file system: the default FileSystem on CreateFileW, MoveFileExW and friends. Paths
// take '/' and '\' alike; they reach the system with '\'. A whole-file write goes to a temporary
// file beside the target, is flushed and moved over it with MoveFileExW (replace existing, write
// through).
#include "platform/files.h"

#include <windows.h>
// Our own names, not the system's A/W macros.
#undef DeleteFile

#include <algorithm>
#include <atomic>
#include <typeinfo>
#include <vector>

#include "platform/system.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orv {
namespace {

std::wstring WinPath(const std::wstring& path) {
  std::wstring out = path;
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

// Sole owner of a system handle, closed on every way out of a scope. Copying is disabled because
// two owners would close the same handle twice. INVALID_HANDLE_VALUE stands for "none", which is
// what CreateFileW returns on failure; functions that fail with a null handle, such as
// OpenProcess, do not fit it.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Can be called repeatedly: the handle is forgotten after the first call, and closing nothing
  // counts as success. The destructor drops the result, so the write paths call Close themselves
  // when a failed close must fail the write.
  bool Close() {
    if (!ok()) return true;
    const bool closed = ::CloseHandle(h_) != FALSE;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

// Lets other programs read, write, rename or delete the file while it is open here, so that
// looking at a file or logging to it does not lock them out.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path in the system's device namespace ("//./NUL", as AbsolutePath gives a reserved name
// such as CON, NUL, COM1 or nul.cor): never a file, and never opened just to look at it (a
// serial port could answer).
bool IsDevicePath(const std::wstring& path) {
  return path.size() > 4 && path.compare(0, 4, L"//./") == 0;
}

// Opens path for reading its attributes only (works on folders too).
HANDLE OpenForInfo(const std::wstring& path) {
  // FILE_FLAG_BACKUP_SEMANTICS is what allows CreateFileW to open a folder. Links are followed, so
  // the handle is that of the target, and a link to nothing fails to open.
  return ::CreateFileW(WinPath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

DWORD AttributesOf(const std::wstring& path) {
  return ::GetFileAttributesW(WinPath(path).c_str());
}

// FILETIME (100 ns since 1601) as nanoseconds since 1970, as the POSIX stamps count.
int64_t UnixNs(const FILETIME& ft) {
  const int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  // The constant is the 1970 epoch in FILETIME ticks. A tick count of 116444736000000005 is 5
  // ticks past it and gives 500 ns; times before 1970 come out negative.
  return (ticks - 116444736000000000LL) * 100;
}

// The stamp comes from an open handle, so its size, time and identity belong to one file even if
// the path is renamed meanwhile. If the query fails, the result is a default FileStamp.
FileStamp StampOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return FileStamp{};
  FileStamp s;
  s.exists = true;
  s.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  s.mtime_ns = UnixNs(info.ftLastWriteTime);
  // The file index identifies a file only within its volume, which is why SameFile compares the
  // volume serial number as well.
  s.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return s;
}

// The system's cause of a failed open or read.
Fault ErrorFault(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return NoSuchFileFault();
    case ERROR_ACCESS_DENIED:
      return Fault("IDS_FILE_NO_PERMISSION");
    case ERROR_SHARING_VIOLATION:
      return Fault("IDS_FILE_IN_USE");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Fault("IDS_FILE_DISK_FULL");
    default:
      return Fault("IDS_FILE_SYSTEM_ERROR", {std::to_string(code)});
  }
}

// Loops until everything is written. The number of bytes that got through is reported on failure
// too, which AppendAll needs to decide whether there is something to cut off. Size 0 succeeds
// without a system call.
bool WriteAll(HANDLE h, const char* data, size_t size, size_t* written = nullptr) {
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    // WriteFile takes a 32-bit count, so a larger buffer goes out in pieces of at most 1 GiB: 2.5
    // GiB takes three calls if each writes its full piece.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD n = 0;
    // A call that succeeds but writes nothing is treated as a failure; otherwise the loop would
    // never end.
    if (!::WriteFile(h, data + done, chunk, &n, nullptr) || n == 0) {
      ok = false;
      break;
    }
    done += n;
  }
  if (written != nullptr) *written = done;
  return ok;
}

// Appends all of bytes at the end of the file h, or cuts a partial append back off, so that a
// full disk never leaves half a line at the end of the file.
bool AppendAll(HANDLE h, const std::string& bytes) {
  LARGE_INTEGER zero{}, end{};
  // Moving by zero from FILE_END yields the present length in end, the point a failed append
  // returns to.
  if (!::SetFilePointerEx(h, zero, &end, FILE_END)) return false;
  size_t written = 0;
  if (WriteAll(h, bytes.data(), bytes.size(), &written)) return true;
  // Example: the file had 100 bytes and 10 of 40 were written before the disk filled. The pointer
  // goes back to 100 and SetEndOfFile cuts there, because it truncates at the current position.
  if (written > 0 && ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN)) ::SetEndOfFile(h);
  return false;
}

HANDLE OpenForAppend(const std::wstring& path) {
  // OPEN_ALWAYS creates a missing file and keeps the content of an existing one. The attribute
  // right is asked for besides writing so that StampOfHandle can query the same handle.
  return ::CreateFileW(WinPath(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What kind of thing an open handle is: "" for a regular file (or a folder, told apart by its
// attributes), "a character device", "a FIFO".
// What an open handle is: kNone for a file on a disk.
PathType KindOfHandle(HANDLE h) {
  switch (::GetFileType(h)) {
    case FILE_TYPE_DISK:
      return PathType::kNone;
    case FILE_TYPE_CHAR:
      return PathType::kCharDevice;
    case FILE_TYPE_PIPE:
      return PathType::kFifo;
    default:
      return PathType::kOther;
  }
}

std::wstring BaseOf(const std::wstring& path) {
  const size_t sep = sys::FromSystemPath(path).rfind(L'/');
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// A bare file name has no folder part. Without the "." the later folder + "/" + name would point
// at the root of the drive instead of the current folder.
std::wstring FolderOrDot(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  return folder.empty() ? std::wstring(L".") : folder;
}

// Temporary files beside a target are named "." + name + ".tmp" + writer's pid + "_" + counter.
std::wstring TempPrefix(const std::wstring& target) {
  return L"." + BaseOf(target) + L".tmp";
}

// Gives the writer's pid, or 0 for a name that is not exactly of the temporary form. With prefix
// ".a.cor.tmp", the name ".a.cor.tmp1234_7" gives 1234, while ".a.cor.tmp1234" and
// ".a.cor.tmp1234_7x" give 0. The strictness matters because RemoveDeadWritersTemps deletes on the
// strength of this answer.
DWORD TempWriter(const std::wstring& name, const std::wstring& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  size_t i = prefix.size();
  const size_t pid_begin = i;
  while (i < name.size() && name[i] >= L'0' && name[i] <= L'9') ++i;
  // At most nine digits are taken, so that the std::stoul below can neither throw for range nor
  // exceed a DWORD.
  if (i == pid_begin || i - pid_begin > 9 || i >= name.size() || name[i] != L'_') return 0;
  const size_t counter_begin = ++i;
  while (i < name.size() && name[i] >= L'0' && name[i] <= L'9') ++i;
  if (i == counter_begin || i != name.size()) return 0;
  return static_cast<DWORD>(std::stoul(name.substr(pid_begin, counter_begin - 1 - pid_begin)));
}

// Errs towards "running": a process that exists but may not be opened counts as alive, so its
// temporary file is left alone.
bool ProcessRuns(DWORD pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  // A process handle becomes signalled when the process ends; a wait of zero that times out
  // therefore means it still runs.
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

// Gives the bare names of either the folders or the other entries directly in path. A missing or
// unreadable folder gives an empty list, just like an empty one.
std::vector<std::wstring> ListEntries(const std::wstring& path, bool folders) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((WinPath(path) + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folders == is_folder) names.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  // The system's order depends on the file system; sorting makes the result repeatable. It
  // compares character codes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

// Clears what writers that ended in mid-write left beside this target. Failures are ignored, since
// a leftover does not prevent the new write.
void RemoveDeadWritersTemps(const std::wstring& target) {
  const std::wstring folder = FolderOrDot(target);
  const std::wstring prefix = TempPrefix(target);
  for (const std::wstring& name : ListEntries(folder, false)) {
    const DWORD pid = TempWriter(name, prefix);
    // Files with this process's own pid are skipped because another thread may be writing the same
    // target right now.
    if (pid == 0 || pid == ::GetCurrentProcessId() || ProcessRuns(pid)) continue;
    ::DeleteFileW(WinPath(folder + L"/" + name).c_str());
  }
}

// A name for a temporary file beside target that no one of ours uses yet.
std::wstring TempNameBeside(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  return FolderOrDot(target) + L"/" + TempPrefix(target) +
         std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(counter.fetch_add(1));
}

HANDLE CreateTempBeside(const std::wstring& target, std::wstring* temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = TempNameBeside(target);
    HANDLE h = ::CreateFileW(WinPath(*temp_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// Keeps one handle open across appends and owns it. It may be built on an invalid handle: Append
// then returns false, which AppendFileUnsynced relies on instead of checking the open itself.
class WinAppender : public FileAppender {
 public:
  explicit WinAppender(HANDLE h) : h_(h) {}
  bool Append(const std::string& bytes, FileStamp* after) override {
    if (!h_.ok() || !AppendAll(h_.get(), bytes)) return false;
    if (after != nullptr) *after = Stamp();
    return true;
  }
  FileStamp Stamp() override { return h_.ok() ? StampOfHandle(h_.get()) : FileStamp{}; }

 private:
  Handle h_;
};

bool ReadOpenFile(HANDLE h, uint64_t max_bytes, std::string* bytes, Fault* why) {
  std::string data;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(h, &size) && size.QuadPart > 0)
    data.reserve(static_cast<size_t>(std::min<uint64_t>(size.QuadPart, max_bytes)));
  char buf[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      *why = ErrorFault(::GetLastError());
      return false;
    }
    if (n == 0) break;
    data.append(buf, n);
    if (data.size() > max_bytes) {
      *why = TooLargeFault(max_bytes);
      return false;
    }
  }
  *bytes = std::move(data);
  return true;
}

// The system's cause in English, for LastFileError.
std::string ErrorText(DWORD code) {
  return EnglishText(ErrorFault(code));
}

bool Refuse(WriteRefusal* refusal, WriteRefusal::Code code) {
  refusal->code = code;
  SetLastFileError(RefusalText(*refusal));
  return false;
}

bool FailWith(const std::string& why) {
  SetLastFileError(why);
  return false;
}

// Up to max_bytes of the open file h from where it stands.
bool ReadUpTo(HANDLE h, size_t max_bytes, std::string* content) {
  std::string data;
  char buf[64 * 1024];
  while (data.size() < max_bytes) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(sizeof buf, max_bytes - data.size()));
    if (!::ReadFile(h, buf, chunk, &n, nullptr)) return false;
    if (n == 0) break;
    data.append(buf, n);
  }
  *content = std::move(data);
  return true;
}

// The path of an open file, as the system's own name for it ("C:/dir/name"); empty when unknown.
std::wstring FinalPathOf(HANDLE h) {
  std::wstring buf(32768, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), 32768, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= 32768) return std::wstring();
  buf.resize(n);
  if (buf.compare(0, 8, L"\\\\?\\UNC\\") == 0) buf = L"\\\\" + buf.substr(8);
  else if (buf.compare(0, 4, L"\\\\?\\") == 0) buf = buf.substr(4);
  return sys::FromSystemPath(buf);
}

// Renames the open file h to path (a full path), failing when path names a file already.
bool RenameOpenFile(HANDLE h, const std::wstring& path) {
  std::wstring nt = WinPath(path);
  nt = nt.compare(0, 2, L"\\\\") == 0 ? L"\\??\\UNC\\" + nt.substr(2) : L"\\??\\" + nt;
  const size_t bytes = sizeof(FILE_RENAME_INFO) + nt.size() * sizeof(wchar_t);
  std::vector<char> buffer(bytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nt.size() * sizeof(wchar_t));
  std::copy(nt.begin(), nt.end(), info->FileName);
  return ::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(bytes)) != FALSE;
}

bool DeleteOpenFile(HANDLE h) {
  // Its one member is named after a macro that files.h's users must not see: set it in order.
  FILE_DISPOSITION_INFO info{TRUE};
  return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != FALSE;
}

}  // namespace

// The name is resolved once, by opening what it finally names and holding it: without
// FILE_SHARE_DELETE or FILE_SHARE_WRITE nobody renames, deletes or changes that file until the
// write is done. The check reads it through that handle, and the handle itself moves it aside
// for the new file and deletes it, so the file replaced is the file checked.
bool sys::ReplaceOnceOnDisk(const std::wstring& path, const std::string& bytes,
                            const WrittenKind& kind, WriteRefusal* refusal) {
  *refusal = WriteRefusal();
  if (IsDevicePath(path)) {
    refusal->type = PathType::kCharDevice;
    return Refuse(refusal, WriteRefusal::kNotRegular);
  }
  const DWORD name_attrs = AttributesOf(path);
  refusal->link = name_attrs != INVALID_FILE_ATTRIBUTES &&
                  (name_attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  Handle old(::CreateFileW(WinPath(path).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::wstring target = path;
  const bool exists = old.ok();
  if (!exists) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      return FailWith(ErrorText(error));
    // A link whose target is missing: its target is not found here, and the link itself is
    // never replaced by a file.
    if (name_attrs != INVALID_FILE_ATTRIBUTES) return FailWith("a link to nothing");
  } else {
    switch (::GetFileType(old.get())) {
      case FILE_TYPE_DISK:
        break;
      case FILE_TYPE_CHAR:
        refusal->type = PathType::kCharDevice;
        return Refuse(refusal, WriteRefusal::kNotRegular);
      case FILE_TYPE_PIPE:
        refusal->type = PathType::kFifo;
        return Refuse(refusal, WriteRefusal::kNotRegular);
      default:
        refusal->type = PathType::kOther;
        return Refuse(refusal, WriteRefusal::kNotRegular);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(old.get(), &info)) return FailWith(sys::LastSystemErrorText());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      refusal->type = PathType::kFolder;
      return Refuse(refusal, WriteRefusal::kNotRegular);
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return FailWith("the file is read-only");
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (kind.max_bytes > 0 && size > 0) {
      std::string content;
      if (!ReadUpTo(old.get(), kind.max_bytes + 1, &content)) {
        refusal->type = PathType::kRegular;
        return Refuse(refusal, WriteRefusal::kUnreadable);
      }
      if (!content.empty()) {
        const bool whole = content.size() <= kind.max_bytes;
        if (!whole) content.resize(kind.max_bytes);
        refusal->kind_why = kind.why_not(content, whole);
        if (refusal->kind_why) {
          refusal->type = PathType::kRegular;
          return Refuse(refusal, WriteRefusal::kOtherKind);
        }
      }
    }
    target = FinalPathOf(old.get());
    if (target.empty()) return FailWith(sys::LastSystemErrorText());
  }
  RemoveDeadWritersTemps(target);
  std::wstring temp;
  Handle h(CreateTempBeside(target, &temp));
  if (!h.ok()) return FailWith(sys::LastSystemErrorText());
  bool ok = WriteAll(h.get(), bytes.data(), bytes.size());
  if (ok) ok = ::FlushFileBuffers(h.get()) != FALSE;
  // The first failure's text, before the clean-up calls change the thread's error.
  std::string cause = ok ? std::string() : sys::LastSystemErrorText();
  if (!h.Close() && ok) ok = false, cause = sys::LastSystemErrorText();
  if (!ok) {
    ::DeleteFileW(WinPath(temp).c_str());
    return FailWith(cause);
  }
  // The old file steps aside under a temporary name of ours (a kill now leaves it there for the
  // next write's clean-up), the new one takes the free name, and the old one goes.
  std::wstring aside;
  if (exists) {
    aside = TempNameBeside(target);
    if (!RenameOpenFile(old.get(), aside)) {
      cause = sys::LastSystemErrorText();
      ::DeleteFileW(WinPath(temp).c_str());
      return FailWith(cause);
    }
  }
  if (!::MoveFileExW(WinPath(temp).c_str(), WinPath(target).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(WinPath(temp).c_str());
    if (exists) RenameOpenFile(old.get(), target);
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
      return Refuse(refusal, WriteRefusal::kChanged);
    return FailWith(ErrorText(error));
  }
  if (exists) DeleteOpenFile(old.get());
  return true;
}


bool FileSystem::FileExists(const std::wstring& path) {
  const DWORD attrs = AttributesOf(path);
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // Attributes alone do not prove a file: opening it rules out a link to nothing, and the type
  // check rules out devices and pipes.
  Handle h(OpenForInfo(path));
  return h.ok() && ::GetFileType(h.get()) == FILE_TYPE_DISK;
}

bool FileSystem::FolderExists(const std::wstring& path) {
  const DWORD attrs = AttributesOf(path);
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystem::FolderWritable(const std::wstring& path) {
  if (!FolderExists(path)) return false;
  // Access rights on Windows are lists, not bits: try it with a file that goes when closed.
  static std::atomic<unsigned> counter{0};
  const std::wstring probe = path + L"/.orv-write-probe" + std::to_wstring(::GetCurrentProcessId()) +
                             L"_" + std::to_wstring(counter.fetch_add(1));
  Handle h(::CreateFileW(WinPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  // Creating the probe is the whole test. The handle closes on return, and the delete-on-close
  // flag removes the file with it.
  return h.ok();
}

FileStamp FileSystem::Stamp(const std::wstring& path) {
  Handle h(OpenForInfo(path));
  return h.ok() ? StampOfHandle(h.get()) : FileStamp{};
}

bool FileSystem::ReadFile(const std::wstring& path, std::string* bytes) {
  Fault why;
  return ReadRegularFile(path, UINT64_MAX, bytes, &why);
}

bool FileSystem::AppendFile(const std::wstring& path, const std::string& bytes) {
  Handle h(OpenForAppend(path));
  if (!h.ok()) return false;
  // Flushes to disk before it returns, unlike AppendFileUnsynced, so each call costs a disk write.
  bool ok = AppendAll(h.get(), bytes) && ::FlushFileBuffers(h.get()) != FALSE;
  if (!h.Close()) ok = false;
  return ok;
}

bool FileSystem::AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                                    FileStamp* after) {
  WinAppender appender(OpenForAppend(path));
  return appender.Append(bytes, after);
}

std::unique_ptr<FileAppender> FileSystem::OpenAppender(const std::wstring& path) {
  // A derived FileSystem may override the write functions, and a raw handle would bypass them.
  // Only an object of exactly this class gets the direct appender; for others the work goes to
  // PathAppenderFor, which is given this object.
  if (typeid(*this) != typeid(FileSystem)) return sys::PathAppenderFor(this, path);
  HANDLE h = OpenForAppend(path);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WinAppender>(h);
}

// Creates each missing folder from the root down, since CreateDirectoryW makes one level only. For
// "C:/a/b" with a root length of 3 the loop tries "C:/a", then "C:/a/b".
bool FileSystem::CreateFolderPath(const std::wstring& given) {
  std::wstring p = sys::FromSystemPath(given);
  while (p.size() > 1 && p.back() == L'/' && sys::RootLength(p) < p.size()) p.pop_back();
  if (p.empty()) return false;
  size_t pos = sys::RootLength(p);
  // For "//server/share/x" the inner find gives 8 and the outer one 14, so the first part tried is
  // "//server/share" and never the server alone.
  if (pos == 2) pos = p.find(L'/', p.find(L'/', 2) + 1);  // past //server/share
  for (;; ++pos) {
    pos = p.find(L'/', pos);
    const std::wstring part = p.substr(0, pos);
    // Errors do not matter as long as the folder is there: creating a share or a folder under
    // restricted rights can be refused although it exists.
    if (!part.empty() && !::CreateDirectoryW(WinPath(part).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS && !FolderExists(part))
      return false;
    if (pos == std::wstring::npos) break;
  }
  // ERROR_ALREADY_EXISTS is also given when a file has that name, so only this last test proves
  // that the path is a folder.
  return FolderExists(p);
}

std::vector<std::wstring> FileSystem::ListFolders(const std::wstring& path) {
  return ListEntries(path, true);
}

std::vector<std::wstring> FileSystem::ListFiles(const std::wstring& path) {
  return ListEntries(path, false);
}

bool FileSystem::DeleteFile(const std::wstring& path) {
  return ::DeleteFileW(WinPath(path).c_str()) != FALSE;
}

bool FileSystem::RemoveFolder(const std::wstring& path) {
  return ::RemoveDirectoryW(WinPath(path).c_str()) != FALSE;
}

PathType FileSystem::NonRegularKind(const std::wstring& path) {
  if (IsDevicePath(path)) return PathType::kCharDevice;
  const DWORD attrs = AttributesOf(path);
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return PathType::kFolder;
  Handle h(OpenForInfo(path));
  if (!h.ok()) return PathType::kNone;
  return KindOfHandle(h.get());
}

bool FileSystem::ReadRegularFile(const std::wstring& path, uint64_t max_bytes, std::string* bytes,
                                 Fault* why) {
  if (IsDevicePath(path)) {
    *why = NotRegularFault(PathType::kCharDevice);
    return false;
  }
  const DWORD attrs = AttributesOf(path);
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    *why = NotRegularFault(PathType::kFolder);
    return false;
  }
  Handle h(::CreateFileW(WinPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) {
    *why = ErrorFault(::GetLastError());
    return false;
  }
  // The kind is checked on the open handle, so a file swapped in after a check cannot slip
  // through; a device is never read.
  const PathType kind = KindOfHandle(h.get());
  if (kind != PathType::kNone) {
    *why = NotRegularFault(kind);
    return false;
  }
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(h.get(), &size) && static_cast<uint64_t>(size.QuadPart) > max_bytes) {
    *why = TooLargeFault(max_bytes);
    return false;
  }
  return ReadOpenFile(h.get(), max_bytes, bytes, why);
}

PathInfo FileSystem::Inspect(const std::wstring& path) {
  PathInfo info;
  if (IsDevicePath(path)) {
    info.type = PathType::kCharDevice;
    return info;
  }
  const DWORD attrs = AttributesOf(path);
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    // A device name (NUL, CON) has no attributes of its own.
    Handle h(OpenForInfo(path));
    if (h.ok() && ::GetFileType(h.get()) == FILE_TYPE_CHAR) info.type = PathType::kCharDevice;
    return info;
  }
  info.link = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
    info.type = PathType::kFolder;
    return info;
  }
  Handle h(OpenForInfo(path));
  if (!h.ok()) return info;  // a link to nothing
  switch (::GetFileType(h.get())) {
    case FILE_TYPE_DISK: {
      info.type = PathType::kRegular;
      LARGE_INTEGER size{};
      if (::GetFileSizeEx(h.get(), &size)) info.size = static_cast<uint64_t>(size.QuadPart);
      break;
    }
    case FILE_TYPE_CHAR:
      info.type = PathType::kCharDevice;
      break;
    case FILE_TYPE_PIPE:
      info.type = PathType::kFifo;
      break;
    default:
      info.type = PathType::kOther;
  }
  return info;
}

bool FileSystem::ReadHead(const std::wstring& path, size_t max_bytes, std::string* head) {
  // Inspect opens the path for its attributes only, so a device or pipe is turned away before it
  // is opened for reading. The type is tested again on the new handle because the path may have
  // changed in between.
  if (Inspect(path).type != PathType::kRegular) return false;
  Handle h(::CreateFileW(WinPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok() || ::GetFileType(h.get()) != FILE_TYPE_DISK) return false;
  std::string data(max_bytes, '\0');
  size_t done = 0;
  // One read may return less than asked, so it loops until max_bytes or the end of the file. A
  // shorter file gives a shorter head and still succeeds; a max_bytes of 0 gives an empty one.
  while (done < max_bytes) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(max_bytes - done, 1u << 20));
    if (!::ReadFile(h.get(), data.data() + done, chunk, &n, nullptr)) return false;
    if (n == 0) break;
    done += n;
  }
  data.resize(done);
  *head = std::move(data);
  return true;
}

bool FileSystem::SameFile(const std::wstring& a, const std::wstring& b) {
  // Both handles stay open during the comparison, so neither file's index can be given to another
  // file meanwhile. Different spellings, links and hard links of one file compare equal; a path
  // that cannot be opened equals nothing, not even itself.
  Handle ha(OpenForInfo(a)), hb(OpenForInfo(b));
  if (!ha.ok() || !hb.ok()) return false;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return ::GetFileInformationByHandle(ha.get(), &ia) &&
         ::GetFileInformationByHandle(hb.get(), &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::wstring CreateTempFolder(const std::wstring& prefix) {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  // On success n is the length without the terminator; if the buffer is too small it is the size
  // needed, hence the second test.
  if (n == 0 || n > MAX_PATH) return std::wstring();
  const std::wstring base = sys::FromSystemPath(std::wstring(buf, n));
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The system's temporary path ends with a separator, so prefix follows directly. With pid
    // 1234, a tick count of 1234567 and counter 0 the folder's name is prefix + "1234_34567_0".
    const std::wstring folder = base + prefix + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                std::to_wstring(::GetTickCount64() % 100000) + L"_" +
                                std::to_wstring(counter.fetch_add(1));
    if (::CreateDirectoryW(WinPath(folder).c_str(), nullptr)) return folder;
    // Only a name collision is tried again, up to 100 times; any other error gives an empty path,
    // as does running out of tries.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
  }
  return std::wstring();
}

// Empties the folder before removing it, since RemoveDirectoryW takes only an empty one. The
// deletion stands before "&& ok" in each step, so one failure does not stop the rest from being
// removed. A missing folder gives false.
bool RemoveTree(const std::wstring& path) {
  bool ok = true;
  for (const std::wstring& name : ListEntries(path, true)) ok = RemoveTree(path + L"/" + name) && ok;
  for (const std::wstring& name : ListEntries(path, false)) {
    // The attributes are reset first because DeleteFileW refuses a read-only file.
    const std::wstring file = WinPath(path + L"/" + name);
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    ok = ::DeleteFileW(file.c_str()) && ok;
  }
  return ::RemoveDirectoryW(WinPath(path).c_str()) && ok;
}

FileSystem& sys::DefaultFileSystem() {
  // Never destroyed: code running from static destructors may still write files.
  static FileSystem* const win32 = new FileSystem;
  return *win32;
}

}  // namespace orv
