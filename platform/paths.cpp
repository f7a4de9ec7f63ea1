/*
 * Finds the folders the program reads from and writes to, and tidies path text. ModuleFolder is
 * the starting point; DataFolder falls back on it when ORVCALI_HOME is unset, and leaves it for a
 * folder under the user's data root when it is an installed library folder or not writable. The
 * lookups for shipped files test candidates in order and return a path even when none exists.
 * Existence checks go through Fs(), so a replaced file system changes the answers.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

// Guards the two folder strings below, which may be set while another thread asks for the module
// folder.
std::mutex g_mu;
std::wstring g_module_folder_override;
std::wstring g_module_library_folder;  // of the library given to SetModuleLibrary

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != kPathSep) folder += kPathSep;
  return folder;
}

}  // namespace

void SetModuleLibrary(const void* address) {
  // Looked up before the lock is taken, so that the lock covers only the assignment.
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
  // Reached only when neither string is set. The address of a function linked into this library
  // stands for the library itself; the result is computed once, outside the lock.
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
  // The folder must end in a separator to match. With a library directory of "lib", "/opt/x/lib/"
  // passes and "/opt/x/mylib/" does not, because the leading slash is compared too.
  if (folder.size() < libdir.size() ||
      folder.compare(folder.size() - libdir.size(), libdir.size(), libdir) != 0) {
    return false;
  }
  return Fs().FolderExists(folder + FromUtf8(ORV_SHARE_FROM_LIBDIR));
}

std::wstring DataFolder() {
  const std::wstring setting = sys::EnvironmentText("ORVCALI_HOME");
  if (!setting.empty()) {
    // A relative setting is taken from the folder the program was started in, made absolute
    // so that every part of the program uses the same folder.
    std::wstring folder = sys::FromSystemPath(setting);
    if (!IsAbsolutePath(folder)) folder = AbsolutePath(folder);
    return WithSeparator(folder);
  }
  const std::wstring module = ModuleFolder();
  // An installed folder is passed over even when this process could write there, as an
  // administrator can.
  if (!IsInstalledLibraryFolder(module) && Fs().FolderWritable(module)) return module;
  const std::wstring root = sys::UserDataRoot();
  if (root.empty()) return module;  // no home to fall back on: writes fail there and say so
  const std::wstring folder = root + L"orvcali/";
  if (!Fs().FolderExists(folder)) Fs().CreateFolderPath(folder);
  return folder;
}

bool IsAbsolutePath(const std::wstring& path) {
  return sys::RootLength(sys::FromSystemPath(path)) > 0;
}

// Works on the text alone and follows no links. A rooted "/a/./b//../c/" becomes "/a/c", without
// its trailing separator; the relative "a/../../b" becomes "../b"; "." becomes empty. Directly
// below a root, ".." is dropped.
std::wstring NormalPath(const std::wstring& given) {
  const std::wstring path = sys::FromSystemPath(given);
  const size_t root = sys::RootLength(path);
  std::vector<std::wstring> parts;
  size_t begin = root;
  // begin may equal the size after a trailing separator; that last part is empty and is skipped.
  while (begin <= path.size()) {
    size_t end = path.find(kPathSep, begin);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring part = path.substr(begin, end - begin);
    if (part == L"..") {
      if (!parts.empty() && parts.back() != L"..") {
        parts.pop_back();
      } else if (root == 0) {
        parts.push_back(part);  // a relative path keeps its leading ".."
      }
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::wstring out = path.substr(0, root);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPathSep;
    out += parts[i];
  }
  return out;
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

std::wstring HelpDocumentPath(const std::wstring& chm_path, const std::wstring& language) {
  if (Fs().FileExists(chm_path)) return chm_path;
  const size_t sep = chm_path.rfind(kPathSep);
  const size_t dot = chm_path.rfind(L'.');
  // A dot before the last separator belongs to a folder name, not to an extension.
  if (sep == std::wstring::npos || dot == std::wstring::npos || dot < sep ||
      chm_path.compare(dot, std::wstring::npos, L".chm") != 0) {
    return chm_path;
  }
  // <base>/help/<name>.chm: <name>.html under help/<language>/ or help/ as reached from <base>.
  const std::wstring base = FolderOf(chm_path.substr(0, sep));
  // "/opt/x/help/tool.chm" gives the base "/opt/x" and "tool.html"; with "zh_CN" the folders tried
  // are help/zh_CN/, help/zh/ and help/, in that order.
  const std::wstring name = chm_path.substr(sep + 1, dot - sep - 1) + L".html";
  std::vector<std::wstring> folders;
  // Only plain names: the language becomes part of a path.
  const bool plain = !language.empty() && language.size() <= 32 &&
                     language.find_first_not_of(L"abcdefghijklmnopqrstuvwxyz"
                                                L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                         std::wstring::npos;
  if (plain) {
    folders.push_back(L"help/" + language + L"/");
    const size_t cut = language.find_first_of(L"_-");
    if (cut != std::wstring::npos) folders.push_back(L"help/" + language.substr(0, cut) + L"/");
  }
  folders.push_back(L"help/");
  for (const std::wstring& folder : folders) {
    const std::wstring html = InstalledFile(base, folder + name);
    // Checked again because InstalledFile also accepts a folder and returns its first candidate
    // when it finds nothing.
    if (Fs().FileExists(html)) return html;
  }
  return chm_path;
}

}  // namespace orv
