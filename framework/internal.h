// Framework internals shared by its source files; not for dialog code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/framework_api.h"
#include "framework/window_state.h"

namespace orv::ui {

// Thrown by CDataExchange::Fail and caught by UpdateData; never leaves the framework.
struct DataExchangeFailed {};

// Private messages.
constexpr UINT kMsgSetFocus = 0x03F0;  // focus into the window, on its own thread
constexpr UINT kMsgClick = 0x03F1;     // an operator's click on the control, on its own thread
constexpr UINT kMsgEndEdit = 0x03F2;   // a grid's cell editor was closed by the front end: commit

// Set in a WM_KEYDOWN's lParam while Shift is held (Shift+Tab goes backwards).
constexpr LPARAM kKeyShift = 0x08000000;

// Message boxes shown so far on the calling thread (for the click rule of OperatorClickWithFocus).
ORV_FRAMEWORK_API uint64_t MessageBoxesShownOnThisThread();

// Changes a window's state under its lock; notifies the front end when change() returned true.
ORV_FRAMEWORK_API void ChangeState(WindowState* w, const std::function<bool(WindowState&)>& change);

// Marks a window and everything inside it destroyed: WM_DESTROY to each (window's thread), its
// timers and messages dropped, the front end told.
ORV_FRAMEWORK_API void DestroyWindowTree(WindowState* w);

// Dialog base units of the window's dialog (for pixel geometry).
struct BaseUnits;

// The pixel rectangle of a control rectangle in dialog units.
ORV_FRAMEWORK_API CRect DialogUnitsToPixels(int x, int y, int w, int h, int base_x, int base_y);

}  // namespace orv::ui
