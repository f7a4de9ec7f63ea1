// Test support for the fuzz targets: whole files in memory, so that a run touches no disk and
// stays fast. Each file has a version that every change moves on, so that the profile functions'
// cache sees changes; every other call goes to the real file system. One thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/files.h"

namespace orv_fuzz {

class MemoryFs : public orv::FileSystem {
 public:
  bool FileExists(const std::wstring& path) override { return files_.count(path) > 0; }
  orv::FileStamp Stamp(const std::wstring& path) override {
    orv::FileStamp stamp;
    auto it = files_.find(path);
    if (it == files_.end()) return stamp;
    stamp.exists = true;
    stamp.size = it->second.bytes.size();
    stamp.mtime_ns = it->second.version;
    stamp.inode = 1;
    return stamp;
  }
  bool ReadFile(const std::wstring& path, std::string* bytes) override {
    auto it = files_.find(path);
    if (it == files_.end()) return false;
    *bytes = it->second.bytes;
    return true;
  }
  bool ReadRegularFile(const std::wstring& path, uint64_t max_bytes, std::string* bytes,
                       orv::Fault* why) override {
    auto it = files_.find(path);
    if (it == files_.end()) {
      *why = orv::NoSuchFileFault();
      return false;
    }
    if (it->second.bytes.size() > max_bytes) {
      *why = orv::TooLargeFault(max_bytes);
      return false;
    }
    *bytes = it->second.bytes;
    return true;
  }
  bool WriteFileAtomic(const std::wstring& path, const std::string& bytes) override {
    Change(path).bytes = bytes;
    return true;
  }
  bool AppendFile(const std::wstring& path, const std::string& bytes) override {
    Change(path).bytes += bytes;
    return true;
  }
  bool AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                          orv::FileStamp* after) override {
    Change(path).bytes += bytes;
    if (after != nullptr) *after = Stamp(path);
    return true;
  }
  bool CopyFileReplace(const std::wstring& from, const std::wstring& to) override {
    auto it = files_.find(from);
    if (it == files_.end()) return false;
    const std::string bytes = it->second.bytes;
    Change(to).bytes = bytes;
    return true;
  }
  bool DeleteFile(const std::wstring& path) override { return files_.erase(path) > 0; }
  void Reset(const std::wstring& path, std::string bytes) {
    files_.clear();
    Change(path).bytes = std::move(bytes);
  }

 private:
  struct File {
    std::string bytes;
    int64_t version = 0;
  };
  File& Change(const std::wstring& path) {
    File& file = files_[path];
    file.version = ++versions_;
    return file;
  }

  std::map<std::wstring, File> files_;
  int64_t versions_ = 0;
};

}  // namespace orv_fuzz
