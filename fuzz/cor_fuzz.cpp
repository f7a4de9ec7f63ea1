// Fuzz target: any bytes as a correction file, loaded into a store, judged, read into a record,
// written back and read again. Files live in memory so that a run touches no disk and stays fast.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/galvo_cal_record.h"
#include "calibration/ini_file.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace {

// Whole files in a map, each with a version that every change moves on, so that the profile
// functions' cache sees changes; everything else goes to the real file system.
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

const wchar_t kPath[] = L"/nonexistent-orv-fuzz/input.cor";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFs* fs = [] {
    auto* memory = new MemoryFs;
    orv::SetFileSystem(memory);
    return memory;
  }();
  fs->Reset(kPath, std::string(reinterpret_cast<const char*>(data), size));
  orv::ProfileFlushCache();

  GalvoCalRecord record;
  {
    CIniFile store(kPath, true);
    store.Load();
    JudgeCorStore(store);
    ReadCorFile(store, record);
    WriteCorFile(store, record);
  }
  CIniFile again(kPath, true);
  again.Load();
  GalvoCalRecord second(record);
  ReadCorFile(again, second);
  return 0;
}
