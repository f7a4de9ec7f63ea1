#include "platform/paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

std::mutex g_mu;
std::wstring g_module_folder_override;
std::wstring g_module_library_folder;  // of the library given to SetModuleLibrary

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != kPathSep) folder += kPathSep;
  return folder;
}

// Folder, with separator, of an existing file given by its system path.
std::wstring FolderOfFile(const char* file) {
  char buf[PATH_MAX];
  if (file == nullptr || ::realpath(file, buf) == nullptr) return std::wstring();
  return WithSeparator(FolderOf(FromUtf8(buf)));
}

}  // namespace

std::wstring FolderOfAddress(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
      std::string(info.dli_fname).find('/') != std::string::npos) {
    std::wstring folder = FolderOfFile(info.dli_fname);
    if (!folder.empty()) return folder;
  }
  // The main program is named by argv[0] (or not at all); /proc/self/exe is exact.
  return ExeFolder();
}

void SetModuleLibrary(const void* address) {
  std::wstring folder = FolderOfAddress(address);
  std::lock_guard<std::mutex> lock(g_mu);
  g_module_library_folder = std::move(folder);
}

std::wstring ModuleFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_module_folder_override.empty()) return g_module_folder_override;
    if (!g_module_library_folder.empty()) return g_module_library_folder;
  }
  static const std::wstring folder =
      FolderOfAddress(reinterpret_cast<const void*>(&FolderOfAddress));
  return folder;
}

void SetModuleFolderForTesting(const std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_module_folder_override = folder.empty() ? std::wstring() : WithSeparator(folder);
}

bool IsInstalledLibraryFolder(const std::wstring& folder) {
  const std::wstring libdir = L"/" + FromUtf8(ORV_INSTALL_LIBDIR) + L"/";
  if (folder.size() < libdir.size() ||
      folder.compare(folder.size() - libdir.size(), libdir.size(), libdir) != 0) {
    return false;
  }
  return Fs().FolderExists(folder + FromUtf8(ORV_SHARE_FROM_LIBDIR));
}

std::wstring DataFolder() {
  const char* setting = std::getenv("ORVCALI_HOME");
  if (setting != nullptr && *setting != '\0') {
    // A relative setting is taken from the folder the program was started in, made absolute
    // so that every part of the program uses the same folder.
    std::wstring folder = FromUtf8(setting);
    char cwd[PATH_MAX];
    if (folder[0] != L'/' && ::getcwd(cwd, sizeof cwd) != nullptr)
      folder = WithSeparator(FromUtf8(cwd)) + folder;
    return WithSeparator(folder);
  }
  const std::wstring module = ModuleFolder();
  if (!IsInstalledLibraryFolder(module) && Fs().FolderWritable(module)) return module;
  std::wstring folder;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    folder = WithSeparator(FromUtf8(xdg)) + L"orvcali/";
  } else if (home != nullptr && home[0] == '/') {
    folder = WithSeparator(FromUtf8(home)) + L".local/share/orvcali/";
  } else {
    return module;  // no home to fall back on: writes fail there and say so
  }
  if (!Fs().FolderExists(folder)) Fs().CreateFolderPath(folder);
  return folder;
}

std::wstring ExeFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::wstring();
  buf[n] = '\0';
  return WithSeparator(FolderOf(FromUtf8(buf)));
}

namespace {

bool Exists(const std::wstring& path) {
  return Fs().FileExists(path) || Fs().FolderExists(path);
}

}  // namespace

std::wstring InstalledFile(const std::wstring& binary_folder, const std::wstring& relative) {
  const std::wstring folder = WithSeparator(binary_folder);
  const std::wstring beside = folder + relative;
  if (Exists(beside)) return beside;
  // The share folder as reached from the installed library folder and from the installed
  // program folder (relative paths fixed when the build is configured).
  for (const char* up : {ORV_SHARE_FROM_LIBDIR, ORV_SHARE_FROM_BINDIR}) {
    const std::wstring installed = folder + FromUtf8(up) + L"/" + relative;
    if (Exists(installed)) return installed;
  }
  return beside;
}

std::wstring HelpDocumentPath(const std::wstring& chm_path) {
  if (Fs().FileExists(chm_path)) return chm_path;
  const size_t sep = chm_path.rfind(kPathSep);
  const size_t dot = chm_path.rfind(L'.');
  if (sep == std::wstring::npos || dot == std::wstring::npos || dot < sep ||
      chm_path.compare(dot, std::wstring::npos, L".chm") != 0) {
    return chm_path;
  }
  // <base>/help/<name>.chm: <name>.html under help/ as reached from <base>.
  const std::wstring help_folder = chm_path.substr(0, sep);
  const std::wstring name = chm_path.substr(sep + 1, dot - sep - 1) + L".html";
  const std::wstring html = InstalledFile(FolderOf(help_folder), L"help/" + name);
  return Fs().FileExists(html) ? html : chm_path;
}

}  // namespace orv
