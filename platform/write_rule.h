// The one rule for every file this system writes:
//   - a name that names nothing gets a new file (a link to nothing yet makes its target);
//   - an existing regular file is replaced only when it is empty or of the kind being written
//     (a correction file by a correction file, a picture by a picture, ...), told by its whole
//     content; a name that is a link is followed to such a file, and the link stays a link;
//   - a folder, a FIFO, a device or a socket, named directly or through a link, a process's open
//     file (/dev/stdout, /proc/self/fd/N) and a file of another kind are never replaced: the
//     write fails with a message saying what the path is.
// The write itself decides, on the very file it replaces (FileSystem::ReplaceOwnFile): a name
// that changes between the check and the rename is refused, never followed elsewhere. The check
// before a long run (WhyNotWritable) asks the file system only what a path is and for a file's
// content, so that a command can fail at once. Plain functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/platform_api.h"

namespace orv {

// The kinds platform/ can tell. The correction file is told by its own reader
// (calibration/cor_verdict.h, CorrectionFileKind), the measured-value file by its
// (calibration/measured_text.h).
ORV_PLATFORM_API extern const WrittenKind kPictureFile;  // PNG or SVG, by the first bytes
// The vision service's saved files (camera.yml, vision.yml, npoints.yml): a YAML file of at
// most 64 KB whose top-level keys are all among CameraFileKeys().
ORV_PLATFORM_API extern const WrittenKind kCameraFile;
ORV_PLATFORM_API extern const WrittenKind kTextFile;     // any text: no NUL byte, not a picture
// Any regular file: for a store that rewrites the file it read itself (calibration/ini_file.h);
// the checks on what a path is still hold.
ORV_PLATFORM_API extern const WrittenKind kAnyFile;

// The keys the vision service writes at the top level of its saved files.
ORV_PLATFORM_API const std::vector<std::string>& CameraFileKeys();

// What the rule would refuse at path now (the check before a long run; the write checks again
// on the file it replaces).
ORV_PLATFORM_API WriteRefusal WriteRefusalAt(const std::wstring& path, const WrittenKind& kind);

// The refusal as a fault, without the name: "is a FIFO, not a regular file; it is not replaced
// (choose a new name)"; no fault for kNone. RefusalText gives it in English.
ORV_PLATFORM_API Fault RefusalFault(const WriteRefusal& refusal);
ORV_PLATFORM_API std::string RefusalText(const WriteRefusal& refusal);

// No fault when a file of kind may be written at path by the rule above; otherwise why not,
// without the name (RefusalFault of WriteRefusalAt). WhyNotWritable gives it in English.
ORV_PLATFORM_API Fault NotWritableFault(const std::wstring& path, const WrittenKind& kind);
ORV_PLATFORM_API std::string WhyNotWritable(const std::wstring& path, const WrittenKind& kind);

// Writes bytes to path by the rule (FileSystem::ReplaceOwnFile). False with *error "PATH: why"
// when the rule refuses (*refusal, when given, says why) or the write fails ("PATH: cannot write
// a picture (CAUSE); nothing written", CAUSE the system's words when it gave any); the old file
// is then untouched.
ORV_PLATFORM_API bool WriteOwnFile(const std::wstring& path, const std::string& bytes,
                                   const WrittenKind& kind, Fault* error,
                                   WriteRefusal* refusal = nullptr);
// The same with *error in English.
ORV_PLATFORM_API bool WriteOwnFile(const std::wstring& path, const std::string& bytes,
                                   const WrittenKind& kind, std::string* error,
                                   WriteRefusal* refusal = nullptr);

}  // namespace orv
