// orvcali info [--refit] FILE.cor: what a correction file holds, as the module reads it: the
// "CalCoefs" values and, per stack, its section, point count and state, and the file's verdict
// (usable, damaged, not a correction file). The file is only read, never rewritten. info checks
// what is stored: the form, and whether the stack in use holds the engine's own fit of its points
// (then the engine accepted them when it wrote the file, and refits them to the same correction).
// Fitting them again, which takes the engine tens of milliseconds on a dense grid, is --refit's.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/fault_text.h"
#include "calibration/cal_alg.h"
#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/ini_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "record/galvo_cal_record.h"

namespace orvcali {

namespace {

const wchar_t kAbsent[] = L"\uFFFF";

bool Present(CIniFile& store, const wchar_t* key) {
  return store.GetString(L"CalCoefs", key, kAbsent) != kAbsent;
}

// "  (not in file: ...)" when key is absent, from the table's text under note_key.
std::string Note(CIniFile& store, const wchar_t* key, const char* note_key) {
  return Present(store, key) ? "" : "  " + ToolText(note_key);
}

// What the kind of correction says: 2 a correction from the file's points, 1 the card's own
// adjustment values; other values are the engine's.
std::string CaltypeMeaning(int caltype) {
  switch (caltype) {
    case 2:
      return ToolText("IDS_INFO_CALTYPE_POINTS", {"="});  // the table's texts hold no '='
    case 1:
      return ToolText("IDS_INFO_CALTYPE_CARD", {"="});
    default:
      return ToolText("IDS_INFO_CALTYPE_ENGINE");
  }
}

// The file's store, read once, and the record the module's reader makes of it, with the file's
// own field size (the reader keeps the caller's), so that derived values match it.
struct Loaded {
  explicit Loaded(const std::wstring& path)
      : store(path.c_str(), true), verdict(orv::JudgeCorFile(path, &store)) {
    record.WorkSize =
        store.GetFloat(L"CalCoefs", L"WorkSize", static_cast<float>(record.WorkSize));
    orv::ReadCorFile(store, record);
  }
  CIniFile store;
  orv::CorVerdict verdict;
  GalvoCalRecord record;
};

void PrintSummary(const std::string& name, Loaded& file, const orv::CorVerdict& verdict,
                  bool unchecked) {
  CIniFile& store = file.store;
  const GalvoCalRecord& record = file.record;

  const char* dflt = "IDS_INFO_DEFAULT";
  auto row = [](const char* key, const std::string& value, const std::string& what,
                const std::string& note) {
    std::printf("  %-9s %s  (%s)%s\n", key, value.c_str(), what.c_str(), note.c_str());
  };
  std::printf("%s\n[CalCoefs]\n", name.c_str());
  row("WorkSize", Fixed("%g", record.WorkSize) + " mm", ToolText("IDS_INFO_WORKSIZE"),
      Note(store, L"WorkSize", dflt));
  row("ValSize", Fixed("%g", record.ValSize) + " mm", ToolText("IDS_INFO_VALSIZE"),
      Note(store, L"ValSize", "IDS_INFO_DERIVED"));
  row("TagSize", Fixed("%g", record.TagSize) + " mm", ToolText("IDS_INFO_TAGSIZE"),
      Note(store, L"TagSize", dflt));
  row("caltype", std::to_string(record.caltype), CaltypeMeaning(record.caltype),
      Note(store, L"caltype", dflt));
  row("order", std::to_string(record.order), ToolText("IDS_INFO_ORDER"),
      Note(store, L"order", dflt));
  row("nStack", std::to_string(record.nStack), ToolText("IDS_INFO_NSTACK"),
      Note(store, L"nStack", dflt));
  std::printf("%s\n", ToolText("IDS_INFO_STACKS").c_str());
  for (int slot = 0; slot < kStackCount; ++slot) {
    // The verdict checked the stack in use already.
    const orv::CorStackCheck check =
        slot == file.verdict.slot ? file.verdict.stack : orv::CheckCorStack(store, slot);
    const bool in_use = slot == verdict.slot;
    std::string state = ToolText(check.Complete()    ? "IDS_INFO_COMPLETE"
                                 : check.found == 0 ? "IDS_INFO_EMPTY"
                                                    : "IDS_INFO_INCOMPLETE");
    if (check.problem) {
      state = ToolText(in_use ? "IDS_INFO_DAMAGED_WHY" : "IDS_INFO_INCOMPLETE_WHY",
                       {FaultText(check.problem)});
    } else if (in_use && !check.Complete()) {
      state = ToolText("IDS_INFO_DAMAGED");
    }
    if (in_use) state = ToolText("IDS_INFO_IN_USE", {state});
    const std::string section = orv::ToUtf8(orv::CorSectionOfSlot(slot).str());
    std::printf("  %-6s %s  %s", section.c_str(),
                ToolText("IDS_INFO_POINTS", {Padded(std::to_string(check.found), 5, true),
                                             Padded(std::to_string(check.expected), 4, true)})
                    .c_str(),
                state.c_str());
    if (slot == 0 && check.Complete()) {
      std::printf("%s", ToolText("IDS_INFO_SCALE_LINES",
                                 {std::to_string(record.Stacks[0].XT.size())}).c_str());
    }
    std::printf("\n");
  }
  // A file without a field size of its own is usable by a card but not by map: said here as map
  // says it.
  const std::string usable = ToolText(!verdict.own_field_size ? "IDS_INFO_USABLE_NO_FIELD"
                                      : unchecked             ? "IDS_INFO_USABLE_UNCHECKED"
                                                              : "IDS_INFO_USABLE");
  std::printf("%s\n",
              ToolText("IDS_INFO_VERDICT", {verdict.Usable() ? usable : FaultText(verdict.why)})
                  .c_str());
}

// Whether the engine, when it can be loaded, refuses to prepare a card for the file at path.
bool EngineRefuses(const std::wstring& path) {
  if (CCalAlg().m_hEngine == nullptr) {
    Warn(ToolText("IDS_WORK_INFO_NO_ENGINE"));
    return false;
  }
  GalvoCalRecord record;
  return !orv::ReadCorrectionFile(path, &record, true) || !orv::PrepareThrough(path, &record);
}

// Whether the record's stack in use holds the engine's own fit of its points; true when no
// engine can tell (the verdict is then the form's, as the warning says).
bool FitRecorded(const GalvoCalRecord& record) {
  const orv::EngineEntries* engine = orv::ProcessEngine();
  if (engine == nullptr || engine->GalvoFitRecorded == nullptr) {
    Warn(ToolText("IDS_WORK_INFO_NO_ENGINE"));
    return true;
  }
  return engine->GalvoFitRecorded(&record) == 1;
}

struct InfoOptions {
  bool refit = false;
  std::string file;
};

int RunInfo(const InfoOptions& o) {
  const std::string& name = o.file;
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
  Loaded file(path);
  const orv::CorVerdict& verdict = file.verdict;
  if (verdict.state == orv::CorState::kUnreadable || verdict.state == orv::CorState::kNotCorFile) {
    return Fail(2, name + ": " + FaultText(verdict.why));
  }
  // A file sound in form can still hold points the engine gives no correction for (a point far
  // off the others); map, sim and the module's cards refuse it then, and so does the verdict.
  // Without --refit, a stack whose fit the file does not record is named so (its points were
  // edited, or another program wrote them): only a fit can tell whether the engine takes them.
  orv::CorVerdict shown = verdict;
  bool unchecked = false;
  if (verdict.Usable() && o.refit && EngineRefuses(path)) {
    shown.state = orv::CorState::kDamaged;
    shown.why = orv::Fault("IDS_COR_ENGINE_REFUSES");
  } else if (verdict.Usable() && !o.refit) {
    unchecked = !FitRecorded(file.record);
  }
  PrintSummary(name, file, shown, unchecked);
  if (!shown.Usable()) return Fail(2, name + ": " + FaultText(shown.why));
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("info", HelpText(orv::Fault("IDS_CLI_CMD_INFO")));
  auto o = std::make_shared<InfoOptions>();
  sub->add_flag("--refit", o->refit, HelpText(orv::Fault("IDS_CLI_OPT_INFO_REFIT")));
  sub->add_option("FILE", o->file, HelpText(orv::Fault("IDS_CLI_OPT_INFO_FILE")))
      ->type_name("")
      ->required();
  SetRun(sub, [o] { return RunInfo(*o); });
}

}  // namespace orvcali
