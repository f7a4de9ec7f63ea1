// The text-fit check, the same rules on every front end that draws windows: a label's
// word-wrapped text (no piece wider than its rectangle, the last line's baseline inside it), a
// button's or check box's text within the room its style leaves, a group box's title within its
// frame, the headings of grids and list views within their columns and all columns within the
// view. The front end measures (TextRoom), in the control's own font; these functions judge.
// Hidden controls are measured too, as they are shown later with the same text.
#pragma once

#include <string>

#include "framework/framework_api.h"
#include "framework/window_state.h"

namespace orv::ui {

// What a front end measures of one control as it draws it (pixels).
class TextRoom {
 public:
  virtual ~TextRoom() = default;
  virtual int InkWidth(const std::wstring& text) = 0;  // advance less the blank bearings
  virtual int WrappedHeight(const std::wstring& text, int width) = 0;  // word-wrapped in width
  virtual int Ascent() = 0;
  virtual int Height() = 0;
  virtual int LineSpacing() = 0;
  virtual int AverageWidth() = 0;
  virtual int Width() = 0;       // the control's rectangle
  virtual int RoomHeight() = 0;
  virtual int LabelRoom() = 0;   // a button's, check box's or radio button's room for its text
  // Grids and list views.
  virtual int HeadingInkWidth(const std::wstring& text) = 0;  // in the headings' font
  virtual int HeadingMargin() = 0;
  virtual int ColumnCount() = 0;
  virtual int ColumnWidth(int column) = 0;
  virtual int ViewWidth() = 0;
};

// The ink width of the widest piece of text that word wrapping cannot break: a run of characters
// between spaces, where each CJK character is a piece of its own.
ORV_FRAMEWORK_API int WidestUnbreakable(TextRoom& room, const std::wstring& text);

// Empty when the text of window s fits the room measured; else what does not fit, for example
// "control 18037 \"Import Measured Values\" needs 131 px, has 117 px".
ORV_FRAMEWORK_API std::string TextMisfit(WindowState& s, TextRoom& room);

}  // namespace orv::ui
