#include "calibration/ini_registry.h"

#include <filesystem>

#include "calibration/ini_file.h"
#include "calibration/run_log.h"
#include "platform/paths.h"

IniRegistry::IniRegistry() = default;

IniRegistry::~IniRegistry() {
  for (auto& [file, slot] : stores_) {
    if (slot.store->IsCached() && !Unchanged(slot, file)) {
      slot.store->SetReadOnly(true);
      RunLog::Instance().Write(2, L"IniRegistry: %s changed on disk, its store is not saved",
                               file.c_str());
    }
  }
  stores_.clear();  // each store saves its file as it goes, unless made read-only above
}

std::wstring IniRegistry::Resolve(const CString& path) {
  std::wstring full = path.str();
  if (full.empty() || full[0] != orv::kPathSep) full = orv::DataFolder() + full;
  return std::filesystem::path(full).lexically_normal().wstring();
}

void IniRegistry::Remember(Slot& slot, const std::wstring& file) {
  slot.stamp = orv::Fs().Stamp(file);
  slot.bytes.clear();
  if (slot.stamp.exists) orv::Fs().ReadFile(file, &slot.bytes);
}

bool IniRegistry::Unchanged(const Slot& slot, const std::wstring& file) {
  const orv::FileStamp now = orv::Fs().Stamp(file);
  if (now == slot.stamp) return true;
  if (!now.exists || !slot.stamp.exists) return now.exists == slot.stamp.exists;
  std::string bytes;
  return orv::Fs().ReadFile(file, &bytes) && bytes == slot.bytes;
}

CIniFile& IniRegistry::Instance(const CString& path, bool reload) {
  const std::wstring file = Resolve(path);
  std::lock_guard<std::mutex> lock(mu_);
  auto [it, added] = stores_.try_emplace(file);
  Slot& slot = it->second;
  if (added) {
    const bool absolute = path.GetLength() > 0 && path.GetAt(0) == orv::kPathSep;
    if (absolute) {
      slot.store = std::make_unique<CIniFile>(CString(file), true);
      slot.store->Load();
    } else {
      // The relative-path constructor reads the file itself, falling back to its backup.
      slot.store = std::make_unique<CIniFile>(path, false);
    }
    Remember(slot, file);
    return *slot.store;
  }
  if (reload || !Unchanged(slot, file)) {
    if (slot.store->Load() < 0) slot.store->Unload();  // gone or empty: nothing is left of it
    Remember(slot, file);
  }
  return *slot.store;
}
