// Files and folders behind one replaceable interface, so that tests can inject failures (a write
// that fails, a full disk). Paths are wide; '/' separates folders (on Windows '\\' is taken too).
// The default implementation is the system's own (posix/files.cpp, win32/files.cpp). Thread-safe:
// the process-wide instance may be called from any thread; replacing it is for test set-up only,
// while no other thread uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/platform_api.h"
#include "platform/written_kind.h"

// <windows.h> makes DeleteFile DeleteFileA or DeleteFileW; here it keeps its own name,
// whichever header came first.
#pragma push_macro("DeleteFile")
#undef DeleteFile

namespace orv {

inline constexpr wchar_t kPathSep = L'/';

// What a name finally names, links followed; for the writer's rule (platform/write_rule.h).
struct PathInfo {
  bool link = false;                // the name itself is a symbolic link
  bool open_file = false;           // a process's open file (/dev/stdout, /proc/self/fd/1)
  PathType type = PathType::kNone;  // kNone: nothing there, or a link to nothing
  uint64_t size = 0;                // of a regular file
};

struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

// An open file that takes appends with plain write(2) and no flush to the disk: every reader of
// the file sees the bytes when Append returns, a power cut may lose them. For many small appends
// in a row (the direct-mode profile writes), where a flush per append would cost milliseconds.
// Used by one thread at a time.
class ORV_PLATFORM_API FileAppender {
 public:
  virtual ~FileAppender();
  // Appends all of bytes, or nothing (a partial write is cut back off); fills *after (when given)
  // with the file's stamp after the write.
  virtual bool Append(const std::string& bytes, FileStamp* after) = 0;
  virtual FileStamp Stamp() = 0;  // of the open file, whatever its path names now
};

class ORV_PLATFORM_API FileSystem {
 public:
  virtual ~FileSystem();
  virtual bool FileExists(const std::wstring& path);  // a regular file
  virtual bool FolderExists(const std::wstring& path);
  // A folder this process may create files in (an existing folder, writable and searchable).
  virtual bool FolderWritable(const std::wstring& path);
  virtual FileStamp Stamp(const std::wstring& path);
  // Reads the whole of a regular file; false for anything else (a folder, a FIFO, a device),
  // without blocking on it.
  virtual bool ReadFile(const std::wstring& path, std::string* bytes);
  // Writes the whole file through a temporary file in the same folder that is flushed and renamed
  // over the target; an existing target keeps its mode, a symbolic link stays one (its target is
  // replaced), a read-only target and one that is no regular file (a folder, FIFO, device or
  // socket, directly or through a link) are refused. On failure the target is untouched. The
  // temporary file carries the writer's pid; those of writers that died before their rename are
  // removed here, at the next write of the same target. This is the mechanism only: callers write
  // through WriteOwnFile (platform/write_rule.h), which decides what may be replaced. The same as
  // ReplaceOwnFile with a kind that takes any regular file.
  virtual bool WriteFileAtomic(const std::wstring& path, const std::string& bytes);
  // The atomic write above, replacing only what the write rule allows, decided on the very file
  // that is replaced: the name's links are resolved once, the target's folder is opened and the
  // target looked at inside it (a regular file whose content, read through the handle, passes
  // kind's check; a new name; a link to nothing yet makes its target), and the new file replaces
  // exactly the file that was checked. A name that comes to name another file meanwhile (a link
  // swapped in, a file renamed over it) fails with kChanged and nothing is replaced; a link is
  // never replaced by a file. A name that is a process's open file (/dev/stdout, /proc/self/fd/N)
  // is refused (kOpenFile). False with *refusal when the rule refuses, or with refusal->code
  // kNone and LastFileError when the write failed.
  virtual bool ReplaceOwnFile(const std::wstring& path, const std::string& bytes,
                              const WrittenKind& kind, WriteRefusal* refusal);
  // Appends and flushes; creates the file when missing. All of bytes or nothing: a partial write
  // (full disk) is cut back off.
  virtual bool AppendFile(const std::wstring& path, const std::string& bytes);
  // Appends with plain write(2) and no flush to the disk (see FileAppender), all or nothing;
  // creates the file when missing. Fills *after (when given) with the file's stamp after the write.
  virtual bool AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                                  FileStamp* after = nullptr);
  // Opens path for many appends in a row, creating it when missing; nullptr when it cannot be
  // opened. This implementation keeps the file open; a subclass that does not override this gets
  // an appender that goes through its own AppendFileUnsynced and Stamp.
  virtual std::unique_ptr<FileAppender> OpenAppender(const std::wstring& path);
  virtual bool CopyFileReplace(const std::wstring& from, const std::wstring& to);
  // Creates every missing folder along the path.
  virtual bool CreateFolderPath(const std::wstring& path);
  // Names (not paths) of the folders directly below path, sorted by name.
  virtual std::vector<std::wstring> ListFolders(const std::wstring& path);
  virtual std::vector<std::wstring> ListFiles(const std::wstring& path);
  virtual bool DeleteFile(const std::wstring& path);
  virtual bool RemoveFolder(const std::wstring& path);  // only when empty

  // Reads the whole file where a file of text is expected: only a regular file of at most
  // max_bytes is read. A FIFO, a device or a folder is refused without reading or blocking. On
  // failure *why says what the path is or what went wrong (ReadFault below).
  virtual bool ReadRegularFile(const std::wstring& path, uint64_t max_bytes, std::string* bytes,
                               Fault* why);
  // What path is when it exists but is no regular file (a folder, a FIFO, a device, ...); kNone
  // when it is a regular file or does not exist.
  virtual PathType NonRegularKind(const std::wstring& path);
  // What path names: whether the name is a link, and the type of what it finally names.
  virtual PathInfo Inspect(const std::wstring& path);
  // Up to max_bytes from the start of a regular file (links followed), without blocking on a
  // FIFO or reading a device; false for anything else or when it cannot be read.
  virtual bool ReadHead(const std::wstring& path, size_t max_bytes, std::string* head);
  // Both paths name the same existing file (same device and inode, whatever the spelling or
  // links in between).
  virtual bool SameFile(const std::wstring& a, const std::wstring& b);
};

// The faults of ReadRegularFile, worded "no such file", "is a folder, not a file", "is a FIFO,
// not a regular file", "is larger than 16 MB; not a file of this kind", "Permission denied", or
// the system's own words (IDS_FILE_SYSTEM) for any other cause.
ORV_PLATFORM_API Fault NoSuchFileFault();
ORV_PLATFORM_API bool IsNoSuchFile(const Fault& fault);
ORV_PLATFORM_API Fault TooLargeFault(uint64_t max_bytes);
ORV_PLATFORM_API Fault NotRegularFault(PathType type);
// What a path is, as a fault's argument: "a folder", "a FIFO", "a character device", ...
ORV_PLATFORM_API Fault KindFault(PathType type);
// A size cap as people read it: "16 MB", or "1000 bytes".
ORV_PLATFORM_API std::string SizeText(uint64_t bytes);

// The size cap for text files the tools and dialogs read: far above the largest real correction
// file (65 x 65 points in all seven stacks is a few hundred KB) or measured-value file.
inline constexpr uint64_t kMaxTextFileBytes = 16u << 20;
// The size cap for the program's own read-only files (language tables, dialog templates and
// images): the largest is under 60 KB.
inline constexpr uint64_t kMaxProgramFileBytes = 1u << 20;

// Why this thread's last failed file-system call failed, in the system's words ("No space left
// on device", "Permission denied"); empty when it gave no system cause. A writing call of a
// FileSystem (whole-file writes, appends, copies; the system's own or a test's replacement) that
// fails sets it; one that succeeds leaves it alone, so a caller that wants the cause of a
// failure clears it first (SetLastFileError("")).
ORV_PLATFORM_API std::string LastFileError();
ORV_PLATFORM_API void SetLastFileError(std::string why);
// What the write rule refused at this thread's last replacing write (FileSystem::ReplaceOwnFile,
// WriteFileAtomic, and the stores' saves through them); code kNone when it wrote, or failed for
// another cause. For a caller that learns only that a write through a store failed.
ORV_PLATFORM_API WriteRefusal LastWriteRefusal();

ORV_PLATFORM_API FileSystem& Fs();
// Installs a replacement (nullptr restores the default); returns the previous one.
ORV_PLATFORM_API FileSystem* SetFileSystem(FileSystem* fs);

// A new, empty folder in the system's folder for temporary files ($TMPDIR or /tmp; the user's
// temporary folder on Windows), named prefix and a unique ending; empty when none could be made.
ORV_PLATFORM_API std::wstring CreateTempFolder(const std::wstring& prefix);
// Removes path and everything below it, straight on the system; false when something stayed.
ORV_PLATFORM_API bool RemoveTree(const std::wstring& path);

// Path helpers.
ORV_PLATFORM_API std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
ORV_PLATFORM_API std::wstring FolderOf(const std::wstring& path);  // without trailing separator

}  // namespace orv

#pragma pop_macro("DeleteFile")
