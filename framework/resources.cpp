// Resource sets and the process's resource chain.
#include "framework/resources.h"

#include <algorithm>

#include "framework/win_names.h"
#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv::ui {

// Defined here rather than in the header so that the class has one non-inline virtual function,
// which under the Itanium C++ ABI places its vtable in this library.
ResourceSet::~ResourceSet() = default;

DirectoryResources::DirectoryResources(std::string name, std::wstring root)
    : name_(std::move(name)), root_(std::move(root)) {}

namespace {

// A resource file within the program files' cap; a larger one is none, said in the debugger
// output with its name.
std::optional<std::string> ReadResource(const std::wstring& path) {
  std::string bytes;
  Fault why;
  if (Fs().ReadRegularFile(path, kMaxProgramFileBytes, &bytes, &why)) return bytes;
  // A missing file is an ordinary answer, since the chain asks each set in turn for ids it may not
  // hold; only other failures are traced. The caller gets nothing in both cases.
  if (!IsNoSuchFile(why))
    DebugTrace("resources: %s: %s\n", ToUtf8(path).c_str(), EnglishText(why).c_str());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DirectoryResources::DialogText(int id) const {
  return ReadResource(JoinPath(JoinPath(root_, L"dialogs"), std::to_wstring(id) + L".dlg"));
}

std::optional<std::string> DirectoryResources::ImageData(int id) const {
  return ReadResource(JoinPath(JoinPath(root_, L"images"), std::to_wstring(id) + L".png"));
}

std::vector<int> DirectoryResources::DialogIds() const {
  std::vector<int> ids;
  for (const std::wstring& name : Fs().ListFiles(JoinPath(root_, L"dialogs"))) {
    // At least one character must precede the four of the suffix, and the size test also keeps
    // size() - 4 from wrapping below zero. The comparison is case-sensitive, so "12.DLG" is passed
    // over.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, L".dlg") != 0) continue;
    std::wstring stem = name.substr(0, name.size() - 4);
    // Only plain decimal names count: "12a.dlg" and "-5.dlg" are skipped, and stoi below always
    // has digits to read.
    if (stem.empty() || stem.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    ids.push_back(std::stoi(stem));
  }
  // Sorted here because the interface promises ascending ids, whatever order the listing comes in.
  std::sort(ids.begin(), ids.end());
  return ids;
}

namespace {

std::optional<std::string> BlobById(std::span<const ResourceBlob> blobs, int id) {
  for (const ResourceBlob& b : blobs) {
    // The length comes from the blob, not from a terminator, so zero bytes inside a PNG survive.
    // The first blob with the id wins.
    if (b.id == id) return std::string(reinterpret_cast<const char*>(b.data), b.size);
  }
  return std::nullopt;
}

}  // namespace

// The spans are views, so the arrays behind them must outlive this object.
EmbeddedResources::EmbeddedResources(std::string name, std::span<const ResourceBlob> dialogs,
                                     std::span<const ResourceBlob> images)
    : name_(std::move(name)), dialogs_(dialogs), images_(images) {}

std::optional<std::string> EmbeddedResources::DialogText(int id) const {
  return BlobById(dialogs_, id);
}

std::optional<std::string> EmbeddedResources::ImageData(int id) const {
  return BlobById(images_, id);
}

std::vector<int> EmbeddedResources::DialogIds() const {
  std::vector<int> ids;
  for (const ResourceBlob& b : dialogs_) ids.push_back(b.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void MemoryResources::AddDialog(int id, std::string text) {
  std::lock_guard<std::mutex> lock(mu_);
  // Appends without looking for the id: lookups go from the front, so a second text under the same
  // id stays hidden behind the first, and DialogIds lists the id twice.
  dialogs_.emplace_back(id, std::move(text));
}

void MemoryResources::AddImage(int id, std::string png) {
  std::lock_guard<std::mutex> lock(mu_);
  images_.emplace_back(id, std::move(png));
}

std::optional<std::string> MemoryResources::DialogText(int id) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& d : dialogs_) {
    // Returns a copy made while the lock is held, so a later Add that moves the vector's storage
    // cannot disturb the caller.
    if (d.first == id) return d.second;
  }
  return std::nullopt;
}

std::optional<std::string> MemoryResources::ImageData(int id) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& i : images_) {
    if (i.first == id) return i.second;
  }
  return std::nullopt;
}

std::vector<int> MemoryResources::DialogIds() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<int> ids;
  for (const auto& d : dialogs_) ids.push_back(d.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}

ResourceChain& ResourceChain::Instance() {
  // Never deleted, so code that runs during static destruction, such as a library unregistering
  // its set, still finds a live chain.
  static ResourceChain* chain = new ResourceChain();  // lives until the process ends
  return *chain;
}

void ResourceChain::Register(std::shared_ptr<ResourceSet> set) {
  std::lock_guard<std::mutex> lock(mu_);
  sets_.push_back(std::move(set));
}

void ResourceChain::Unregister(const ResourceSet* set) {
  std::lock_guard<std::mutex> lock(mu_);
  sets_.erase(
      std::remove_if(sets_.begin(), sets_.end(),
                     [set](const std::shared_ptr<ResourceSet>& s) { return s.get() == set; }),
      sets_.end());
  // preferred_ is a plain pointer that owns nothing, so it is cleared along with the set's
  // registrations; otherwise the chain would go on searching a set it has let go.
  if (preferred_ == set) preferred_ = nullptr;
}

std::vector<std::shared_ptr<ResourceSet>> ResourceChain::Sets() const {
  std::lock_guard<std::mutex> lock(mu_);
  // The copied shared pointers keep the sets alive for the caller even if they are unregistered
  // meanwhile.
  return sets_;
}

ResourceSet* ResourceChain::Preferred() const {
  std::lock_guard<std::mutex> lock(mu_);
  return preferred_;
}

// Reads and replaces under one lock, so the returned value is exactly the one displaced and the
// caller can put it back later. The set does not have to be registered, and the chain takes no
// ownership of it.
ResourceSet* ResourceChain::SetPreferred(ResourceSet* set) {
  std::lock_guard<std::mutex> lock(mu_);
  ResourceSet* previous = preferred_;
  preferred_ = set;
  return previous;
}

std::optional<DialogTemplate> ResourceChain::FindDialog(int id, std::string* error) const {
  // The search order is copied so that the lock is not held while sets read files and templates
  // are parsed. A preferred set that is also registered appears twice, which merely repeats a
  // miss.
  std::vector<ResourceSet*> order;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (preferred_) order.push_back(preferred_);
    for (const auto& s : sets_) order.push_back(s.get());
  }
  for (ResourceSet* set : order) {
    std::optional<std::string> text = set->DialogText(id);
    if (!text) continue;
    std::string problem;
    std::optional<DialogTemplate> t = LoadDialogTemplate(*text, &problem);
    // The first set that has the id decides. A template that does not parse ends the search
    // instead of falling through to a later set, so the error is not masked by another library's
    // dialog of the same number.
    if (!t) {
      if (error) *error = set->Name() + ": dialogs/" + std::to_string(id) + ".dlg " + problem;
      return std::nullopt;
    }
    // The id in the text must agree with the one it was found under: a 12.dlg that declares dialog
    // 13 is refused.
    if (t->id != id) {
      if (error) {
        *error = set->Name() + ": dialogs/" + std::to_string(id) + ".dlg declares dialog " +
                 std::to_string(t->id);
      }
      return std::nullopt;
    }
    return t;
  }
  if (error) *error = "no dialog template " + std::to_string(id) + " in the resource chain";
  return std::nullopt;
}

std::string ResourceChain::FindImage(int id) const {
  std::vector<ResourceSet*> order;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (preferred_) order.push_back(preferred_);
    for (const auto& s : sets_) order.push_back(s.get());
  }
  for (ResourceSet* set : order) {
    std::optional<std::string> png = set->ImageData(id);
    // Unlike a dialog, an empty image counts as absent and the search goes on, because an empty
    // string is also how this method reports that nothing was found.
    if (png && !png->empty()) return *png;
  }
  return std::string();
}

}  // namespace orv::ui

HINSTANCE AfxGetResourceHandle() {
  // The handle is the set's own address, null while none is chosen.
  return orv::ui::ResourceChain::Instance().Preferred();
}

void AfxSetResourceHandle(HINSTANCE set) {
  // The previous set is dropped here, so a caller that wants to restore it must call
  // AfxGetResourceHandle first.
  orv::ui::ResourceChain::Instance().SetPreferred(set);
}
