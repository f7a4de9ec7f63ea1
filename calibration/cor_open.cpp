/*
 * Turns a correction file into a calibration record. The path is judged first, then the file is
 * loaded again through a read-only keyed store, the field size is settled, and the record is
 * filled and handed to the engine. Each step returns at its first failure with its own message and
 * fault code, and the caller's record is assigned only after the last one succeeds.
 */
#include "calibration/cor_open.h"

#include <cmath>

#include "calibration/cor_file.h"
#include "calibration/cor_verdict.h"
#include "calibration/engine_lib.h"
#include "calibration/ini_file.h"
#include "calibration/util.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace orv {

namespace {

CorOpenFault FaultOf(CorState state) {
  switch (state) {
    case CorState::kUsable: return CorOpenFault::kNone;
    case CorState::kUnreadable: return CorOpenFault::kUnreadable;
    case CorState::kNotCorFile: return CorOpenFault::kNotCorFile;
    case CorState::kDamaged: return CorOpenFault::kDamaged;
  }
  // Reached only by a value outside the four cases, which then still counts as a failure.
  return CorOpenFault::kDamaged;
}

}  // namespace

bool OpenCorFile(const std::wstring& path, const double* field_mm, GalvoCalRecord* rec,
                 std::string* error, CorOpenFault* fault) {
  *fault = CorOpenFault::kNone;
  const std::wstring full = orv::AbsolutePath(path);  // by its text: any bytes of a name
  const std::string name = orv::ToUtf8(path);
  const CorVerdict verdict = JudgeCorFile(full);
  if (!verdict.Usable()) {
    *error = name + ": " + verdict.English();
    *fault = FaultOf(verdict.state);
    return false;
  }
  tagLmcPar card;
  card.nUseCorFile = 1;
  card.strCorFile = full.c_str();
  {
    CIniFile store(full.c_str(), true);
    store.SetReadOnly(true);  // a cached store would otherwise rewrite the file when it goes
    // The verdict read the file through a store of its own, so this second read can still fail.
    if (store.Load() < 0) {
      *error = name + ": cannot be read";
      *fault = CorOpenFault::kUnreadable;
      return false;
    }
    // Only a null pointer selects the file's own size; a given 0.0 is refused below, not replaced.
    if (field_mm != nullptr) {
      card.CalPar.WorkSize = *field_mm;
    } else if (store.GetString(L"CalCoefs", L"WorkSize", L"").IsEmpty()) {
      *error = name + ": the file names no field size (no \"WorkSize\" in [CalCoefs]); give the "
                      "card's field size (OpenCorFileWithFieldSize)";
      *fault = CorOpenFault::kNoFieldSize;
      return false;
    } else {
      card.CalPar.WorkSize = store.GetFloat(L"CalCoefs", L"WorkSize", 0.0f);
    }
    // WorkSize must be set by now: without a ValSize key the reader derives it, so 160 gives
    // trunc(13.44) * 10 = 130.
    ReadCorFile(store, card.CalPar);
  }
  // The negated comparison also catches NaN, and isfinite catches infinity.
  if (!(card.CalPar.WorkSize > 0.0) || !std::isfinite(card.CalPar.WorkSize)) {
    *error = name + ": the field size must be a positive number of mm";
    *fault = CorOpenFault::kBadFieldSize;
    return false;
  }
  // Asked before InitCalPara so that an engine that fails to load is not reported as
  // kEngineRefused.
  if (orv::ProcessEngine() == nullptr) {
    *error = "the correction engine " + orv::ToUtf8(orv::GalvoFitPath()) + " cannot be loaded";
    *fault = CorOpenFault::kNoEngine;
    return false;
  }
  // As a card is prepared before marking: the engine's InitCalib on the file.
  if (!CUtil::InitCalPara(card)) {
    *error = name + ": the correction engine cannot use this file";
    *fault = CorOpenFault::kEngineRefused;
    return false;
  }
  *rec = card.CalPar;
  return true;
}

bool OpenCorFileWithItsFieldSize(const std::wstring& path, GalvoCalRecord* rec,
                                 std::string* error) {
  // OpenCorFile writes its fault unconditionally, so it needs a real target even though the code
  // is dropped here.
  CorOpenFault fault;
  return OpenCorFile(path, nullptr, rec, error, &fault);
}

bool OpenCorFileWithFieldSize(const std::wstring& path, double field_mm, GalvoCalRecord* rec,
                              std::string* error) {
  CorOpenFault fault;
  return OpenCorFile(path, &field_mm, rec, error, &fault);
}

}  // namespace orv
