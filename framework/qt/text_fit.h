// Whether a control's text fits the room the Qt front end gives it: a label's text wrapped
// within its rectangle, a button's or check box's text within its label area, a group box's
// title within its frame, the headers of a grid or list view within their columns. Measured with
// the widget's own font, so it says what the operator sees; hidden controls are measured too, as
// they are shown later with the same text. GUI thread only.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <string>

#include "framework/window_state.h"

namespace orv::ui {

// The width of a text's ink in pixels: its advance less the blank bearings at both ends.
int InkWidth(const QFontMetrics& fm, const QString& text);
// The ink width of the widest piece of text that word wrapping cannot break: a run of characters
// between spaces, where each CJK character is a piece of its own.
int WidestUnbreakable(const QFontMetrics& fm, const QString& text);

// Empty when the text of window s, drawn by widget w, fits; else what does not fit, for example
// "control 18037 \"Import Measured Values\" needs 131 px, has 117 px".
std::string TextMisfit(WindowState& s, QWidget& w);

}  // namespace orv::ui
