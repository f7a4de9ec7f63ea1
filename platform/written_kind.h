// What a write may replace, as the file system's replacing write checks it on the very file it
// replaces (FileSystem::ReplaceOwnFile, platform/files.h): a kind of file that is written, how an
// existing file of that kind is told, and why a write refused what it found. The rule built on
// them is platform/write_rule.h. Values; any thread.
#pragma once

#include <cstddef>
#include <string>

#include "platform/fault.h"

namespace orv {

// The file types a name may finally name, links followed.
enum class PathType { kNone, kRegular, kFolder, kFifo, kCharDevice, kBlockDevice, kSocket, kOther };

// A kind of file that is written, and how an existing file of that kind is told: by the whole
// file, up to max_bytes of it.
struct WrittenKind {
  const char* what;  // the language tables' key of its name ("IDS_KIND_PICTURE": "a picture")
  // No fault when the existing, non-empty regular file whose content is content (its first
  // max_bytes bytes; whole: that is all of it) is of this kind; otherwise why not ("not a
  // picture (...)"). A kind told by its whole content refuses a file that is not whole.
  Fault (*why_not)(const std::string& content, bool whole);
  size_t max_bytes;
};

// Why a write refused what it found at a name (write_rule.h words it: RefusalFault).
struct WriteRefusal {
  enum Code {
    kNone,        // the file may be written (or was)
    kNotRegular,  // type says what the path is (a folder, a FIFO, ...)
    kUnreadable,  // a regular file whose content cannot be read
    kOtherKind,   // a file that is not of the kind: kind_why says why (the kind's why_not)
    kChanged,     // the name came to name another file while it was being written
    kOpenFile,    // a process's open file (/dev/stdout, /proc/self/fd/1), not a file's name
  };
  Code code = kNone;
  bool link = false;  // the name is a link to what is refused
  PathType type = PathType::kNone;
  Fault kind_why;
};

}  // namespace orv
