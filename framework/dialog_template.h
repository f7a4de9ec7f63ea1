// Dialog templates: the text form of a dialog's layout (resources/dialogs/<id>.dlg) and its
// parsed record. One UTF-8 file per dialog:
//
//   # comment lines and blank lines are ignored
//   DIALOG <id> "<caption>" <width> <height>            (dialog units)
//   FONT <points> "<face>"
//   STYLE <words...>          any of: modal caption sysmenu child border resizable sysmodal
//   CONTROL <kind> <id> "<text>" <x> <y> <w> <h> [flags...]
//
// Kinds: static edit button defbutton checkbox radio groupbox combo listview grid picture icon
// bitmap. Flags: hidden disabled readonly right center blackframe sunken notify multiline number
// auto tabstop singlesel overhang items="a|b|c" class="MFCGridCtrl" image=<resource id>. Strings
// take \" and \\. "overhang" marks a control that reaches past the dialog's edge on purpose.
// The order of the CONTROL lines is the tab order. Plain values; parsing is thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/framework_api.h"

namespace orv::ui {

enum class ControlKind {
  kStatic,
  kEdit,
  kButton,
  kDefButton,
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

// The template keyword of a kind ("static", "defbutton", ...).
ORV_FRAMEWORK_API const char* ControlKindName(ControlKind kind);

struct ORV_FRAMEWORK_API ControlTemplate {
  ControlKind kind = ControlKind::kStatic;
  int id = -1;
  std::wstring text;
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
  bool hidden = false;
  bool disabled = false;
  bool readonly = false;
  bool right = false;
  bool center = false;
  bool blackframe = false;
  bool sunken = false;
  bool notify = false;
  bool multiline = false;
  bool number = false;
  bool automatic = false;           // "auto"
  bool tabstop = false;             // as written; see TakesTabStop()
  bool singlesel = false;           // list view with at most one selected row
  bool overhang = false;            // reaches past the dialog's edge on purpose (clipped)
  std::vector<std::wstring> items;  // combo items in order
  std::wstring class_name;          // "MFCGridCtrl" for the grid
  int image = 0;                    // bitmap or icon resource id, 0 for none
  int line = 0;                     // line in the template text, for messages

  // Edits, buttons, check boxes, combos, list views and grids stop the tab key even when the
  // template does not say "tabstop", as the resource compiler's defaults do.
  bool TakesTabStop() const;
};

struct ORV_FRAMEWORK_API DialogTemplate {
  int id = 0;
  std::wstring caption;
  int width = 0, height = 0;  // dialog units
  int font_points = 8;
  std::wstring font_face = L"MS Shell Dlg";
  bool modal = false;
  bool caption_bar = false;  // "caption"
  bool sysmenu = false;
  bool child = false;
  bool border = false;
  bool resizable = false;
  bool sysmodal = false;  // kept above every other window while shown
  std::vector<ControlTemplate> controls;

  // First control with this id, or nullptr.
  const ControlTemplate* Find(int control_id) const;
};

// Parses a template. On a malformed line returns nothing and, when error is given, sets it to
// "line N: what is wrong". A template without a DIALOG line is malformed.
ORV_FRAMEWORK_API std::optional<DialogTemplate> LoadDialogTemplate(const std::string& utf8_text,
                                                                   std::string* error = nullptr);

}  // namespace orv::ui
