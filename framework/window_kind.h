// What a window of a dialog is: the dialog itself or one of its control kinds. Plain C++ with no
// other names, so that the Win32 front end's native half, which must not see the framework's
// Windows-style types, speaks of the same kinds.
#pragma once

namespace orv::ui {

enum class WindowKind {
  kDialog,
  kStatic,
  kEdit,
  kButton,
  kCheckBox,
  kRadio,
  kGroupBox,
  kCombo,
  kListView,
  kGrid,
  kPicture,
  kIcon,
  kBitmap,
};

}  // namespace orv::ui
