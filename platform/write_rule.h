// The one rule for every file this system writes, decided before the atomic writer replaces
// anything:
//   - a name that names nothing gets a new file (a link to nothing yet makes its target);
//   - an existing regular file is replaced only when it is empty or of the kind being written
//     (a correction file by a correction file, a picture by a picture, ...); a name that is a
//     link is followed to such a file, and the link stays a link;
//   - a folder, a FIFO, a device or a socket, named directly or through a link, and a file of
//     another kind are never replaced: the write fails with a message saying what the path is.
// The decision is portable: it asks the file system (platform/files.h) only what a path is and
// for the first bytes of a file. Plain functions, any thread.
#pragma once

#include <cstddef>
#include <string>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/platform_api.h"

namespace orv {

// A kind of file that is written, and how an existing file of that kind is told.
struct WrittenKind {
  const char* what;  // the language tables' key of its name ("IDS_KIND_PICTURE": "a picture")
  // No fault when the existing, non-empty regular file at path, whose first bytes (up to
  // kWrittenKindHead) are head, is of this kind; otherwise why not ("not a picture (...)").
  Fault (*why_not)(const std::wstring& path, const std::string& head);
};

inline constexpr size_t kWrittenKindHead = 4096;

// The kinds platform/ can tell by their first bytes. The correction file is told by its own
// reader (calibration/cor_verdict.h, CorrectionFileKind).
ORV_PLATFORM_API extern const WrittenKind kPictureFile;  // PNG or SVG
ORV_PLATFORM_API extern const WrittenKind kCameraFile;   // the vision service's YAML files
ORV_PLATFORM_API extern const WrittenKind kTextFile;     // any text: no NUL byte, not a picture
// Any regular file: for a store that rewrites the file it read itself (calibration/ini_file.h);
// the checks on what a path is still hold.
ORV_PLATFORM_API extern const WrittenKind kAnyFile;

// Why the rule refuses a path.
struct WriteRefusal {
  enum Code {
    kNone,        // the file may be written
    kNotRegular,  // type says what the path is (a folder, a FIFO, ...)
    kUnreadable,  // a regular file whose first bytes cannot be read
    kOtherKind,   // a file that is not of the kind: kind_why says why (the kind's why_not)
  };
  Code code = kNone;
  bool link = false;  // the name is a link to what is refused
  PathType type = PathType::kNone;
  Fault kind_why;
};

ORV_PLATFORM_API WriteRefusal WriteRefusalAt(const std::wstring& path, const WrittenKind& kind);

// No fault when a file of kind may be written at path by the rule above; otherwise why not,
// without the name: "is a FIFO, not a regular file; it is not replaced (choose a new name)".
ORV_PLATFORM_API Fault NotWritableFault(const std::wstring& path, const WrittenKind& kind);
// The same in English; empty when it may be written.
ORV_PLATFORM_API std::string WhyNotWritable(const std::wstring& path, const WrittenKind& kind);

// Applies the rule, then writes bytes atomically (FileSystem::WriteFileAtomic). False with
// *error "PATH: why" when the rule refuses or the write fails ("PATH: cannot write a picture
// (CAUSE); nothing written", CAUSE the system's words when it gave any); the old file is then
// untouched.
ORV_PLATFORM_API bool WriteOwnFile(const std::wstring& path, const std::string& bytes,
                                   const WrittenKind& kind, Fault* error);
// The same with *error in English.
ORV_PLATFORM_API bool WriteOwnFile(const std::wstring& path, const std::string& bytes,
                                   const WrittenKind& kind, std::string* error);

}  // namespace orv
