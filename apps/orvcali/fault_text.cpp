#include "apps/orvcali/fault_text.h"

namespace orvcali {

std::string WriteRefusalText(const std::wstring& path, const orv::WrittenKind& kind) {
  return FaultText(orv::NotWritableFault(path, kind));
}

bool WriteOwnFileInToolLanguage(const std::wstring& path, const std::string& bytes,
                                const orv::WrittenKind& kind, std::string* error) {
  orv::Fault fault;
  if (orv::WriteOwnFile(path, bytes, kind, &fault)) return true;
  *error = FaultText(fault);
  return false;
}

}  // namespace orvcali
