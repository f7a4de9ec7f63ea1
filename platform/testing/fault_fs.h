// Test support: a file system that wraps the real one and fails on request, to check that a
// failed save leaves the old file as it was. Install it with ScopedFileSystem for one test.
// Thread-safe; the settings are meant to be made before the code under test runs.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"

namespace orv::testing {

class FaultyFileSystem : public FileSystem {
 public:
  // Wraps base, or the file system installed when this one is made.
  explicit FaultyFileSystem(FileSystem* base = nullptr);

  // Each refused write leaves the system's words for its fault as LastFileError (files.h): a
  // failing write "Input/output error", a failing rename "Permission denied", a full disk
  // "No space left on device".
  // The next n writing calls (whole-file writes, appends, copies) fail without touching any file.
  void FailNextWrites(int n);
  // A full disk: after `bytes` more bytes have been written, writes fail. A write that does not
  // fit fails and leaves its file alone, as the real ones do. A negative value lifts the limit.
  void FailWritesAfterBytes(int64_t bytes);
  // Renames fail: whole-file writes and copies fail, their targets untouched.
  void FailRenames(bool on);
  // Writes to the files whose path ends in suffix fail as a file without write permission does
  // ("Permission denied"), whoever runs; an empty suffix lifts it.
  void FailWritesTo(const std::wstring& suffix);
  // Every folder reports that it cannot be written (a read-only installation), whoever runs.
  void ReadOnlyFolders(bool on);
  void Reset();  // no more faults

  int write_calls() const;    // writing calls seen
  int failed_writes() const;  // of those, failed

  bool FileExists(const std::wstring& path) override;
  bool FolderExists(const std::wstring& path) override;
  bool FolderWritable(const std::wstring& path) override;
  FileStamp Stamp(const std::wstring& path) override;
  bool ReadFile(const std::wstring& path, std::string* bytes) override;
  bool WriteFileAtomic(const std::wstring& path, const std::string& bytes) override;
  bool ReplaceOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                      WriteRefusal* refusal) override;
  bool AppendFile(const std::wstring& path, const std::string& bytes) override;
  bool AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                          FileStamp* after) override;
  std::unique_ptr<FileAppender> OpenAppender(const std::wstring& path) override;
  bool CopyFileReplace(const std::wstring& from, const std::wstring& to) override;
  bool CreateFolderPath(const std::wstring& path) override;
  std::vector<std::wstring> ListFolders(const std::wstring& path) override;
  std::vector<std::wstring> ListFiles(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool RemoveFolder(const std::wstring& path) override;

 private:
  class Appender;
  // Whether a write of size bytes to path may go ahead (renames: it renames a file into place).
  bool Allow(size_t size, bool renames, const std::wstring& path);

  FileSystem* const base_;
  mutable std::mutex mu_;
  int fail_next_ = 0;
  int64_t bytes_left_ = -1;
  bool fail_renames_ = false;
  bool read_only_folders_ = false;
  std::wstring refused_suffix_;
  int write_calls_ = 0;
  int failed_writes_ = 0;
};

// Installs a file system for the scope's lifetime and restores the previous one after.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs) : previous_(SetFileSystem(fs)) {}
  ~ScopedFileSystem() { SetFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace orv::testing
