// CUtil: loads a card's correction before marking and maps field points to galvo units through it.
// Its operations share one process-wide hold on the correction engine, taken on first use and kept
// until the process ends. Any thread may call them: the first use is serialised by a lock, later
// calls only read the cached entry addresses. A card record is used by one thread at a time.
#pragma once

#include "calibration/calibration_api.h"
#include "hostapi/mark_mgr.h"

class ORV_CALIBRATION_API CUtil {
 public:
  // Prepares the card's record for marking: from its correction file when the card uses one and
  // the file exists (false when the engine cannot be reached, the file is no usable correction
  // file by JudgeCorFile, with a level-3 log line, or the engine rejects it); otherwise
  // restores the saved adjustment of a caltype-1 record that asks for it. True when nothing was
  // to be done.
  static bool InitCalPara(tagLmcPar& card);

  // Maps the field point in (mm) to galvo units through the engine's "CalibPoint" and the card's
  // record. Without the engine: the linear mapping in * 65535 / WorkSize + 32768 and false.
  static bool CalibPoint(tagLmcPar& card, tagPOINTF in, tagPOINTF& out);
};

namespace orv {

// CUtil::CalibPoint with each coordinate clamped to 0..65535 (a coordinate that is not a number
// becomes the centre, 32768). Always true.
ORV_CALIBRATION_API bool CalibPointClamped(tagLmcPar& card, tagPOINTF in, tagPOINTF& out);
// CalibPointClamped of count points, the engine looked up once for all of them.
ORV_CALIBRATION_API void CalibPointsClamped(tagLmcPar& card, const tagPOINTF* in, tagPOINTF* out,
                                            size_t count);

// Drops the process-wide engine hold so that a test can start from a fresh process state. Only
// while no other thread uses CUtil.
ORV_CALIBRATION_API void ResetCUtilForTesting();

}  // namespace orv
