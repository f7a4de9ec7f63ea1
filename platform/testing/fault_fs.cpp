/*
 * Wraps a base file system and refuses writing calls on request, so that tests can see how callers
 * take a failure. Whole-file writes, appends and copies pass through Allow first, which counts the
 * call, picks at most one fault and records its error text; the base is reached only when none was
 * picked. Reads, listings, deletions and folder creation go straight to the base. Settings and
 * counters share one mutex, which is released before the base is called.
 */
#include "platform/testing/fault_fs.h"

#include <cerrno>
#include <cstring>

namespace orv::testing {

// The installed file system is looked up once, here. Installing this object afterwards therefore
// does not make it its own base.
FaultyFileSystem::FaultyFileSystem(FileSystem* base) : base_(base != nullptr ? base : &Fs()) {}

void FaultyFileSystem::FailNextWrites(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  fail_next_ = n;
}

// With 0, a write of one byte or more fails at once, while an empty write still fits.
void FaultyFileSystem::FailWritesAfterBytes(int64_t bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  bytes_left_ = bytes;
}

void FaultyFileSystem::FailRenames(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  fail_renames_ = on;
}

void FaultyFileSystem::ReadOnlyFolders(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  read_only_folders_ = on;
}

void FaultyFileSystem::FailWritesTo(const std::wstring& suffix) {
  std::lock_guard<std::mutex> lock(mu_);
  refused_suffix_ = suffix;
}

// The two counters keep their values, so a test that reuses the object has to compare against
// earlier readings.
void FaultyFileSystem::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  refused_suffix_.clear();
  fail_next_ = 0;
  bytes_left_ = -1;
  fail_renames_ = false;
  read_only_folders_ = false;
}

int FaultyFileSystem::write_calls() const {
  std::lock_guard<std::mutex> lock(mu_);
  return write_calls_;
}

int FaultyFileSystem::failed_writes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failed_writes_;
}

// A refused write leaves the system's words for its fault as the thread's last file error, as
// the real file system does: a failing write EIO, a failing rename EACCES, a full disk ENOSPC.
bool FaultyFileSystem::Allow(size_t size, bool renames, const std::wstring& path) {
  // The first matching case wins and the later ones are not touched: a write refused for its
  // suffix uses up none of the FailNextWrites count, and a write failed by that count takes
  // nothing from the byte budget.
  std::lock_guard<std::mutex> lock(mu_);
  ++write_calls_;
  int cause = 0;
  if (!refused_suffix_.empty() && path.ends_with(refused_suffix_)) {
    cause = EACCES;
  } else if (fail_next_ > 0) {
    --fail_next_;
    cause = EIO;
  } else if (renames && fail_renames_) {
    cause = EACCES;
  } else if (bytes_left_ >= 0 && static_cast<uint64_t>(bytes_left_) < size) {
    // The rest of the budget is dropped, so the disk stays full for smaller writes too. With a
    // limit of 10, a write of 6 leaves 4, a write of 5 fails and sets 0, and then a write of 1
    // fails as well.
    bytes_left_ = 0;
    cause = ENOSPC;
  } else if (bytes_left_ >= 0) {
    // Reached only when size fits, so the budget cannot drop below 0, which would mean no limit.
    bytes_left_ -= static_cast<int64_t>(size);
  }
  if (cause == 0) return true;
  // Counts only the refusals made here; a write that was let through and then failed in the base
  // is not included.
  ++failed_writes_;
  SetLastFileError(std::strerror(cause));
  return false;
}

bool FaultyFileSystem::FileExists(const std::wstring& path) {
  return base_->FileExists(path);
}
bool FaultyFileSystem::FolderExists(const std::wstring& path) {
  return base_->FolderExists(path);
}
bool FaultyFileSystem::FolderWritable(const std::wstring& path) {
  {
    // The inner block ends the lock before the base is asked.
    std::lock_guard<std::mutex> lock(mu_);
    if (read_only_folders_) return false;
  }
  return base_->FolderWritable(path);
}
FileStamp FaultyFileSystem::Stamp(const std::wstring& path) {
  return base_->Stamp(path);
}
bool FaultyFileSystem::ReadFile(const std::wstring& path, std::string* bytes) {
  return base_->ReadFile(path, bytes);
}

bool FaultyFileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  return Allow(bytes.size(), true, path) && base_->WriteFileAtomic(path, bytes);
}

bool FaultyFileSystem::ReplaceOwnFile(const std::wstring& path, const std::string& bytes,
                                      const WrittenKind& kind, WriteRefusal* refusal) {
  *refusal = WriteRefusal();
  return Allow(bytes.size(), true, path) && base_->ReplaceOwnFile(path, bytes, kind, refusal);
}

bool FaultyFileSystem::AppendFile(const std::wstring& path, const std::string& bytes) {
  return Allow(bytes.size(), false, path) && base_->AppendFile(path, bytes);
}

bool FaultyFileSystem::AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                                          FileStamp* after) {
  return Allow(bytes.size(), false, path) && base_->AppendFileUnsynced(path, bytes, after);
}

// Judges every append of the wrapped appender like a write of its own.
class FaultyFileSystem::Appender : public FileAppender {
 public:
  Appender(FaultyFileSystem* owner, std::unique_ptr<FileAppender> base, std::wstring path)
      : owner_(owner), base_(std::move(base)), path_(std::move(path)) {}
  bool Append(const std::string& bytes, FileStamp* after) override {
    // Asks at each append, so a fault set after the appender was opened still takes effect.
    return owner_->Allow(bytes.size(), false, path_) && base_->Append(bytes, after);
  }
  FileStamp Stamp() override { return base_->Stamp(); }

 private:
  // Not owned: the file system must outlive the appenders it handed out.
  FaultyFileSystem* const owner_;
  std::unique_ptr<FileAppender> base_;
  const std::wstring path_;
};

std::unique_ptr<FileAppender> FaultyFileSystem::OpenAppender(const std::wstring& path) {
  std::unique_ptr<FileAppender> base = base_->OpenAppender(path);
  // Opening is not counted as a writing call; a failure of the base is passed on as null.
  if (!base) return nullptr;
  return std::make_unique<Appender>(this, std::move(base), path);
}

bool FaultyFileSystem::CopyFileReplace(const std::wstring& from, const std::wstring& to) {
  std::string bytes;
  // Uses this class's own WriteFileAtomic, so a copy counts as one renaming write of the source's
  // size to the target. If the read fails, no writing call is counted.
  return ReadFile(from, &bytes) && WriteFileAtomic(to, bytes);
}

bool FaultyFileSystem::CreateFolderPath(const std::wstring& path) {
  return base_->CreateFolderPath(path);
}
std::vector<std::wstring> FaultyFileSystem::ListFolders(const std::wstring& path) {
  return base_->ListFolders(path);
}
std::vector<std::wstring> FaultyFileSystem::ListFiles(const std::wstring& path) {
  return base_->ListFiles(path);
}
bool FaultyFileSystem::DeleteFile(const std::wstring& path) {
  return base_->DeleteFile(path);
}
bool FaultyFileSystem::RemoveFolder(const std::wstring& path) {
  return base_->RemoveFolder(path);
}

}  // namespace orv::testing
