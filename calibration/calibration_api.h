// Export macro of the calibration library (libOrvCalibration.so): the record, the keyed text
// store, the correction files, CCalAlg, the run log and CUtil. One copy of that code per process,
// shared by the module, the host's base library and the tool. Symbols are hidden by default;
// what carries this macro is the library's interface.
#pragma once

#define ORV_CALIBRATION_API __attribute__((visibility("default")))
