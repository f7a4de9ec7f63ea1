// Differential fuzz target: the same bytes as a correction file, read by the module's reader
// (a keyed text store, ReadCorFile, and the verdict JudgeCorStore) and by the engine's own reader
// (galvofit::ReadCorFile through the profile functions, and the check InitCalib makes). The two
// must agree on the type and the order, a file the module calls usable must be one the engine
// prepares a correction from, and for a usable file on the stack in use: its points and, for a
// complete stack (the only kind the module reads further), its grid, coefficients and, for
// stack 0, its scale lines. A difference aborts the run naming it. Files live in memory.
//
// Known and left out, both found by this target: a file that repeats a section header (the keyed
// store joins the repeated sections, the profile functions read the first), and a file with a
// line end other than CR LF (the store and the profile functions split such lines differently).
// The module writes neither.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/galvo_cal_record.h"
#include "calibration/ini_file.h"
#include "engine/cor_file.h"
#include "engine/source.h"
#include "fuzz/memory_fs.h"
#include "platform/files.h"
#include "platform/profile.h"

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

// Whether a section header ("[name]" at a line start, names compared without case) comes twice.
bool RepeatsASection(const std::string& bytes) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string::npos) end = bytes.size();
    size_t start = bytes.find_first_not_of(" \t", i);
    if (start < end && bytes[start] == '[') {
      const size_t close = bytes.find(']', start);
      if (close < end) {
        std::string name = bytes.substr(start + 1, close - start - 1);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& seen : names)
          if (seen == name) return true;
        names.push_back(name);
      }
    }
    i = end + 1;
  }
  return false;
}

// Every line ends with CR LF: no lone CR, no lone LF.
bool OnlyCrLf(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return true;
}

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "the module's and the engine's readers differ: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFs* fs = [] {
    auto* memory = new MemoryFs;
    orv::SetFileSystem(memory);
    return memory;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (RepeatsASection(bytes) || !OnlyCrLf(bytes)) return 0;
  fs->Reset(kPath, bytes);
  orv::ProfileFlushCache();

  GalvoCalRecord module;
  module.WorkSize = kWorkSize;
  bool module_accepts = false;
  {
    CIniFile store(kPath, true);
    store.SetReadOnly(true);
    store.Load();
    module_accepts = JudgeCorStore(store).Usable();
    ReadCorFile(store, module);
  }
  galvofit::CorFileContent engine;
  if (!galvofit::ReadCorFile(kPath, kWorkSize, &engine)) Differ("the engine finds no file");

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
  // (a point value "0.0h0" reads as 0 in both readers, which the module's verdict calls damaged):
  // the card correction loader asks the verdict before the engine, so that never reaches a card.
  if (module_accepts && !engine_accepts) Differ("the module accepts what the engine refuses");
  // What is refused is never mapped through: the stacks matter only for a usable file.
  if (!module_accepts) return 0;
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
