#include "calibration/util.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/run_log.h"
#include "engine/galvofit.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

// Filled on first use under g_mutex; the addresses are then only read, without the lock.
std::mutex g_mutex;
orv::LibHandle g_engine = nullptr;  // guarded by g_mutex
std::atomic<InitCalibFn> g_initCalib{nullptr};
std::atomic<CalibPointFn> g_calibPoint{nullptr};

// The engine's entry name, cached in slot; nullptr when the engine or the entry is missing, in
// which case the next call tries again. A failed load writes log_format with the error number.
template <typename Fn>
Fn LookUp(std::atomic<Fn>& slot, const char* name, const wchar_t* log_format) {
  Fn fn = slot.load(std::memory_order_acquire);
  if (fn != nullptr) return fn;
  std::lock_guard<std::mutex> lock(g_mutex);
  fn = slot.load(std::memory_order_relaxed);
  if (fn != nullptr) return fn;
  if (g_engine == nullptr) {
    g_engine = orv::LoadGalvoFit();
    if (g_engine == nullptr) {
      RunLog::Instance().Write(3, log_format, orv::LastDynLibError());
      return nullptr;
    }
  }
  fn = reinterpret_cast<Fn>(orv::GetProcAddress(g_engine, name));
  if (fn != nullptr) slot.store(fn, std::memory_order_release);
  return fn;
}

float ClampGalvo(float v) {
  if (std::isnan(v)) return 32768.0f;
  if (v < 0.0f) return 0.0f;
  if (v > 65535.0f) return 65535.0f;
  return v;
}

}  // namespace

bool CUtil::InitCalPara(tagLmcPar& card) {
  GalvoCalRecord& rec = card.CalPar;
  if (card.nUseCorFile == 0) {
    if (rec.caltype == 1 && rec.bRestoreAdjust) {
      for (int i = 0; i < 8; ++i) rec.Adjust[i] = rec.AdjustSaved[i];
    }
    return true;
  }
  if (!orv::Fs().FileExists(card.strCorFile.str())) return true;
  rec.caltype = 2;
  InitCalibFn init = LookUp(g_initCalib, "InitCalib", L"CUtil::InitCalPara = %d");
  if (init == nullptr) return false;
  const std::wstring path = card.strCorFile.str();
  // A damaged file (its stack in use lost points) would be fitted from what is left and mark
  // worse than no correction: refused, with the reason in the log.
  const CorVerdict verdict = JudgeCorFile(path);
  if (!verdict.Usable()) {
    RunLog::Instance().Write(3, L"CUtil::InitCalPara: %s: %s", path.c_str(),
                             orv::FromUtf8(verdict.why).c_str());
    return false;
  }
  return init(path, &rec);
}

bool CUtil::CalibPoint(tagLmcPar& card, tagPOINTF in, tagPOINTF& out) {
  GalvoCalRecord& rec = card.CalPar;
  CalibPointFn fn = LookUp(g_calibPoint, "CalibPoint", L"CUtil::CalibPoint = %d");
  if (fn == nullptr) {
    out.x = static_cast<float>(in.x * 65535.0 / rec.WorkSize + 32768.0);
    out.y = static_cast<float>(in.y * 65535.0 / rec.WorkSize + 32768.0);
    return false;
  }
  double mapped[2] = {0.0, 0.0};
  const bool ok = fn(&rec, in.x, in.y, mapped);
  out.x = static_cast<float>(mapped[0]);
  out.y = static_cast<float>(mapped[1]);
  return ok;
}

bool CalibPointClamped(tagLmcPar& card, tagPOINTF in, tagPOINTF& out) {
  CUtil::CalibPoint(card, in, out);
  out.x = ClampGalvo(out.x);
  out.y = ClampGalvo(out.y);
  return true;
}

void ResetCUtilForTesting() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_initCalib.store(nullptr);
  g_calibPoint.store(nullptr);
  if (g_engine != nullptr) orv::FreeLibrary(g_engine);
  g_engine = nullptr;
}
