// The faults the libraries find, worded in the tool's language (cli_text.h). The calibration and
// platform libraries cannot read the language table (the table's library links them), so they
// give a code with its arguments beside their English text (CorVerdict::reason, WriteRefusal);
// the texts here are the table's under a key per code, and the English table repeats the
// libraries' English word for word. Main thread only.
#pragma once

#include <string>

#include "calibration/cor_verdict.h"
#include "platform/write_rule.h"

namespace orvcali {

// What is wrong with a correction file (empty when the verdict is usable).
std::string VerdictText(const CorVerdict& verdict);

// Why a stack's points end early (CorStackCheck::problem); empty when they do not.
std::string StackFaultText(const CorStackCheck& stack);

// What a path is, from the platform's English words ("a FIFO"); other words as they are.
std::string KindText(const std::string& english);

// The file system's why for a file that cannot be read ("no such file", "is a folder, not a
// file", ...); a why in the system's own words is passed on as it is.
std::string ReadFaultText(const std::string& why);

// The picture reader's why for a picture it refuses ("a damaged picture", "not a picture", a bad
// name pattern, ...), else as ReadFaultText.
std::string PictureFaultText(const std::string& why);

// Why a file of kind may not be written at path by the write rule (platform/write_rule.h),
// without the name; empty when it may be.
std::string WriteRefusalText(const std::wstring& path, const orv::WrittenKind& kind);

// The rule's refusal of a file of kind at path, without the name (the correction file's why is
// its verdict); empty for none.
std::string WriteRefusalWording(const orv::WriteRefusal& refusal, const std::wstring& path,
                                const orv::WrittenKind& kind);

// Writes bytes to path by the write rule (orv::WriteOwnFile): the exit status, 0 when written;
// 2 when the rule refused (the file is another's, or changed meanwhile) and 1 when the write
// failed, with *error "PATH: why" in the tool's language.
int WriteOwnFileInToolLanguage(const std::wstring& path, const std::string& bytes,
                               const orv::WrittenKind& kind, std::string* error);

}  // namespace orvcali
