// Framework internals shared by its source files; not for dialog code. What a front end may use
// is front_end_spi.h, included here.
#pragma once

#include "framework/framework_api.h"
#include "framework/front_end_spi.h"
#include "framework/window_state.h"

namespace orv::ui {

// Thrown by CDataExchange::Fail and caught by UpdateData; never leaves the framework.
struct DataExchangeFailed {};

// Marks a window and everything inside it destroyed: WM_DESTROY to each (window's thread), its
// timers and messages dropped, the front end told.
ORV_FRAMEWORK_API void DestroyWindowTree(WindowState* w);

}  // namespace orv::ui
