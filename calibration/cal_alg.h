// CCalAlg: a calibration record with its own hold on the correction engine (libGalvoFit.so).
// The host maps single field points through it and lets it fit and save a correction file.
// Every object holds one reference to the engine library from construction to destruction, so a
// copy stays usable after its source is gone. One object is used by one thread at a time.
#pragma once

#include "calibration/calibration_api.h"
#include "platform/cstring.h"
#include "platform/dynlib.h"
#include "record/galvo_cal_record.h"

class CBaseMarkMgr;

class ORV_CALIBRATION_API CCalAlg {
 public:
  // Loads the engine; without it the object still works, its engine operations report false.
  CCalAlg();
  CCalAlg(const CCalAlg& other);
  CCalAlg& operator=(const CCalAlg& other);
  ~CCalAlg();

  // Maps the field point in (mm) through the engine to galvo units. False without an engine or
  // without its "CalibPoint" entry, or when the record carries no usable correction; out is then
  // left as it was.
  bool CalibPoint(tagPOINTF in, tagPOINTF& out);

  // Fits the correction from the record's stacks and writes the record to the correction file at
  // path, through the store mgr->InstanceOfIni(path, 1, 0). False, with nothing written, when the
  // engine or its "getCalibCoefs" is missing or the fit fails; false when the file could not be
  // written.
  bool saveCalData(CString path, CBaseMarkMgr* mgr);

  // First, so that the object's address is the record's when handed to the engine.
  GalvoCalRecord m_CalPar;
  orv::LibHandle m_hEngine = nullptr;
  // Carried for the host; the module never reads it.
  CString m_strPath;
};
