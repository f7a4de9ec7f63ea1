// The correction file (*.cor): one calibration record as keyed text, section "CalCoefs" for the
// record's own values and "Cal<n>" for each stack with points. The writer puts a record into a
// store and saves it; the reader fills a record from a store and never fails. The caller owns
// both store and record; one thread at a time.
#pragma once

#include <string>

#include "calibration/calibration_api.h"
#include "calibration/ini_file.h"
#include "record/galvo_cal_record.h"

namespace orv {

// Writes record into store and saves the store. False when the record did not reach the file
// (a failed save or direct-mode write); the old file is then left whole.
ORV_CALIBRATION_API bool WriteCorFile(CIniFile& store, const GalvoCalRecord& record);
// Fills record from store: missing or malformed values take their defaults or leave the field as
// it was. Returns true.
ORV_CALIBRATION_API bool ReadCorFile(CIniFile& store, GalvoCalRecord& record);

// Section name of stack slot i: "Cal" and the slot's points per side.
ORV_CALIBRATION_API CString CorSectionOfSlot(int slot);
// A numbered key: prefix and index, as "%s%d" ("PNT12", "k3").
ORV_CALIBRATION_API CString CorKey(const wchar_t* prefix, int index);
// The same key into *key, for loops over many keys (one string for all of them).
ORV_CALIBRATION_API void CorKeyInto(const wchar_t* prefix, int index, std::wstring* key);

}  // namespace orv
