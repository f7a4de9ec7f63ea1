// Where things live. The module's folder is the folder of the module's own shared library
// (libOrvCali.so registers itself when it loads); the data folder is where the module writes
// config/, Log/ and AutoSave/; read-only program files (language tables, help documents) sit
// beside our binaries in a build tree and under share/orvcali when installed. Thread-safe.
//
// Data folder rule, first that applies:
//   1. ORVCALI_HOME, when set and not empty;
//   2. the module's folder, when it is not an installed library folder (a build tree, a host's
//      plug-in folder) and this process may write there;
//   3. $XDG_DATA_HOME/orvcali (when XDG_DATA_HOME is an absolute path), else
//      $HOME/.local/share/orvcali (Windows: %LOCALAPPDATA%\orvcali); created when missing.
// An installed copy thus never writes into its prefix: `dpkg -r` or deleting the prefix leaves
// no file of ours behind there, and every user keeps data of their own.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace orv {

// Folder, with a trailing separator, of the shared object (or executable) holding address.
ORV_PLATFORM_API std::wstring FolderOfAddress(const void* address);
// Makes the shared object holding address the module: ModuleFolder() is its folder from then on.
// Called by the module library when it loads.
ORV_PLATFORM_API void SetModuleLibrary(const void* address);
// The module folder the calibration code uses, with a trailing separator: the test override, else
// the folder of the library given to SetModuleLibrary, else the folder of this platform library
// (a program that has the calibration code without the module: our libraries share one folder).
ORV_PLATFORM_API std::wstring ModuleFolder();
ORV_PLATFORM_API void SetModuleFolderForTesting(const std::wstring& folder);  // empty: reset
// Whether folder (with a trailing separator) is the library folder of an installed copy:
// PREFIX/lib/orvcali/ (Windows: PREFIX/bin/) with PREFIX/share/orvcali/ beside it, as
// `cmake --install`, the Debian package, the Windows zip and its installer lay them out.
ORV_PLATFORM_API bool IsInstalledLibraryFolder(const std::wstring& folder);
// The data folder by the rule above, with a trailing separator.
ORV_PLATFORM_API std::wstring DataFolder();
// Folder of the program's executable, with a trailing separator.
ORV_PLATFORM_API std::wstring ExeFolder();

// Paths in our code use '/' between folders on every system; on Windows '\\' is taken too and
// becomes '/' here. A path is absolute when it starts at a root: "/" on POSIX; "C:/", "//server/"
// or "/" on Windows.
ORV_PLATFORM_API bool IsAbsolutePath(const std::wstring& path);
// The path with "." and ".." parts and doubled separators resolved by its text (links are not
// followed); a relative path keeps its leading "..".
ORV_PLATFORM_API std::wstring NormalPath(const std::wstring& path);
// The path made absolute against the working folder, then normalised.
ORV_PLATFORM_API std::wstring AbsolutePath(const std::wstring& path);

// A read-only program file or folder by its relative name ("lang", "help/guide.html") as seen
// from the folder of one of our binaries: <folder>/<relative> when it exists there (a build
// tree), else the installed share/orvcali/<relative> reached from the installed bin/ or
// lib/orvcali/ folder when that exists. When neither exists, <folder>/<relative>.
ORV_PLATFORM_API std::wstring InstalledFile(const std::wstring& binary_folder,
                                            const std::wstring& relative);

// The help document to open for a help file path the dialogs build
// (<exe folder>/help/<name>.chm), in language (a language table's name, "en", "zh_CN"): the path
// itself when that file exists, else by InstalledFile from the executable's folder
// (build/bin/help/ or share/orvcali/help/) help/<language>/<name>.html, then the same under the
// language's part ("en" of "en_US"), then help/<name>.html, the document in the dialogs' own
// language (Chinese). When no form exists, the path as given, so that the caller reports the
// missing document.
ORV_PLATFORM_API std::wstring HelpDocumentPath(const std::wstring& chm_path,
                                               const std::wstring& language = L"");

}  // namespace orv
