#include "calibration/ini_registry.h"

#include <vector>

#include "calibration/ini_file.h"
#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace orv {

using orv::NormalPath;

IniRegistry::IniRegistry() = default;

IniRegistry::~IniRegistry() {
  for (auto& [file, slot] : stores_) {
    slot.store->SetSaveObserver(nullptr);  // the slots go with the stores
    if (slot.store->IsCached() && !Unchanged(slot, file)) {
      slot.store->SetReadOnly(true);
      // A diagnostic, not a run-log line: the module's log lines are its engine-loading failures.
      DebugTrace("IniRegistry: %s changed on disk, its store is not saved\n",
                 orv::ToUtf8(file).c_str());
    }
  }
  stores_.clear();  // each store saves its file as it goes, unless made read-only above
}

std::wstring IniRegistry::Resolve(const CString& path) {
  std::wstring full = path.str();
  if (!orv::IsAbsolutePath(full)) full = orv::DataFolder() + full;
  return NormalPath(full);
}

void IniRegistry::Remember(Slot& slot, const std::wstring& file) {
  slot.stamp = orv::Fs().Stamp(file);
  slot.bytes.clear();
  orv::Fault why;
  if (slot.stamp.exists)
    orv::Fs().ReadRegularFile(file, orv::kMaxTextFileBytes, &slot.bytes, &why);
}

bool IniRegistry::Unchanged(Slot& slot, const std::wstring& file) {
  const orv::FileStamp now = orv::Fs().Stamp(file);
  if (now == slot.stamp) return true;
  if (!now.exists || !slot.stamp.exists) return now.exists == slot.stamp.exists;
  std::string bytes;
  orv::Fault why;
  if (!orv::Fs().ReadRegularFile(file, orv::kMaxTextFileBytes, &bytes, &why)) return false;
  if (bytes == slot.bytes) return true;
  // Another store that read the file rewrote it in the store's own form (the run log does so
  // with the configuration when it starts): the same content, no change of anyone's values.
  if (CIniFile::SavedFormOf(bytes) != CIniFile::SavedFormOf(slot.bytes)) return false;
  slot.stamp = now;
  slot.bytes = std::move(bytes);
  return true;
}

CIniFile& IniRegistry::Instance(const CString& path, bool reload) {
  const std::wstring file = Resolve(path);
  std::lock_guard<std::mutex> lock(mu_);
  auto [it, added] = stores_.try_emplace(file);
  Slot& slot = it->second;
  if (added) {
    const bool absolute = orv::IsAbsolutePath(path.str());
    if (absolute) {
      slot.store = std::make_unique<CIniFile>(CString(file), true);
      slot.store->Load();
    } else {
      // The relative-path constructor reads the file itself, falling back to its backup.
      slot.store = std::make_unique<CIniFile>(path, false);
    }
    Remember(slot, file);
    // The store's own saves are no outside change: the slot follows them.
    slot.store->SetSaveObserver([this, &slot, file](const std::string& bytes) {
      std::lock_guard<std::mutex> saved_lock(mu_);
      slot.stamp = orv::Fs().Stamp(file);
      slot.bytes = bytes;
    });
    return *slot.store;
  }
  if (reload || !Unchanged(slot, file)) {
    if (slot.store->Load() < 0) slot.store->Unload();  // gone or empty: nothing is left of it
    Remember(slot, file);
  }
  return *slot.store;
}

}  // namespace orv
