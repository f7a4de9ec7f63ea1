// Direct-mode profile writes and reads of a whole calibration record: about 6,800 keys in 8
// sections, written section by section into a new file (each key lands at the end of the file),
// then read back. WholeFileBaseline builds the same text in memory and writes it once, as a
// cached store's save does, for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

// Compares keyed profile writes and reads with building one text and writing it whole. All three
// benchmarks draw on the same Record() entries and work on bench.cor in a temporary folder of
// their own. Writing starts each iteration without the file, while reading fills it once before
// timing. An iteration of any of them covers the whole record, so their times per iteration
// compare directly.
constexpr int kSections = 8;
constexpr int kKeysPerSection = 850;

struct Entry {
  std::wstring section, key, value;
};

// Builds the entries on the first call and hands out the same vector afterwards. Entries of a
// section are adjacent, which gives the section-by-section order of the writes.
const std::vector<Entry>& Record() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> out;
    for (int s = 0; s < kSections; ++s) {
      // s = 0 gives CalCoefs, s = 1 gives Cal5 and s = 7 gives Cal29.
      std::wstring section = s == 0 ? L"CalCoefs" : L"Cal" + std::to_wstring(s * 4 + 1);
      for (int k = 0; k < kKeysPerSection; ++k) {
        wchar_t value[96];
        // k = 100 gives v = -39 and the text "-39.000000 39.000000 -38.997000 38.998000", well
        // within the 96 characters of the buffer.
        double v = -40.0 + 0.01 * k;
        std::swprintf(value, 96, L"%03.6f %03.6f %03.6f %03.6f", v, -v, v + 0.003, -v - 0.002);
        out.push_back({section, L"PNT" + std::to_wstring(k), value});
      }
    }
    return out;
  }();
  return entries;
}

void WriteRecord(benchmark::State& state) {
  orv::testing::TempFolder dir;
  const std::wstring file = dir.File(L"bench.cor");
  for (auto _ : state) {
    // Removing the previous file is left out of the time.
    state.PauseTiming();
    orv::Fs().DeleteFile(file);
    state.ResumeTiming();
    for (const Entry& e : Record())
      if (!orv::ProfileWriteString(e.section, e.key, e.value, file)) state.SkipWithError("write");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Record().size()));
}
BENCHMARK(WriteRecord)->Unit(benchmark::kMillisecond);

void ReadRecord(benchmark::State& state) {
  orv::testing::TempFolder dir;
  const std::wstring file = dir.File(L"bench.cor");
  for (const Entry& e : Record()) orv::ProfileWriteString(e.section, e.key, e.value, file);
  // Flushes what the setup writes left in the profile cache before the timed reads begin.
  orv::ProfileFlushCache();
  for (auto _ : state) {
    for (const Entry& e : Record())
      benchmark::DoNotOptimize(orv::ProfileGetString(e.section, e.key, L"", file));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Record().size()));
}
BENCHMARK(ReadRecord)->Unit(benchmark::kMillisecond);

void WholeFileBaseline(benchmark::State& state) {
  orv::testing::TempFolder dir;
  const std::wstring file = dir.File(L"bench.cor");
  for (auto _ : state) {
    // Filling the maps is part of the measured time. They sort by text, so PNT10 is written before
    // PNT2, unlike the order of Record().
    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections;
    for (const Entry& e : Record()) sections[e.section][e.key] = e.value;
    std::wstring text = L"[FileBegin]\r\n";
    for (const auto& [name, keys] : sections) {
      text += L"[" + name + L"]\r\n";
      for (const auto& [key, value] : keys) text += key + L"=" + value + L"\r\n";
    }
    text += L"[FileEnd]\r\n";
    if (!orv::Fs().WriteFileAtomic(file, orv::ToAnsi(text))) state.SkipWithError("write");
  }
}
BENCHMARK(WholeFileBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
