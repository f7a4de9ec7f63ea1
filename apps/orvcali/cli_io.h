// The tool's checked reads and writes: "-" for standard input or output, only regular files
// where a file is read (a FIFO or a device never blocks the tool or reads without end), an
// output that is never one of the inputs, and every write to standard output checked so that a
// closed pipe or a full disk is an error, not a silent success. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "calibration/cor_verdict.h"

namespace orvcali {

// Reads a text input: "-" is standard input, otherwise a regular file within the size cap.
// False with *error "NAME: why".
bool ReadTextInput(const std::string& name, std::string* bytes, std::string* error);

// Judges the correction file name (see cor_verdict.h). *error is "NAME: why" unless usable.
orv::CorVerdict JudgeInput(const std::string& name, std::string* error);

// Checks name as the place of a correction file to write: not empty; "-", a new name in a folder
// that exists, or an empty file or a file in the correction file format (which the writer
// updates); and not the same file as any of inputs (compared by device and inode). False with
// *error.
bool CheckOutput(const std::string& option, const std::string& name,
                 const std::vector<std::string>& inputs, std::string* error);

// Checks that the files names (correction files, or files of kind), to be written in folder
// (given with option), may be written there by the write rule (platform/write_rule.h), before a
// long run makes them. False with *error naming the first that may not.
bool CheckOutputsIn(const std::string& option, const std::wstring& folder,
                    const std::vector<std::string>& names, std::string* error,
                    const orv::WrittenKind& kind = orv::CorrectionFileKind());

// The output folder name (given with option) as an absolute path, made with its parents when
// missing (as `mkdir -p`). False with *error when it is a file or anything but a folder, or
// cannot be made.
bool MakeOutputFolder(const std::string& option, const std::string& name, std::wstring* folder,
                      std::string* error);

// Checks that the file name (given with option) is to write is none of inputs, compared by
// device and inode (links, "./a/../b" and hard links included). False with *error.
bool CheckNotAnInput(const std::string& option, const std::string& name,
                     const std::vector<std::string>& inputs, std::string* error);

// Writes bytes to standard output and flushes; false with *error when not all of it got there.
bool WriteStdout(const std::string& bytes, std::string* error);
// Flushes standard output; false with *error ("standard output: Broken pipe") when anything
// written so far did not get there.
bool FlushStdout(std::string* error);
// Whether writing to standard output has failed (a reader that went away); for long loops.
bool StdoutFailed();

// A temporary folder, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool ok() const { return !path_.empty(); }
  std::wstring File(const std::wstring& name) const { return path_ + L"/" + name; }

 private:
  std::wstring path_;
};

}  // namespace orvcali
