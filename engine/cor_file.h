// Reads from a correction file what the engine needs to prepare a record: "caltype", "order" and
// the stack in use (points, grid, coefficients and, for stack 0, the scale lines), by the same
// rules as the module's correction file reader, through the platform's profile functions.
// Thread-safe (the profile functions are).
#pragma once

#include <string>

#include "record/galvo_cal_record.h"

namespace galvofit {

struct CorFileContent {
  int caltype = 1;
  int order = 3;
  int slot = -1;   // the stack in use, -1 when "order" names none
  tagStack stack;  // that stack as the file holds it
};

// False when no file exists at path.
bool ReadCorFile(const std::wstring& path, double work_size, CorFileContent* out);

}  // namespace galvofit
