// What the file system interface does the same on every system: the process-wide instance,
// copies, the appender over path-based calls, and the path helpers.
#include "platform/files.h"

#include <atomic>
#include <typeinfo>

#include "platform/system.h"
#include "platform/write_rule.h"

namespace orv {
namespace {

std::atomic<FileSystem*> g_file_system{nullptr};
thread_local std::string t_last_file_error;
thread_local WriteRefusal t_last_refusal;

bool Remember(bool ok, const WriteRefusal& refusal) {
  t_last_refusal = ok ? WriteRefusal() : refusal;
  return ok;
}

// Appends through a file system's path-based calls, for file systems that have no appender of
// their own (fakes, fault injectors).
class PathAppender : public FileAppender {
 public:
  PathAppender(FileSystem* fs, std::wstring path) : fs_(fs), path_(std::move(path)) {}
  bool Append(const std::string& bytes, FileStamp* after) override {
    return fs_->AppendFileUnsynced(path_, bytes, after);
  }
  FileStamp Stamp() override { return fs_->Stamp(path_); }

 private:
  FileSystem* const fs_;
  const std::wstring path_;
};

}  // namespace

std::unique_ptr<FileAppender> sys::PathAppenderFor(FileSystem* fs, const std::wstring& path) {
  return std::make_unique<PathAppender>(fs, path);
}

FileAppender::~FileAppender() = default;
FileSystem::~FileSystem() = default;

bool sys::ReplaceOnDisk(const std::wstring& path, const std::string& bytes,
                        const WrittenKind& kind, WriteRefusal* refusal) {
  // A name that changed meanwhile (a second writer of ours made the file first) is looked at
  // afresh, a few times: each attempt checks what it replaces.
  for (int attempt = 0;; ++attempt) {
    if (ReplaceOnceOnDisk(path, bytes, kind, refusal)) return true;
    if (refusal->code != WriteRefusal::kChanged || attempt == 3) return false;
  }
}

bool FileSystem::WriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  WriteRefusal refusal;
  return Remember(sys::ReplaceOnDisk(path, bytes, kAnyFile, &refusal), refusal);
}

bool FileSystem::ReplaceOwnFile(const std::wstring& path, const std::string& bytes,
                                const WrittenKind& kind, WriteRefusal* refusal) {
  if (typeid(*this) == typeid(FileSystem))
    return Remember(sys::ReplaceOnDisk(path, bytes, kind, refusal), *refusal);
  // A replacement (a fake, a fault injector) that brings its own atomic writer: the rule is
  // checked through its calls first, then its writer writes.
  *refusal = WriteRefusalAt(path, kind);
  if (refusal->code != WriteRefusal::kNone) {
    SetLastFileError(RefusalText(*refusal));
    return Remember(false, *refusal);
  }
  return Remember(WriteFileAtomic(path, bytes), *refusal);
}

bool FileSystem::CopyFileReplace(const std::wstring& from, const std::wstring& to) {
  std::string bytes;
  return ReadFile(from, &bytes) && WriteFileAtomic(to, bytes);
}

Fault NoSuchFileFault() {
  return Fault("IDS_FILE_NO_SUCH");
}

bool IsNoSuchFile(const Fault& fault) {
  return fault.code == NoSuchFileFault().code;
}

Fault TooLargeFault(uint64_t max_bytes) {
  return Fault("IDS_FILE_TOO_LARGE", {SizeText(max_bytes)});
}

Fault NotRegularFault(PathType type) {
  if (type == PathType::kFolder) return Fault("IDS_FILE_IS_FOLDER");
  return Fault("IDS_FILE_NOT_REGULAR", {KindFault(type)});
}

Fault KindFault(PathType type) {
  switch (type) {
    case PathType::kFolder: return Fault("IDS_FILE_KIND_FOLDER");
    case PathType::kFifo: return Fault("IDS_FILE_KIND_FIFO");
    case PathType::kCharDevice: return Fault("IDS_FILE_KIND_CHAR_DEVICE");
    case PathType::kBlockDevice: return Fault("IDS_FILE_KIND_BLOCK_DEVICE");
    case PathType::kSocket: return Fault("IDS_FILE_KIND_SOCKET");
    case PathType::kRegular: return Fault("IDS_FILE_KIND_FILE");
    case PathType::kNone:
    case PathType::kOther: break;
  }
  return Fault("IDS_FILE_KIND_OTHER");
}

std::string SizeText(uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string LastFileError() {
  return t_last_file_error;
}

void SetLastFileError(std::string why) {
  t_last_file_error = std::move(why);
}

WriteRefusal LastWriteRefusal() {
  return t_last_refusal;
}

FileSystem& Fs() {
  FileSystem* fs = g_file_system.load(std::memory_order_acquire);
  return fs != nullptr ? *fs : sys::DefaultFileSystem();
}

FileSystem* SetFileSystem(FileSystem* fs) {
  FileSystem* previous = g_file_system.exchange(fs, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &sys::DefaultFileSystem();
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  if (sys::FromSystemPath(std::wstring(1, folder.back())) == L"/") return folder + name;
  return folder + kPathSep + name;
}

std::wstring FolderOf(const std::wstring& path) {
  size_t sep = sys::FromSystemPath(path).rfind(kPathSep);
  if (sep == std::wstring::npos) return std::wstring();
  if (sep == 0) return std::wstring(1, kPathSep);
  return path.substr(0, sep);
}

}  // namespace orv
