#include "calibration/util.h"

#include <cmath>

#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/run_log.h"
#include "engine/galvofit.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

// The process's engine table; a failed load writes log_format with the error number and is
// tried again at the next call.
const orv::EngineEntries* Engine(const wchar_t* log_format) {
  int error = 0;
  const orv::EngineEntries* engine = orv::ProcessEngine(&error);
  if (engine == nullptr) RunLog::Instance().Write(3, log_format, error);
  return engine;
}

float ClampGalvo(float v) {
  if (std::isnan(v)) return 32768.0f;
  if (v < 0.0f) return 0.0f;
  if (v > 65535.0f) return 65535.0f;
  return v;
}

// What the engine leaves in a record for a file without a usable correction: its text for "no
// correction" as the record's active correction and no prepared table, so that CalibPoint maps
// the card uncorrected.
void MakeUncorrected(GalvoCalRecord& rec) {
  rec.EngineText = L"GF1 linear";
  rec.EngineInt = 0;
  for (int32_t& v : rec.EngineInts) v = 0;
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
  const orv::EngineEntries* engine = Engine(L"CUtil::InitCalPara = %d");
  if (engine == nullptr || engine->InitCalib == nullptr) return false;
  const std::wstring path = card.strCorFile.str();
  // A damaged file (its stack in use lost points) would be fitted from what is left and mark
  // worse than no correction: refused, with the reason in the log.
  // The card then marks uncorrected, as after the engine's own refusal of a file, never through
  // the correction prepared before from another file.
  const orv::CorVerdict verdict = orv::JudgeCorFile(path);
  if (!verdict.Usable()) {
    RunLog::Instance().Write(3, L"CUtil::InitCalPara: %s: %s", path.c_str(),
                             orv::FromUtf8(verdict.English()).c_str());
    MakeUncorrected(rec);
    return false;
  }
  return engine->InitCalib(path, &rec);
}

namespace {

bool CalibPointWith(CalibPointFn fn, tagLmcPar& card, tagPOINTF in, tagPOINTF& out) {
  GalvoCalRecord& rec = card.CalPar;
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

CalibPointFn CalibPointEntry() {
  const orv::EngineEntries* engine = Engine(L"CUtil::CalibPoint = %d");
  return engine != nullptr ? engine->CalibPoint : nullptr;
}

}  // namespace

bool CUtil::CalibPoint(tagLmcPar& card, tagPOINTF in, tagPOINTF& out) {
  return CalibPointWith(CalibPointEntry(), card, in, out);
}

void orv::CalibPointsClamped(tagLmcPar& card, const tagPOINTF* in, tagPOINTF* out, size_t count) {
  const CalibPointFn fn = CalibPointEntry();
  for (size_t i = 0; i < count; ++i) {
    CalibPointWith(fn, card, in[i], out[i]);
    out[i].x = ClampGalvo(out[i].x);
    out[i].y = ClampGalvo(out[i].y);
  }
}

bool orv::CalibPointClamped(tagLmcPar& card, tagPOINTF in, tagPOINTF& out) {
  CalibPointsClamped(card, &in, &out, 1);
  return true;
}

void orv::ResetCUtilForTesting() {
  orv::ResetProcessEngineForTesting();
}
