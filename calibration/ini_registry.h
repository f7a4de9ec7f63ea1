// IniRegistry: one keyed text store per file, kept alive for the registry's lifetime. It is what
// a marking manager's InstanceOfIni hands out (the command-line tool's manager, the host's).
//
// Rules, so that no store shows or writes content older than its file:
// - a name is resolved to one full path (relative names against the data folder, "." and ".."
//   folded), and each full path has one store;
// - with reload the store re-reads its file before it is returned (a file that is gone or empty
//   leaves it empty, in the direct mode);
// - without reload it is re-read only when the file changed since the store last read or saved
//   it; a rewrite of the same content in the store's own form is no change;
// - at destruction a store saves (as every cached store does) only when its file still holds
//   what the store last read or saved; a file changed by someone else is left alone, and the
//   store's unsaved changes are dropped with a line on the debugger output.
// Thread-safe; each store it returns is used by one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "calibration/calibration_api.h"
#include "platform/cstring.h"
#include "platform/files.h"

class CIniFile;

namespace orv {

class ORV_CALIBRATION_API IniRegistry {
 public:
  IniRegistry();
  ~IniRegistry();
  IniRegistry(const IniRegistry&) = delete;
  IniRegistry& operator=(const IniRegistry&) = delete;

  // The store of path: a full path (starting with '/') or a name relative to the data folder.
  CIniFile& Instance(const CString& path, bool reload);

  // The full path a name stands for.
  static std::wstring Resolve(const CString& path);

 private:
  struct Slot {
    std::unique_ptr<CIniFile> store;
    orv::FileStamp stamp;  // the file when the store last read it
    std::string bytes;     // and its content then, to tell a rewrite with the same text
  };
  static void Remember(Slot& slot, const std::wstring& file);
  // Whether the file still holds what the slot recorded, or the same content in the store's own
  // form (the slot then records the file as it is now).
  static bool Unchanged(Slot& slot, const std::wstring& file);

  std::mutex mu_;
  std::map<std::wstring, Slot> stores_;
};

}  // namespace orv
