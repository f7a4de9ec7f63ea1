/*
 * Checks the places a command reads from and writes to, and does the reading and the writing to
 * standard output. The checks on outputs write no file themselves, so a command can refuse a bad
 * place before its work starts. Names are made absolute before the file system sees them, and each
 * failure leaves its reason in *error. The first error number of standard output is kept in one
 * variable shared by the functions that write, flush or poll it.
 */
#include "apps/orvcali/cli_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/cli_text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orvcali {

bool ReadTextInput(const std::string& name, std::string* bytes, std::string* error) {
  if (name.empty()) {
    *error = ToolText("IDS_CLI_EMPTY_NAME");
    return false;
  }
  // Only the exact name "-" means standard input; "./-" reaches a file of that name.
  if (name != "-") {
    orv::Fault why;
    if (orv::Fs().ReadRegularFile(AbsolutePath(name), orv::kMaxTextFileBytes, bytes, &why))
      return true;
    *error = name + ": " + FaultText(why);
    return false;
  }
  orv::Fault why;
  if (orv::ReadStandardInput(orv::kMaxTextFileBytes, bytes, &why)) return true;
  *error = FaultText(why);
  return false;
}

orv::CorVerdict JudgeInput(const std::string& name, std::string* error) {
  if (name.empty()) {
    *error = ToolText("IDS_CLI_EMPTY_NAME");
    return orv::CorVerdict{};
  }
  // "-" has no special meaning here: it is looked up as a file in the working directory.
  const orv::CorVerdict v = orv::JudgeCorFile(AbsolutePath(name));
  if (!v.Usable()) *error = name + ": " + FaultText(v.why);
  return v;
}

bool CheckOutput(const std::string& option, const std::string& name,
                 const std::vector<std::string>& inputs, std::string* error) {
  if (name.empty()) {
    *error = ToolText("IDS_CLI_EMPTY_OUTPUT", {option});
    return false;
  }
  // Standard output has no folder and no existing file, so the checks below do not apply to it.
  if (name == "-") return true;
  const std::wstring path = AbsolutePath(name);
  const std::wstring folder = orv::FolderOf(path);
  // A device (CON, NUL on Windows) is in no folder: the write rule below names it.
  if (!orv::Fs().FolderExists(folder) && orv::Fs().Inspect(path).type == orv::PathType::kNone) {
    *error = ToolText("IDS_CLI_NO_FOLDER", {option, name, orv::ToUtf8(folder)});
    return false;
  }
  // Comes before the write rule: an input that is itself a correction file could pass that rule
  // and then be overwritten.
  if (!CheckNotAnInput(option, name, inputs, error)) return false;
  // The writer merges into an existing file; anything but a correction file would be mangled.
  const std::string why = WriteRefusalText(path, orv::CorrectionFileKind());
  if (!why.empty()) {
    *error = option + " " + name + ": " + why;
    return false;
  }
  return true;
}

bool CheckOutputsIn(const std::string& option, const std::wstring& folder,
                    const std::vector<std::string>& names, std::string* error,
                    const orv::WrittenKind& kind) {
  // Stops at the first refusal; an empty list passes.
  for (const std::string& name : names) {
    const std::string why = WriteRefusalText(orv::JoinPath(folder, orv::FromUtf8(name)), kind);
    if (!why.empty()) {
      *error = option + " " + orv::ToUtf8(folder) + ": " + name + " " + why;
      return false;
    }
  }
  return true;
}

bool CheckNotAnInput(const std::string& option, const std::string& name,
                     const std::vector<std::string>& inputs, std::string* error) {
  if (name.empty() || name == "-") return true;
  for (const std::string& input : inputs) {
    // Standard input is no file. Without this skip, "-" would be compared as a path in the working
    // directory.
    if (input.empty() || input == "-") continue;
    if (orv::Fs().SameFile(AbsolutePath(name), AbsolutePath(input))) {
      *error = ToolText("IDS_CLI_OUTPUT_IS_INPUT", {option, name, input});
      return false;
    }
  }
  return true;
}

namespace {

int g_stdout_errno = 0;  // why the first failed write to standard output failed

// "standard output: why", why in the system's words.
std::string StdoutError() {
  return ToolText("IDS_FILE_STDOUT", {g_stdout_errno != 0 ? std::strerror(g_stdout_errno)
                                                          : ToolText("IDS_FILE_WRITE_FAILED")});
}

}  // namespace

bool StdoutFailed() {
  // The error flag of the stream stays set until cleared, so a failure is still seen many writes
  // later. errno is read only when the failure is first noticed, so a call soon after the write
  // gives the best reason.
  if (std::ferror(stdout) == 0) return false;
  if (g_stdout_errno == 0) g_stdout_errno = errno;
  return true;
}

bool FlushStdout(std::string* error) {
  // Cleared so that a number left by some earlier call is not reported as the cause.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  // A flush can succeed although an earlier write failed, so the error flag is tested as well. If
  // no number was recorded by then, the message falls back to the general text.
  if (flushed && !StdoutFailed()) return true;
  if (g_stdout_errno == 0) g_stdout_errno = errno;
  *error = StdoutError();
  return false;
}

bool MakeOutputFolder(const std::string& option, const std::string& name, std::wstring* folder,
                      std::string* error) {
  *folder = AbsolutePath(name);
  if (orv::Fs().FolderExists(*folder)) return true;
  // The path is no folder at this point, so whatever is found here stands in the way; kNone means
  // the name is free.
  const orv::PathType type = orv::Fs().FileExists(*folder) ? orv::PathType::kRegular
                                                          : orv::Fs().NonRegularKind(*folder);
  if (type != orv::PathType::kNone) {
    const std::string kind = FaultText(orv::KindFault(type));
    *error = ToolText("IDS_CLI_NOT_A_FOLDER", {option, name, kind});
    return false;
  }
  // The folder is looked up again after it is made, so true means that it is really there.
  if (!orv::Fs().CreateFolderPath(*folder) || !orv::Fs().FolderExists(*folder)) {
    *error = ToolText("IDS_CLI_FOLDER_NOT_MADE", {option, name});
    return false;
  }
  return true;
}

bool WriteStdout(const std::string& bytes, std::string* error) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    if (g_stdout_errno == 0) g_stdout_errno = errno;
    *error = StdoutError();
    return false;
  }
  // fwrite may only have filled the buffer; a full disk or a closed pipe can show up first in the
  // flush. Empty bytes also come here, and so report earlier failures.
  return FlushStdout(error);
}

TempDir::TempDir() : path_(orv::CreateTempFolder(L"orvcali-")) {}

// path_ is empty when no folder could be made, and then nothing is removed. Test ok() before using
// File, which would otherwise give "/name", a path at the root.
TempDir::~TempDir() {
  if (!path_.empty()) orv::RemoveTree(path_);
}

}  // namespace orvcali
