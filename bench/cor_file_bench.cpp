// Correction file speed on a full record (all seven stacks complete, 6,343 points): loading and
// reading it through a cached store, judging it, writing it through a cached store, and writing
// it into a new file through the direct mode. Targets: cached read and cached write under 20 ms
// each, the direct-mode write within 20 times the cached write. Every save is flushed to the disk
// before it replaces the file, so wall time includes the disk's flush; set TMPDIR to choose the
// disk.
#include <benchmark/benchmark.h>

#include <string>

#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/ini_file.h"
#include "calibration/testing/sample_record.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

// A folder under $TMPDIR (or /tmp) with the full record written once in the cached form.
struct Files {
  Files() {
    orv::Fs().WriteFileAtomic(cached, "[FileBegin]\r\n[FileEnd]\r\n");
    CIniFile store(cached, true);
    store.Load();
    orv::WriteCorFile(store, record);
  }
  static Files& Get() {
    static Files files;
    return files;
  }

  GalvoCalRecord record = orv_testing::FullRecord();
  orv::testing::TempFolder folder;
  std::wstring cached = folder.File(L"full.cor");
};

void BM_CachedRead(benchmark::State& state) {
  Files& f = Files::Get();
  for (auto _ : state) {
    CIniFile store(f.cached, true);
    store.SetReadOnly(true);
    store.Load();
    GalvoCalRecord record;
    orv::ReadCorFile(store, record);
    benchmark::DoNotOptimize(record.Stacks[5].Points.data());
  }
}
BENCHMARK(BM_CachedRead)->Unit(benchmark::kMillisecond);

// The verdict the card loader takes before each marking run: the checked read and the store's
// load of the whole file, then the stack in use checked point by point.
void BM_JudgeFullFile(benchmark::State& state) {
  Files& f = Files::Get();
  for (auto _ : state) {
    const orv::CorVerdict v = orv::JudgeCorFile(f.cached);
    if (!v.Usable()) state.SkipWithError(v.English().c_str());
    benchmark::DoNotOptimize(v.stack.found);
  }
}
BENCHMARK(BM_JudgeFullFile)->Unit(benchmark::kMillisecond);

void BM_CachedWrite(benchmark::State& state) {
  Files& f = Files::Get();
  const std::wstring path = f.folder.File(L"cached_write.cor");
  orv::Fs().CopyFileReplace(f.cached, path);
  CIniFile store(path, true);
  store.Load();
  for (auto _ : state) orv::WriteCorFile(store, f.record);
}
BENCHMARK(BM_CachedWrite)->Unit(benchmark::kMillisecond);

void BM_DirectWriteNewFile(benchmark::State& state) {
  Files& f = Files::Get();
  const std::wstring path = f.folder.File(L"direct_write.cor");
  for (auto _ : state) {
    state.PauseTiming();
    orv::Fs().DeleteFile(path);
    state.ResumeTiming();
    CIniFile store(path, true);
    orv::WriteCorFile(store, f.record);
  }
}
BENCHMARK(BM_DirectWriteNewFile)->Unit(benchmark::kMillisecond);

}  // namespace
