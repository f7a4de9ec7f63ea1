// IniRegistry: one keyed text store per file, kept alive for the registry's lifetime. It is what
// a marking manager's InstanceOfIni hands out (the command-line tool's manager, the host's).
// Thread-safe; each store it returns is used by one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "calibration/orvcali_api.h"
#include "platform/cstring.h"

class CIniFile;

class ORVCALI_API IniRegistry {
 public:
  IniRegistry();
  ~IniRegistry();  // destroys the stores, which save their files when they were read
  IniRegistry(const IniRegistry&) = delete;
  IniRegistry& operator=(const IniRegistry&) = delete;

  // The store of path: a full path (starting with '/') is bound as it is and read, any other
  // name is taken relative to the module's folder. An existing store is returned as it is, or,
  // with reload, after reading its file again (a missing file leaves it unchanged).
  CIniFile& Instance(const CString& path, bool reload);

 private:
  std::mutex mu_;
  std::map<std::wstring, std::unique_ptr<CIniFile>> stores_;
};
