// Everything the dialog code includes: types, windows and controls, dialogs, data exchange,
// the grid control, message boxes and file dialogs.
#pragma once

#include "framework/controls.h"
#include "framework/data_exchange.h"
#include "framework/dialog.h"
#include "framework/grid_ctrl.h"
#include "framework/local_text.h"
#include "framework/operator_services.h"
#include "framework/resources.h"
#include "framework/win_constants.h"
#include "framework/win_types.h"
#include "framework/wnd.h"
