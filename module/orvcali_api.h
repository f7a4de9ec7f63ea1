// Export macro of the module library (libOrvCali.so). The calibration code is compiled into that
// library; what carries ORVCALI_API is the module's exported interface, all else stays hidden.
#pragma once

#define ORVCALI_API __attribute__((visibility("default")))
