#include "calibration/ini_registry.h"

#include "calibration/ini_file.h"

IniRegistry::IniRegistry() = default;
IniRegistry::~IniRegistry() = default;

CIniFile& IniRegistry::Instance(const CString& path, bool reload) {
  std::lock_guard<std::mutex> lock(mu_);
  std::unique_ptr<CIniFile>& slot = stores_[path.str()];
  if (slot != nullptr) {
    if (reload) slot->Load();
    return *slot;
  }
  const bool absolute = path.GetLength() > 0 && path.GetAt(0) == L'/';
  slot = std::make_unique<CIniFile>(path, absolute);
  if (absolute) slot->Load();  // the relative-path constructor reads the file itself
  return *slot;
}
