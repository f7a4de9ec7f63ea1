// Whether a file can serve as a correction file: one verdict for every user of the file (the
// card correction loader, the dialogs, each command of the tool), so that the same file is never
// called complete by one and refused by another. The file is read through the checked read of
// the platform and the keyed text store, as the correction file reader sees it:
//   usable             the stack in use ("CalCoefs" "order") holds all its n x n points, each
//                      a line of four finite decimal numbers within the field's size of its
//                      centre;
//   unreadable         missing, a folder, a FIFO or device, too large, or not readable;
//   not a correction   no "CalCoefs" value at all (an empty file, another kind of file, or one
//                      whose lines end in LF only, which the store does not split into lines),
//                      or "caltype" 1 (or none), which holds no field correction;
//   damaged            a correction file whose "WorkSize" is no positive size, whose "order"
//                      names no stack, or whose stack in use lost points or has a point line
//                      that is no four such numbers (a hexadecimal one, a point far beyond the
//                      field); also one that the engine's reader would
//                      read otherwise than the store: text not in plain form
//                      (cor_plain_text.h), a "caltype", "order", "grid" or "LineCount" that is
//                      no plain whole number, or more scale lines than the readers keep.
// Stacks not in use are listed but do not make a file damaged. Plain functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calibration/ini_file.h"
#include "calibration/calibration_api.h"
#include "platform/fault.h"
#include "platform/write_rule.h"

namespace orv {

enum class CorState { kUsable, kUnreadable, kNotCorFile, kDamaged };

// One stack as the file holds it.
struct CorStackCheck {
  size_t found = 0;     // points read before the first missing or unreadable line
  size_t expected = 0;  // n x n
  // Why the points end early ("PNT39: 3 fields, expected 4"); no fault when they do not.
  orv::Fault problem;
  bool Complete() const { return !problem && found == expected; }
};

struct CorVerdict {
  CorState state = CorState::kUnreadable;
  // What is wrong, one line ("damaged: order 7 names no stack"); no fault when usable.
  orv::Fault why;
  int slot = -1;        // the stack in use; -1 when unreadable, not a correction file or no stack
  CorStackCheck stack;  // the stack in use
  bool keyed = false;   // the file holds "CalCoefs" values: it is in the correction file format
  // The file names the field size it was fitted for ("WorkSize"), which the tool maps with; a
  // card gives its own field size either way.
  bool own_field_size = false;
  bool Usable() const { return state == CorState::kUsable; }
  // The why in English, for logs and the integrators' interfaces.
  std::string English() const { return orv::EnglishText(why); }
};

// The correction file as a kind of written file (platform/write_rule.h): an existing file is
// replaced by a correction file only when it is in the correction file format (keyed), whatever
// its state; otherwise the write refuses it with the verdict's why.
ORV_CALIBRATION_API const orv::WrittenKind& CorrectionFileKind();

// Judges the file at path.
ORV_CALIBRATION_API CorVerdict JudgeCorFile(const std::wstring& path);
// The same, through a store the caller made for path (cached mode), which then holds the file
// for further reading (set read-only; loaded unless the file could not be read).
ORV_CALIBRATION_API CorVerdict JudgeCorFile(const std::wstring& path, CIniFile* store);
// Judges the bytes of a file read elsewhere, through a store the caller made (loaded from them).
ORV_CALIBRATION_API CorVerdict JudgeCorBytes(const std::string& bytes, CIniFile* store);
// Judges a store that was loaded from a correction file (cached mode).
ORV_CALIBRATION_API CorVerdict JudgeCorStore(CIniFile& store);
// The points of stack slot in store, by the reader's rules and stricter: each of the four
// pieces must be a finite number.
ORV_CALIBRATION_API CorStackCheck CheckCorStack(CIniFile& store, int slot);

}  // namespace orv
