// Resources by id: dialog templates and images of the libraries that declare them. Each library
// registers one ResourceSet into the process's ResourceChain; lookups search the set chosen with
// AfxSetResourceHandle first (when one is chosen), then every registered set in registration
// order, so a library's own dialogs are found while the others' stay reachable.
// Thread-safe: registration and lookups may come from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/dialog_template.h"
#include "framework/framework_api.h"
#include "framework/win_types.h"

namespace orv::ui {

// One library's resources.
class ORV_FRAMEWORK_API ResourceSet {
 public:
  virtual ~ResourceSet();
  virtual std::string Name() const = 0;
  // The template text of a dialog, or nothing when this set has no such dialog.
  virtual std::optional<std::string> DialogText(int id) const = 0;
  // The PNG bytes of a bitmap or icon, or nothing when this set has no such image.
  virtual std::optional<std::string> ImageData(int id) const = 0;
  // Every dialog id this set holds, ascending.
  virtual std::vector<int> DialogIds() const = 0;
};

// Resources in a folder: <root>/dialogs/<id>.dlg and <root>/images/<id>.png, read through the
// platform file system.
class ORV_FRAMEWORK_API DirectoryResources : public ResourceSet {
 public:
  DirectoryResources(std::string name, std::wstring root);
  std::string Name() const override { return name_; }
  std::optional<std::string> DialogText(int id) const override;
  std::optional<std::string> ImageData(int id) const override;
  std::vector<int> DialogIds() const override;

 private:
  std::string name_;
  std::wstring root_;
};

// One resource compiled into a library: its id and its bytes (a template's text, a PNG file).
struct ResourceBlob {
  int id;
  const unsigned char* data;
  std::size_t size;
};

// Resources compiled into a library (generated from resources/ at build time); the blobs are
// static data of that library and are not copied.
class ORV_FRAMEWORK_API EmbeddedResources : public ResourceSet {
 public:
  EmbeddedResources(std::string name, std::span<const ResourceBlob> dialogs,
                    std::span<const ResourceBlob> images);
  std::string Name() const override { return name_; }
  std::optional<std::string> DialogText(int id) const override;
  std::optional<std::string> ImageData(int id) const override;
  std::vector<int> DialogIds() const override;

 private:
  std::string name_;
  std::span<const ResourceBlob> dialogs_;
  std::span<const ResourceBlob> images_;
};

// Resources held in memory, for tests and generated dialogs.
class ORV_FRAMEWORK_API MemoryResources : public ResourceSet {
 public:
  explicit MemoryResources(std::string name) : name_(std::move(name)) {}
  void AddDialog(int id, std::string text);
  void AddImage(int id, std::string png);
  std::string Name() const override { return name_; }
  std::optional<std::string> DialogText(int id) const override;
  std::optional<std::string> ImageData(int id) const override;
  std::vector<int> DialogIds() const override;

 private:
  std::string name_;
  mutable std::mutex mu_;
  std::vector<std::pair<int, std::string>> dialogs_;
  std::vector<std::pair<int, std::string>> images_;
};

class ORV_FRAMEWORK_API ResourceChain {
 public:
  static ResourceChain& Instance();

  // Appends a set; registering the same set again adds it once more, as the host's chain does.
  void Register(std::shared_ptr<ResourceSet> set);
  void Unregister(const ResourceSet* set);  // removes every registration of it

  // The parsed template of a dialog; nothing when no set has it. A template that does not parse
  // is reported in error ("<set>: dialogs/<id>.dlg line N: ...") and is not returned.
  std::optional<DialogTemplate> FindDialog(int id, std::string* error = nullptr) const;
  std::string FindImage(int id) const;  // the PNG bytes; empty when no set has the image
  std::vector<std::shared_ptr<ResourceSet>> Sets() const;

  // The set searched before the chain (AfxSetResourceHandle); nullptr for none.
  ResourceSet* Preferred() const;
  ResourceSet* SetPreferred(ResourceSet* set);  // returns the previous one

 private:
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<ResourceSet>> sets_;
  ResourceSet* preferred_ = nullptr;
};

}  // namespace orv::ui

ORV_FRAMEWORK_API orv::ui::HINSTANCE AfxGetResourceHandle();
ORV_FRAMEWORK_API void AfxSetResourceHandle(orv::ui::HINSTANCE set);
