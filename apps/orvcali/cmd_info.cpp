// orvcali info FILE.cor: what a correction file holds, as the module reads it: the "CalCoefs"
// values and, per stack, its section, point count and whether it is complete. The file is only
// read, never rewritten.
#include <cstdio>
#include <string>

#include "apps/orvcali/commands.h"
#include "calibration/cor_file.h"
#include "calibration/galvo_cal_record.h"
#include "calibration/ini_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

const wchar_t kAbsent[] = L"\uFFFF";

bool Present(CIniFile& store, const wchar_t* key) {
  return store.GetString(L"CalCoefs", key, kAbsent) != kAbsent;
}

const char* Note(CIniFile& store, const wchar_t* key, const char* when_absent) {
  return Present(store, key) ? "" : when_absent;
}

}  // namespace

int CmdInfo(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: orvcali info FILE.cor\n");
    return 2;
  }
  const char* file = argv[0];
  const std::wstring path = orv::FromUtf8(file);
  if (!orv::Fs().FileExists(path)) {
    std::fprintf(stderr, "orvcali info: %s: no such file\n", file);
    return 2;
  }
  CIniFile store(path, true);
  store.SetReadOnly(true);
  if (store.Load() < 0) {
    std::fprintf(stderr, "orvcali info: %s: cannot be read or is empty\n", file);
    return 2;
  }
  bool any = false;
  for (const wchar_t* key : {L"WorkSize", L"ValSize", L"TagSize", L"caltype", L"order", L"nStack"})
    any = any || Present(store, key);
  if (!any) {
    std::fprintf(stderr, "orvcali info: %s: not a correction file (no [CalCoefs] values)\n", file);
    return 2;
  }

  // The reader keeps the caller's field size; take the file's so that derived values match it.
  GalvoCalRecord record;
  record.WorkSize = store.GetFloat(L"CalCoefs", L"WorkSize", 100.0f);
  ReadCorFile(store, record);

  const char* dflt = "  (not in file: default)";
  std::printf("%s\n[CalCoefs]\n", file);
  std::printf("  WorkSize  %g%s\n", record.WorkSize, Note(store, L"WorkSize", dflt));
  std::printf("  ValSize   %g%s\n", record.ValSize,
              Note(store, L"ValSize", "  (not in file: derived from WorkSize)"));
  std::printf("  TagSize   %g%s\n", record.TagSize, Note(store, L"TagSize", dflt));
  std::printf("  caltype   %d%s\n", record.caltype, Note(store, L"caltype", dflt));
  std::printf("  order     %d%s\n", record.order, Note(store, L"order", dflt));
  std::printf("  nStack    %d%s\n", record.nStack, Note(store, L"nStack", dflt));
  std::printf("stacks:\n");
  for (int slot = 0; slot < kStackCount; ++slot) {
    const tagStack& stack = record.Stacks[slot];
    const size_t need = static_cast<size_t>(OrderOfSlot(slot)) * OrderOfSlot(slot);
    const size_t have = stack.Points.size();
    const char* state = have == need ? "complete" : (have == 0 ? "empty" : "incomplete");
    const std::string section = orv::ToUtf8(CorSectionOfSlot(slot).str());
    std::printf("  %-6s %5zu of %4zu points  %s", section.c_str(), have, need, state);
    if (slot == 0 && have == need) std::printf(", %zu scale lines", stack.XT.size());
    std::printf("\n");
  }
  return 0;
}

}  // namespace orvcali
