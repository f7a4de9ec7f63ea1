// Fuzz target: any bytes as a correction file, loaded into a store, judged, read into a record,
// written back and read again. Files live in memory so that a run touches no disk and stays fast.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/ini_file.h"
#include "fuzz/memory_fs.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "record/galvo_cal_record.h"

namespace {

using orv_fuzz::MemoryFs;

const wchar_t kPath[] = L"/nonexistent-orv-fuzz/input.cor";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFs* fs = [] {
    auto* memory = new MemoryFs;
    orv::SetFileSystem(memory);
    return memory;
  }();
  fs->Reset(kPath, std::string(reinterpret_cast<const char*>(data), size));
  orv::ProfileFlushCache();

  GalvoCalRecord record;
  {
    CIniFile store(kPath, true);
    store.Load();
    orv::JudgeCorStore(store);
    orv::ReadCorFile(store, record);
    orv::WriteCorFile(store, record);
  }
  CIniFile again(kPath, true);
  again.Load();
  GalvoCalRecord second(record);
  orv::ReadCorFile(again, second);
  return 0;
}
