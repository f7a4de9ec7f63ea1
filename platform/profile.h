// Stand-ins for the Windows private-profile functions, used by the keyed text store's direct mode.
// They read and write text of "[section]" headers and key=value lines with the Windows rules:
// names match ignoring case, values are trimmed, reads return at most 255 characters, a written
// key keeps its place, new keys go to the end of their section and new sections to the end of the
// file, and every write has reached the file when the call returns.
//
// The parsed file is kept in memory and checked against the file's size, time and inode at every
// call, so a series of calls does not re-read the file; writes that only add at the end of the file
// append (plain write(2): in the file for every reader, not flushed to the disk), any other change
// replaces the file atomically (flushed). A write whose section, key or value would change the
// file's structure (a line break, '=' in the key, ']' in the section name) or whose section or key
// is empty is refused with false. Thread-safe.
#pragma once

#include <memory>
#include <string>

#include "platform/platform_api.h"
#include "platform/written_kind.h"

namespace orv {

ORV_PLATFORM_API std::wstring ProfileGetString(const std::wstring& section, const std::wstring& key,
                                               const std::wstring& def, const std::wstring& path);
// GetPrivateProfileInt parsing: leading blanks, sign, decimal or "0x" hex digits; def only when the
// key is missing or empty.
ORV_PLATFORM_API int ProfileGetInt(const std::wstring& section, const std::wstring& key, int def,
                                   const std::wstring& path);
ORV_PLATFORM_API bool ProfileWriteString(const std::wstring& section, const std::wstring& key,
                                         const std::wstring& value, const std::wstring& path);
// Removes the section with its keys; true when the file is as asked afterwards.
ORV_PLATFORM_API bool ProfileDeleteSection(const std::wstring& section, const std::wstring& path);
// A series of writes to one file that reaches it at once. The writes and deletions change a copy
// of the file's text read at construction exactly as the single calls above would change the
// file; Commit then replaces the file with the result through a temporary file renamed over it,
// so the file is always either the old one or the whole new one, and of two batches committed at
// the same time one wins whole. Until Commit, readers see the file as it was. One thread.
class ORV_PLATFORM_API ProfileBatch {
 public:
  explicit ProfileBatch(const std::wstring& path);
  ~ProfileBatch();
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;

  // False when refused, as ProfileWriteString refuses (also when the file could not be read).
  bool WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
  bool DeleteSection(const std::wstring& section);
  // Writes the file when something changed, by the write rule for kind (platform/write_rule.h;
  // null: any regular file); false when it could not be replaced (it is then as it was).
  bool Commit(const WrittenKind* kind = nullptr);

 private:
  struct Text;
  const std::wstring path_;
  std::unique_ptr<Text> text_;
};

// Drops the cached copy of every file (tests).
ORV_PLATFORM_API void ProfileFlushCache();

}  // namespace orv
