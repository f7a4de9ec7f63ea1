#include "framework/qt/text_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <algorithm>
#include <mutex>
#include <vector>

namespace orv::ui {
namespace {

std::string Misfit(int id, const QString& text, int needs, int has, const char* what = "px") {
  return "control " + std::to_string(id) + " \"" + text.toStdString() + "\" needs " +
         std::to_string(needs) + " " + what + ", has " + std::to_string(has) + " " + what;
}

// The room a push button, check box or radio button leaves for its text, from the style.
int LabelRoom(QWidget& w, WindowKind kind) {
  QStyleOptionButton option;
  option.initFrom(&w);
  if (kind == WindowKind::kButton) {
    const int frame = w.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &w);
    return w.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &w).width() - frame;
  }
  const QStyle::SubElement contents =
      kind == WindowKind::kCheckBox ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
  return w.style()->subElementRect(contents, &option, &w).width();
}

}  // namespace

// A glyph's empty side may touch the edge; negative bearings (ink past the advance) add to it.
int InkWidth(const QFontMetrics& fm, const QString& text) {
  if (text.isEmpty()) return 0;
  return fm.horizontalAdvance(text) - fm.leftBearing(text.front()) - fm.rightBearing(text.back());
}

int WidestUnbreakable(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  QString piece;
  auto end_piece = [&] {
    widest = std::max(widest, InkWidth(fm, piece));
    piece.clear();
  };
  for (QChar c : text) {
    if (c.isSpace()) {
      end_piece();
    } else if (c.unicode() >= 0x2E80) {
      end_piece();
      piece = c;
      end_piece();
    } else {
      piece += c;
    }
  }
  end_piece();
  return widest;
}

std::string TextMisfit(WindowState& s, QWidget& w) {
  std::wstring text;
  std::vector<std::wstring> headers;
  bool has_picture;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    text = s.text;
    has_picture = s.image != 0 || s.has_surface;
    if (s.grid && s.grid->fixed_rows > 0 && !s.grid->rows.empty()) {
      for (const GridCell& cell : s.grid->rows[0]) headers.push_back(cell.text);
    }
    if (s.list) {
      for (const ListColumn& c : s.list->columns) headers.push_back(c.heading);
    }
  }
  if (s.style.overhang) return "";  // never shown
  const QString q = QString::fromStdWString(text);
  const QFontMetrics fm = w.fontMetrics();
  const QRect room = w.rect();
  switch (s.kind) {
    case WindowKind::kStatic: {
      if (q.isEmpty() || has_picture) return "";
      // Drawn as ControlLabel draws it: word-wrapped from the top of the rectangle. The text fits
      // when no piece is wider than the rectangle and the last line's baseline lies inside it
      // (the font's descent below it is mostly empty).
      const int widest = WidestUnbreakable(fm, q);
      if (widest > room.width()) return Misfit(s.id, q, widest, room.width());
      const QRect drawn = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, q);
      const int lines =
          std::max(1, 1 + (drawn.height() - fm.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
      const int baseline = (lines - 1) * fm.lineSpacing() + fm.ascent();
      if (baseline > room.height()) return Misfit(s.id, q, baseline, room.height(), "px of height");
      return "";
    }
    case WindowKind::kButton:
    case WindowKind::kCheckBox:
    case WindowKind::kRadio: {
      if (q.isEmpty() || has_picture) return "";
      const int needs = InkWidth(fm, q);
      const int has = LabelRoom(w, s.kind);
      if (needs > has) return Misfit(s.id, q, needs, has);
      if (fm.ascent() > room.height())
        return Misfit(s.id, q, fm.ascent(), room.height(), "px of height");
      return "";
    }
    case WindowKind::kGroupBox: {
      if (q.isEmpty()) return "";
      // The title sits on the frame, inset from both of its ends.
      const int needs = InkWidth(fm, q) + 2 * fm.averageCharWidth();
      if (needs > room.width()) return Misfit(s.id, q, needs, room.width());
      return "";
    }
    case WindowKind::kGrid:
    case WindowKind::kListView: {
      auto* table = qobject_cast<QTableView*>(&w);
      if (table == nullptr) return "";
      const int margin =
          2 * (w.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &w) + 1);
      const QFontMetrics header_fm = s.kind == WindowKind::kListView
                                         ? table->horizontalHeader()->fontMetrics()
                                         : table->fontMetrics();
      for (size_t c = 0; c < headers.size(); ++c) {
        const QString h = QString::fromStdWString(headers[c]);
        if (h.isEmpty()) continue;
        const int needs = InkWidth(header_fm, h) + margin;
        const int has = table->columnWidth(static_cast<int>(c));
        if (needs > has) return Misfit(s.id, h, needs, has) + " (column " + std::to_string(c) + ")";
      }
      // All columns side by side within the view, so that none hides behind a scroll bar.
      int columns = 0;
      for (int c = 0; c < table->model()->columnCount(); ++c) columns += table->columnWidth(c);
      const int view = table->viewport()->width();
      if (columns > view) {
        return "control " + std::to_string(s.id) + ": the columns need " + std::to_string(columns) +
               " px, the view has " + std::to_string(view) + " px";
      }
      return "";
    }
    default:
      return "";
  }
}

}  // namespace orv::ui
