// The faults the libraries find (platform/fault.h), worded in the tool's language by the one
// wording of the dialogs and the tool (orv::FaultText, dialogs/common/lang_texts.h), and the
// write rule's refusals and failures in that language. Main thread only.
#pragma once

#include <string>

#include "dialogs/common/lang_texts.h"
#include "platform/write_rule.h"

namespace orvcali {

using orv::FaultText;

// Why a file of kind may not be written at path by the write rule (platform/write_rule.h),
// without the name; empty when it may be.
std::string WriteRefusalText(const std::wstring& path, const orv::WrittenKind& kind);

// Writes bytes to path by the write rule (orv::WriteOwnFile): the exit status, 0 when written;
// 2 when the rule refused (the file is another's, or changed meanwhile) and 1 when the write
// failed, with *error "PATH: why" in the tool's language.
int WriteOwnFileInToolLanguage(const std::wstring& path, const std::string& bytes,
                               const orv::WrittenKind& kind, std::string* error);

// The exit status of a call that failed after writing through a service of its own (the vision
// service keeps its files itself, on the caller's thread): 2 when the write rule refused this
// thread's last replacing write, as it refuses the tool's own, and 1 when the work failed.
int FailedWorkStatus();

}  // namespace orvcali
