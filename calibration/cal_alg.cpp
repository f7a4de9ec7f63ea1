#include "calibration/cal_alg.h"

#include "calibration/engine_lib.h"
#include "calibration/fit_road.h"
#include "platform/debug_sink.h"

namespace {

// A reference of our own to the library h refers to (dlopen counts them).
orv::LibHandle TakeEngineReference(orv::LibHandle h) {
  return h != nullptr ? orv::LoadGalvoFit() : nullptr;
}

}  // namespace

CCalAlg::CCalAlg() {
  m_hEngine = orv::LoadGalvoFit();
  if (m_hEngine == nullptr) {
    DebugTrace("can not load galvofit.dll: error %d\n", orv::LastDynLibError());
  }
}

CCalAlg::CCalAlg(const CCalAlg& other)
    : m_CalPar(other.m_CalPar),
      m_hEngine(TakeEngineReference(other.m_hEngine)),
      m_strPath(other.m_strPath) {}

CCalAlg& CCalAlg::operator=(const CCalAlg& other) {
  if (this == &other) return *this;
  if (m_hEngine != nullptr) orv::FreeLibrary(m_hEngine);
  m_hEngine = nullptr;
  m_CalPar = other.m_CalPar;
  m_hEngine = TakeEngineReference(other.m_hEngine);
  m_strPath = other.m_strPath;
  return *this;
}

CCalAlg::~CCalAlg() {
  if (m_hEngine != nullptr) orv::FreeLibrary(m_hEngine);
}

bool CCalAlg::CalibPoint(tagPOINTF in, tagPOINTF& out) {
  // Looked up at every call: the address is not kept.
  const CalibPointFn fn = orv::EngineEntriesOf(m_hEngine).CalibPoint;
  if (fn == nullptr) return false;
  // out is the engine's to fill, also when it refuses (it then leaves its uncorrected answer
  // there); what it does not write keeps the caller's value. The entry takes doubles.
  double mapped[2] = {out.x, out.y};
  const bool ok = fn(&m_CalPar, in.x, in.y, mapped);
  out.x = static_cast<float>(mapped[0]);
  out.y = static_cast<float>(mapped[1]);
  return ok;
}

bool CCalAlg::saveCalData(CString path, CBaseMarkMgr* mgr) {
  if (mgr == nullptr) return false;
  orv::FitOptions options;
  options.report = false;
  return orv::FitAndWriteCorrection(*this, path, mgr, options).written;
}
