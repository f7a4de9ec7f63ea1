#include "calibration/ini_registry.h"

#include <vector>

#include "calibration/ini_file.h"
#include "platform/debug_sink.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

// path with "." and empty folders dropped and "name/.." folded, on the text alone (the file need
// not exist, and any characters are kept as they are).
std::wstring NormalPath(const std::wstring& path) {
  std::vector<std::wstring> parts;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find(orv::kPathSep, begin);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring part = path.substr(begin, end - begin);
    if (part == L"..") {
      if (!parts.empty() && parts.back() != L"..") {
        parts.pop_back();
      } else if (path.empty() || path[0] != orv::kPathSep) {
        parts.push_back(part);  // a relative path keeps its leading ".."
      }
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::wstring out = !path.empty() && path[0] == orv::kPathSep ? L"/" : L"";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += orv::kPathSep;
    out += parts[i];
  }
  return out;
}

}  // namespace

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
  if (full.empty() || full[0] != orv::kPathSep) full = orv::DataFolder() + full;
  return NormalPath(full);
}

void IniRegistry::Remember(Slot& slot, const std::wstring& file) {
  slot.stamp = orv::Fs().Stamp(file);
  slot.bytes.clear();
  if (slot.stamp.exists) orv::Fs().ReadFile(file, &slot.bytes);
}

bool IniRegistry::Unchanged(Slot& slot, const std::wstring& file) {
  const orv::FileStamp now = orv::Fs().Stamp(file);
  if (now == slot.stamp) return true;
  if (!now.exists || !slot.stamp.exists) return now.exists == slot.stamp.exists;
  std::string bytes;
  if (!orv::Fs().ReadFile(file, &bytes)) return false;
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
    const bool absolute = path.GetLength() > 0 && path.GetAt(0) == orv::kPathSep;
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
