/*
 * Measures text with Qt for the shared text-fit rules. TextMisfit wraps the widget, its font
 * metrics and its kind in a TextRoom adapter and passes that to the rules, which ask it for ink
 * widths, wrapped heights and the space the widget leaves. WidestUnbreakable uses the same adapter
 * without a widget, so only the font measures mean anything there. Sizes are read from the widget
 * at each question, while the font metrics are a copy taken when the adapter is made.
 */
#include "framework/qt/text_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include "framework/text_room.h"

namespace orv::ui {
namespace {

// The room a push button, check box or radio button leaves for its text, from the style.
int LabelRoom(QWidget& w, WindowKind kind) {
  // initFrom fills in the widget's rectangle, state and font metrics but no label, so the result
  // depends on size and style alone.
  QStyleOptionButton option;
  option.initFrom(&w);
  if (kind == WindowKind::kButton) {
    const int frame = w.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &w);
    return w.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &w).width() - frame;
  }
  // Every kind but a check box is measured as a radio button here, so a new kind needs a case of
  // its own.
  const QStyle::SubElement contents =
      kind == WindowKind::kCheckBox ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
  return w.style()->subElementRect(contents, &option, &w).width();
}

// The text-fit measures of a widget (w null: the font's alone).
class QtTextRoom : public TextRoom {
 public:
  QtTextRoom(const QFontMetrics& fm, QWidget* w, WindowKind kind) : fm_(fm), w_(w), kind_(kind) {}
  int InkWidth(const std::wstring& text) override {
    // Qualified because the member of the same name hides the free function.
    return orv::ui::InkWidth(fm_, QString::fromStdWString(text));
  }
  int WrappedHeight(const std::wstring& text, int width) override {
    // The rectangle's height is just a bound far above a control's size; the width alone decides
    // where lines break.
    return fm_.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                            QString::fromStdWString(text))
        .height();
  }
  int Ascent() override { return fm_.ascent(); }
  int Height() override { return fm_.height(); }
  int LineSpacing() override { return fm_.lineSpacing(); }
  int AverageWidth() override { return fm_.averageCharWidth(); }
  int Width() override { return w_ ? w_->rect().width() : 0; }
  int RoomHeight() override { return w_ ? w_->rect().height() : 0; }
  int LabelRoom() override { return w_ ? orv::ui::LabelRoom(*w_, kind_) : 0; }
  int HeadingInkWidth(const std::wstring& text) override {
    auto* table = qobject_cast<QTableView*>(w_);
    // The cast gives null for a null widget too, so one test covers both cases.
    if (!table) return 0;
    // A list view's headings are drawn by its header, a grid's are cells of its first row, so each
    // is measured in the font of its own drawer.
    const QFontMetrics fm = kind_ == WindowKind::kListView
                                ? table->horizontalHeader()->fontMetrics()
                                : table->fontMetrics();
    return orv::ui::InkWidth(fm, QString::fromStdWString(text));
  }
  int HeadingMargin() override {
    // Counts both sides of the cell: a style margin of 3 gives 2 * (3 + 1) = 8 px.
    return w_ ? 2 * (w_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w_) + 1) : 0;
  }
  int ColumnCount() override {
    auto* table = qobject_cast<QTableView*>(w_);
    return table ? table->model()->columnCount() : 0;
  }
  int ColumnWidth(int column) override {
    auto* table = qobject_cast<QTableView*>(w_);
    return table ? table->columnWidth(column) : 0;
  }
  int ViewWidth() override {
    auto* table = qobject_cast<QTableView*>(w_);
    return table ? table->viewport()->width() : 0;
  }

 private:
  QFontMetrics fm_;
  QWidget* w_;
  WindowKind kind_;
};

}  // namespace

// A glyph's empty side may touch the edge; negative bearings (ink past the advance) add to it.
int InkWidth(const QFontMetrics& fm, const QString& text) {
  // front() and back() below need at least one character.
  if (text.isEmpty()) return 0;
  // With an advance of 50 and bearings of 1 and 2 the ink is 47 px wide; a right bearing of -2
  // makes it 51.
  return fm.horizontalAdvance(text) - fm.leftBearing(text.front()) - fm.rightBearing(text.back());
}

int WidestUnbreakable(const QFontMetrics& fm, const QString& text) {
  // The kind is a filler: the search for the widest piece asks for InkWidth alone.
  QtTextRoom room(fm, nullptr, WindowKind::kStatic);
  return orv::ui::WidestUnbreakable(room, text.toStdWString());
}

std::string TextMisfit(WindowState& s, QWidget& w) {
  if (s.kind == WindowKind::kGrid || s.kind == WindowKind::kListView) {
    // A widget that is no table would report columns of width 0, and each heading with text would
    // then count as a misfit.
    if (qobject_cast<QTableView*>(&w) == nullptr) return "";
  }
  QtTextRoom room(w.fontMetrics(), &w, s.kind);
  return orv::ui::TextMisfit(s, room);
}

}  // namespace orv::ui
