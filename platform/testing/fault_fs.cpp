#include "platform/testing/fault_fs.h"

namespace orv::testing {

FaultyFileSystem::FaultyFileSystem(FileSystem* base) : base_(base != nullptr ? base : &Fs()) {}

void FaultyFileSystem::FailNextWrites(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  fail_next_ = n;
}

void FaultyFileSystem::FailWritesAfterBytes(int64_t bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  bytes_left_ = bytes;
}

void FaultyFileSystem::FailRenames(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  fail_renames_ = on;
}

void FaultyFileSystem::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  fail_next_ = 0;
  bytes_left_ = -1;
  fail_renames_ = false;
}

int FaultyFileSystem::write_calls() const {
  std::lock_guard<std::mutex> lock(mu_);
  return write_calls_;
}

int FaultyFileSystem::failed_writes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failed_writes_;
}

FaultyFileSystem::Verdict FaultyFileSystem::Judge(size_t size, bool renames, size_t* fits) {
  std::lock_guard<std::mutex> lock(mu_);
  ++write_calls_;
  *fits = 0;
  Verdict v = Verdict::kPass;
  if (fail_next_ > 0) {
    --fail_next_;
    v = Verdict::kFail;
  } else if (renames && fail_renames_) {
    v = Verdict::kFail;
  } else if (bytes_left_ >= 0 && static_cast<uint64_t>(bytes_left_) < size) {
    *fits = static_cast<size_t>(bytes_left_);
    bytes_left_ = 0;
    v = Verdict::kPartial;
  } else if (bytes_left_ >= 0) {
    bytes_left_ -= static_cast<int64_t>(size);
  }
  if (v != Verdict::kPass) ++failed_writes_;
  return v;
}

bool FaultyFileSystem::FileExists(const std::wstring& path) {
  return base_->FileExists(path);
}
bool FaultyFileSystem::FolderExists(const std::wstring& path) {
  return base_->FolderExists(path);
}
FileStamp FaultyFileSystem::Stamp(const std::wstring& path) {
  return base_->Stamp(path);
}
bool FaultyFileSystem::ReadFile(const std::wstring& path, std::string* bytes) {
  return base_->ReadFile(path, bytes);
}

bool FaultyFileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  size_t fits;
  // A whole-file write that fails, however far it got, leaves the target as it was.
  if (Judge(bytes.size(), true, &fits) != Verdict::kPass) return false;
  return base_->WriteFileAtomic(path, bytes);
}

bool FaultyFileSystem::AppendFile(const std::wstring& path, const std::string& bytes) {
  size_t fits;
  switch (Judge(bytes.size(), false, &fits)) {
    case Verdict::kPass:
      return base_->AppendFile(path, bytes);
    case Verdict::kPartial:
      if (fits > 0) base_->AppendFile(path, bytes.substr(0, fits));
      return false;
    case Verdict::kFail:
      return false;
  }
  return false;
}

bool FaultyFileSystem::AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                                          FileStamp* after) {
  size_t fits;
  switch (Judge(bytes.size(), false, &fits)) {
    case Verdict::kPass:
      return base_->AppendFileUnsynced(path, bytes, after);
    case Verdict::kPartial:
      if (fits > 0) base_->AppendFileUnsynced(path, bytes.substr(0, fits), nullptr);
      return false;
    case Verdict::kFail:
      return false;
  }
  return false;
}

bool FaultyFileSystem::CopyFileReplace(const std::wstring& from, const std::wstring& to) {
  std::string bytes;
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
