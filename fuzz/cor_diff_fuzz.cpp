// Differential fuzz target: the same bytes as a correction file, read by the module (its verdict
// JudgeCorFile, as the card correction loader asks it, and ReadCorFile through a keyed text store)
// and by the engine's own reader (galvofit::ReadCorFile through the profile functions, and the
// check InitCalib makes). A file the module calls usable must be one the engine prepares a
// correction from, read alike: the same type and order, the same points of the stack in use and,
// for a complete stack, its grid, coefficients and, for stack 0, its scale lines. What the verdict
// refuses never reaches the engine, so only what it accepts must be read alike; it refuses every
// text that is not in plain form (calibration/cor_plain_text.h) for that reason. A difference
// aborts the run naming it. Whatever the verdict, on a text in plain form the store and the profile
// functions must read every key of the file alike. Files live in memory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/cor_file.h"
#include "calibration/cor_plain_text.h"
#include "calibration/cor_verdict.h"
#include "calibration/ini_file.h"
#include "engine/cor_file.h"
#include "engine/source.h"
#include "fuzz/memory_fs.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "record/galvo_cal_record.h"

namespace {

using orv_fuzz::MemoryFs;

const wchar_t kPath[] = L"/nonexistent-orv-fuzz/diff.cor";
constexpr double kWorkSize = 100.0;

// The same value, NaN included; both readers keep their reals in single precision.
bool Same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameList(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "the module's and the engine's readers differ: %s\n", what);
  std::abort();
}

std::wstring Widened(std::string_view ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Every key line of a text in plain form (ASCII, CR LF lines), looked up in the loaded store and
// through the profile functions: the same value, or absent from both.
void CompareEveryKey(std::string_view bytes, CIniFile& store) {
  std::wstring section;
  while (!bytes.empty()) {
    const size_t end = bytes.find("\r\n");
    const std::string_view line = Trimmed(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
    if (line.empty()) continue;
    if (line.front() == '[') {
      section = Widened(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::wstring key = Widened(Trimmed(line.substr(0, eq)));
    const CString in_store = store.GetString(CString(section), CString(key), L"\x01");
    if (in_store.str() != orv::ProfileGetString(section, key, L"\x01", kPath))
      Differ("a key of a text in plain form");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFs* fs = [] {
    auto* memory = new MemoryFs;
    orv::SetFileSystem(memory);
    return memory;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fs->Reset(kPath, bytes);
  orv::ProfileFlushCache();

  const bool module_accepts = orv::JudgeCorFile(kPath).Usable();
  GalvoCalRecord module;
  module.WorkSize = kWorkSize;
  {
    CIniFile store(kPath, true);
    store.SetReadOnly(true);
    store.Load();
    orv::ReadCorFile(store, module);
    if (!orv::PlainCorTextProblem(bytes)) CompareEveryKey(bytes, store);
  }
  galvofit::CorFileContent engine;
  if (!galvofit::ReadCorFile(kPath, kWorkSize, &engine)) Differ("the engine finds no file");
  // What is refused is never prepared nor mapped through.
  if (!module_accepts) return 0;

  if (module.caltype != engine.caltype) Differ("caltype");
  if (module.order != engine.order) Differ("order");
  // What InitCalib takes for a correction (a card marks uncorrected otherwise).
  bool engine_accepts = engine.caltype != 1 && engine.slot >= 0;
  if (engine_accepts) {
    GalvoCalRecord probe;
    probe.WorkSize = kWorkSize;
    probe.Stacks[engine.slot] = engine.stack;
    galvofit::Source source;
    engine_accepts = galvofit::SourceFromStack(probe, engine.slot, &source);
  }
  // A file the module calls usable must give the card its correction. The engine may take more
  // (a point value "0.0h0" reads as 0 in both readers, which the module's verdict calls damaged).
  if (!engine_accepts) Differ("the module accepts what the engine refuses");
  const tagStack& m = module.Stacks[engine.slot];
  const tagStack& e = engine.stack;
  if (m.Points.size() != e.Points.size()) Differ("point count");
  for (size_t i = 0; i < m.Points.size(); ++i) {
    const tagCalPoint& p = m.Points[i];
    const tagCalPoint& q = e.Points[i];
    if (!Same(p.xNominal, q.xNominal) || !Same(p.yNominal, q.yNominal) ||
        !Same(p.xMeasured, q.xMeasured) || !Same(p.yMeasured, q.yMeasured)) {
      Differ("a point");
    }
  }
  const int n = OrderOfSlot(engine.slot);
  if (m.Points.size() != static_cast<size_t>(n) * n) return 0;
  if (m.grid != e.grid) Differ("grid");
  for (int j = 0; j < 20; ++j)
    if (!Same(m.k[j], e.k[j])) Differ("a coefficient");
  if (engine.slot == 0) {
    if (m.LineCount != e.LineCount) Differ("LineCount");
    if (!SameList(m.XT, e.XT) || !SameList(m.YT, e.YT) || !SameList(m.XA, e.XA) ||
        !SameList(m.YA, e.YA) || !SameList(m.XR, e.XR) || !SameList(m.YR, e.YR)) {
      Differ("the scale lines");
    }
  }
  return 0;
}
