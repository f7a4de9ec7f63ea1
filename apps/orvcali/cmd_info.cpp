// orvcali info FILE.cor: what a correction file holds, as the module reads it: the "CalCoefs"
// values and, per stack, its section, point count and state, and the file's verdict (usable,
// damaged, not a correction file). The file is only read, never rewritten.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/commands.h"
#include "calibration/cal_alg.h"
#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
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

// What the kind of correction says: 2 a correction from the file's points, 1 the card's own
// adjustment values; other values are the engine's.
const char* CaltypeMeaning(int caltype) {
  switch (caltype) {
    case 2:
      return "kind of correction: 2 = from this file's points";
    case 1:
      return "kind of correction: 1 = the card's adjustment values, no field correction";
    default:
      return "kind of correction: a value of the engine's";
  }
}

void PrintSummary(const std::string& name, const std::wstring& path, const CorVerdict& verdict) {
  CIniFile store(path.c_str(), true);
  store.SetReadOnly(true);
  store.Load();
  // The reader keeps the caller's field size; take the file's so that derived values match it.
  GalvoCalRecord record;
  ReadCorrectionFile(path, &record, true);

  const char* dflt = "  (not in file: default)";
  std::printf("%s\n[CalCoefs]\n", name.c_str());
  std::printf("  WorkSize  %g mm  (field size)%s\n", record.WorkSize,
              Note(store, L"WorkSize", dflt));
  std::printf("  ValSize   %g mm  (calibration area)%s\n", record.ValSize,
              Note(store, L"ValSize", "  (not in file: derived from WorkSize)"));
  std::printf("  TagSize   %g mm  (stored; the dialogs use their own mark size)%s\n", record.TagSize, Note(store, L"TagSize", dflt));
  std::printf("  caltype   %d  (%s)%s\n", record.caltype, CaltypeMeaning(record.caltype),
              Note(store, L"caltype", dflt));
  std::printf("  order     %d  (points per side of the stack in use)%s\n", record.order,
              Note(store, L"order", dflt));
  std::printf("  nStack    %d  (the engine's)%s\n", record.nStack, Note(store, L"nStack", dflt));
  std::printf("stacks:\n");
  for (int slot = 0; slot < kStackCount; ++slot) {
    const CorStackCheck check = CheckCorStack(store, slot);
    const bool in_use = slot == verdict.slot;
    std::string state = check.Complete() ? "complete" : check.found == 0 ? "empty" : "incomplete";
    if (!check.problem.empty())
      state = (in_use ? "damaged: " : "incomplete: ") + check.problem;
    else if (in_use && !check.Complete())
      state = "damaged";
    const std::string section = orv::ToUtf8(CorSectionOfSlot(slot).str());
    std::printf("  %-6s %5zu of %4zu points  %s%s", section.c_str(), check.found, check.expected,
                in_use ? "in use, " : "", state.c_str());
    if (slot == 0 && check.Complete()) std::printf(", %zu scale lines", record.Stacks[0].XT.size());
    std::printf("\n");
  }
  std::printf("verdict: %s\n", verdict.Usable() ? "usable" : VerdictText(verdict).c_str());
}

// Whether the engine, when it can be loaded, refuses to prepare a card for the file at path.
bool EngineRefuses(const std::wstring& path) {
  if (CCalAlg().m_hEngine == nullptr) {
    Warn(ToolText("IDS_WORK_INFO_NO_ENGINE"));
    return false;
  }
  GalvoCalRecord record;
  return !ReadCorrectionFile(path, &record, true) || !PrepareThrough(path, &record);
}

int RunInfo(const std::string& name) {
  std::string error;
  std::unique_ptr<TempDir> copy;
  std::wstring path = AbsolutePath(name);
  if (name == "-") {  // the store reads files: standard input goes through a copy
    std::string bytes;
    if (!ReadTextInput(name, &bytes, &error)) return Fail(2, error);
    copy = std::make_unique<TempDir>();
    path = copy->File(L"stdin.cor");
    if (!copy->ok() || !orv::Fs().WriteFileAtomic(path, bytes))
      return Fail(1, ToolText("IDS_WORK_STDIN_COPY"));
  }
  const CorVerdict verdict = JudgeCorFile(path);
  if (verdict.state == CorState::kUnreadable || verdict.state == CorState::kNotCorFile) {
    return Fail(2, name + ": " + VerdictText(verdict));
  }
  // A file sound in form can still hold points the engine gives no correction for (a point far
  // off the others); map, sim and the module's cards refuse it then, and so does the verdict.
  CorVerdict shown = verdict;
  if (verdict.Usable() && EngineRefuses(path)) {
    shown.state = CorState::kDamaged;
    shown.why = ToolText("IDS_COR_ENGINE_REFUSES");
  }
  PrintSummary(name, path, shown);
  if (!shown.Usable()) return Fail(2, name + ": " + VerdictText(shown));
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "info",
      "summary of a correction file: its [CalCoefs] values, each stack's points and "
      "whether the module can use the file");
  auto file = std::make_shared<std::string>();
  sub->add_option("FILE", *file, "the correction file (.cor) to read; '-' reads standard input")
      ->type_name("")
      ->required();
  SetRun(sub, [file] { return RunInfo(*file); });
}

}  // namespace orvcali
