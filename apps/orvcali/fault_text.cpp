/*
 * Words the write rule's refusals and turns failed writes into exit statuses, keeping a refusal
 * (2) apart from other failures (1).
 */
#include "apps/orvcali/fault_text.h"

#include "platform/files.h"

namespace orvcali {

std::string WriteRefusalText(const std::wstring& path, const orv::WrittenKind& kind) {
  return FaultText(orv::NotWritableFault(path, kind));
}

int WriteOwnFileInToolLanguage(const std::wstring& path, const std::string& bytes,
                               const orv::WrittenKind& kind, std::string* error) {
  orv::Fault fault;
  orv::WriteRefusal refused;
  if (orv::WriteOwnFile(path, bytes, kind, &fault, &refused)) return 0;
  *error = FaultText(fault);
  return refused.code != orv::WriteRefusal::kNone ? 2 : 1;
}

int FailedWorkStatus() {
  // Ask before this thread writes again, as only its last replacing write counts.
  return orv::LastWriteRefusal().code != orv::WriteRefusal::kNone ? 2 : 1;
}

}  // namespace orvcali
