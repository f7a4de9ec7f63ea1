/*
 * Loads the correction engine and turns its exported names into typed function pointers. The
 * process-wide table is filled once under a mutex and then published through an atomic pointer, so
 * later calls take no lock. A failed load leaves that pointer null.
 */
#include "calibration/engine_lib.h"

#include <atomic>
#include <mutex>

#include "platform/paths.h"

namespace orv {

namespace {

std::mutex g_mutex;
LibHandle g_engine = nullptr;  // guarded by g_mutex
EngineEntries g_entries;       // written under g_mutex before g_table is published
std::atomic<const EngineEntries*> g_table{nullptr};

}  // namespace

std::wstring GalvoFitPath() {
  return ModuleFolder() + LibraryFileName(L"GalvoFit");
}

LibHandle LoadGalvoFit() {
  return LoadLibrary(GalvoFitPath());
}

EngineEntries EngineEntriesOf(LibHandle h) {
  EngineEntries e;
  if (h == nullptr) return e;
  e.getCalibCoefs = reinterpret_cast<GetCalibCoefsFn>(GetProcAddress(h, "getCalibCoefs"));
  e.InitCalib = reinterpret_cast<InitCalibFn>(GetProcAddress(h, "InitCalib"));
  e.CalibPoint = reinterpret_cast<CalibPointFn>(GetProcAddress(h, "CalibPoint"));
  e.GalvoFitReport = reinterpret_cast<GalvoFitReportFn>(GetProcAddress(h, "GalvoFitReport"));
  e.getCalibCoefsWith =
      reinterpret_cast<GetCalibCoefsWithFn>(GetProcAddress(h, "getCalibCoefsWith"));
  e.GalvoFitReportWith =
      reinterpret_cast<GalvoFitReportWithFn>(GetProcAddress(h, "GalvoFitReportWith"));
  e.GalvoFitAndReport =
      reinterpret_cast<GalvoFitAndReportFn>(GetProcAddress(h, "GalvoFitAndReport"));
  e.GalvoFitRecorded = reinterpret_cast<GalvoFitRecordedFn>(GetProcAddress(h, "GalvoFitRecorded"));
  return e;
}

const EngineEntries* ProcessEngine(int* error) {
  const EngineEntries* table = g_table.load(std::memory_order_acquire);
  if (table != nullptr) return table;
  std::lock_guard<std::mutex> lock(g_mutex);
  // Another thread may have loaded the engine while this one waited for the lock; without this
  // second look the entries would be rewritten while in use.
  table = g_table.load(std::memory_order_relaxed);
  if (table != nullptr) return table;
  g_engine = LoadGalvoFit();
  if (g_engine == nullptr) {
    if (error != nullptr) *error = LastDynLibError();
    return nullptr;
  }
  g_entries = EngineEntriesOf(g_engine);
  // Published last: the release pairs with the acquire load above, so a thread that sees the
  // pointer also sees the filled entries.
  g_table.store(&g_entries, std::memory_order_release);
  return &g_entries;
}

void ResetProcessEngineForTesting() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Pointer and entries are cleared before the unload, so neither still leads into the library.
  g_table.store(nullptr);
  g_entries = EngineEntries();
  if (g_engine != nullptr) FreeLibrary(g_engine);
  g_engine = nullptr;
}

}  // namespace orv
