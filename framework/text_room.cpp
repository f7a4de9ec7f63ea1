/*
 * Decides whether a control's text fits its room, with rules that hold no drawing code: each pixel
 * measure comes from the TextRoom passed in. TextMisfit copies the text and headings under the
 * window's lock, then compares needs with room by the kind of control. It returns a message for
 * the first shortfall, or an empty string when there is none or the kind has no rule. Labels rely
 * on WidestUnbreakable, as wrapping cannot help a piece that is too wide by itself.
 */
#include "framework/text_room.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/text_codec.h"

namespace orv::ui {
namespace {

std::string Misfit(int id, const std::wstring& text, int needs, int has, const char* what = "px") {
  return "control " + std::to_string(id) + " \"" + ToUtf8(text) + "\" needs " +
         std::to_string(needs) + " " + what + ", has " + std::to_string(has) + " " + what;
}

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0xA0 || c == 0x3000;
}

}  // namespace

int WidestUnbreakable(TextRoom& room, const std::wstring& text) {
  int widest = 0;
  std::wstring piece;
  auto end_piece = [&] {
    if (!piece.empty()) widest = std::max(widest, room.InkWidth(piece));
    piece.clear();
  };
  for (wchar_t c : text) {
    // Tested before the range below, since the ideographic space 0x3000 would otherwise be
    // measured as a character.
    if (IsSpace(c)) {
      end_piece();
    } else if (c >= 0x2E80) {
      // Closes the run before it, so "No.检定" is measured as "No.", "检" and "定".
      end_piece();
      piece = c;
      end_piece();
    } else {
      piece += c;
    }
  }
  // The last run has no space after it to close it.
  end_piece();
  return widest;
}

std::string TextMisfit(WindowState& s, TextRoom& room) {
  std::wstring text;
  std::vector<std::wstring> headings;
  bool has_picture;
  {
    // Held just for copying, so the front end's measuring runs without the window's lock.
    std::lock_guard<std::mutex> lock(s.mu);
    text = s.text;
    has_picture = s.image != 0 || s.has_surface;
    // A grid has headings only when its first row is fixed.
    if (s.grid && s.grid->fixed_rows > 0 && !s.grid->rows.empty()) {
      for (const GridCell& cell : s.grid->rows[0]) headings.push_back(cell.text);
    }
    if (s.list) {
      for (const ListColumn& c : s.list->columns) headings.push_back(c.heading);
    }
  }
  if (s.style.overhang) return "";  // never shown
  switch (s.kind) {
    case WindowKind::kStatic: {
      if (text.empty() || has_picture) return "";
      // Word-wrapped from the top of the rectangle. The text fits when no piece is wider than
      // the rectangle and the last line's baseline lies inside it (the font's descent below it
      // is mostly empty).
      const int widest = WidestUnbreakable(room, text);
      if (widest > room.Width()) return Misfit(s.id, text, widest, room.Width());
      // Keeps the division below from dividing by zero.
      const int spacing = std::max(1, room.LineSpacing());
      const int drawn = room.WrappedHeight(text, room.Width());
      // Turns the drawn height back into a line count, rounded to the nearest line. With height
      // 16, spacing 18 and ascent 13, a drawn height of 34 gives 1 + (34 - 16 + 9) / 18 = 2 lines
      // and a baseline at 18 + 13 = 31, so a room of 32 is enough.
      const int lines = std::max(1, 1 + (drawn - room.Height() + spacing / 2) / spacing);
      const int baseline = (lines - 1) * spacing + room.Ascent();
      if (baseline > room.RoomHeight())
        return Misfit(s.id, text, baseline, room.RoomHeight(), "px of height");
      return "";
    }
    case WindowKind::kButton:
    case WindowKind::kCheckBox:
    case WindowKind::kRadio: {
      if (text.empty() || has_picture) return "";
      const int needs = room.InkWidth(text);
      const int has = room.LabelRoom();
      if (needs > has) return Misfit(s.id, text, needs, has);
      if (room.Ascent() > room.RoomHeight())
        return Misfit(s.id, text, room.Ascent(), room.RoomHeight(), "px of height");
      return "";
    }
    case WindowKind::kGroupBox: {
      if (text.empty()) return "";
      // The title sits on the frame, inset from both of its ends.
      const int needs = room.InkWidth(text) + 2 * room.AverageWidth();
      if (needs > room.Width()) return Misfit(s.id, text, needs, room.Width());
      return "";
    }
    case WindowKind::kGrid:
    case WindowKind::kListView: {
      for (size_t c = 0; c < headings.size(); ++c) {
        if (headings[c].empty()) continue;
        const int needs = room.HeadingInkWidth(headings[c]) + room.HeadingMargin();
        const int has = room.ColumnWidth(static_cast<int>(c));
        // Only the first heading that is too wide is named; the total below is checked once each
        // heading fits.
        if (needs > has)
          return Misfit(s.id, headings[c], needs, has) + " (column " + std::to_string(c) + ")";
      }
      // All columns side by side within the view, so that none hides behind a scroll bar.
      int columns = 0;
      for (int c = 0; c < room.ColumnCount(); ++c) columns += room.ColumnWidth(c);
      const int view = room.ViewWidth();
      // Columns of 100 and 80 px need 180, so a view of 170 is reported although each heading fits
      // its own column.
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
