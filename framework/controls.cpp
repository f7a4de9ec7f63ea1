// Statics, edits, buttons, drop-down lists and list views over their shared state.
#include "framework/controls.h"

#include "framework/internal.h"
#include "framework/win_names.h"

using orv::ui::ChangeState;
using orv::ui::WindowState;

namespace {

// Reads a window's state under its lock; def when the window is gone.
template <typename T, typename F>
T Read(const std::shared_ptr<WindowState>& s, T def, F f) {
  // T is deduced from def alone, so callers that want a DWORD, COLORREF or CString pass a default
  // of that type. The destroyed flag is tested under the lock, just before f runs.
  if (!s) return def;
  std::lock_guard<std::mutex> lock(s->mu);
  if (s->destroyed) return def;
  return f(*s);
}

}  // namespace

// ---- CStatic ----

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  // The state keeps the image's resource id, not its handle, with 0 for no image. The old id is
  // copied out before it is overwritten. Setting the id already held, say 7 over 7, counts as no
  // change, yet the caller still gets the handle for 7.
  UINT previous = 0;
  UINT id = ImageResourceId(bitmap);
  ChangeState(Live(), [&](WindowState& s) {
    previous = static_cast<UINT>(s.image);
    s.image = static_cast<int>(id);
    return previous != id;
  });
  return previous ? ImageHandle(previous) : nullptr;
}

HBITMAP CStatic::GetBitmap() const {
  int id = Read(state_, 0, [](WindowState& s) { return s.image; });
  return id ? ImageHandle(static_cast<UINT>(id)) : nullptr;
}

// Icons and bitmaps share one image slot, so setting an icon replaces a bitmap and the reverse.
HICON CStatic::SetIcon(HICON icon) {
  return SetBitmap(icon);
}

HICON CStatic::GetIcon() const {
  return GetBitmap();
}

LRESULT CStatic::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The two image messages end in the same methods as direct calls. The image kind in wparam is
  // not looked at, since one slot serves both kinds; other messages go on to CWnd.
  if (message == STM_SETIMAGE) {
    (void)wparam;
    return reinterpret_cast<LRESULT>(SetBitmap(reinterpret_cast<HBITMAP>(lparam)));
  }
  if (message == STM_GETIMAGE) return reinterpret_cast<LRESULT>(GetBitmap());
  return CWnd::WindowProc(message, wparam, lparam);
}

// ---- CEdit ----

void CEdit::SetReadOnly(BOOL read_only) {
  ChangeState(Live(), [&](WindowState& s) {
    // Compared as bool, because any nonzero BOOL means true: passing 2 after TRUE is no change.
    if (s.style.readonly == (read_only != FALSE)) return false;
    s.style.readonly = read_only != FALSE;
    return true;
  });
}

BOOL CEdit::IsReadOnly() const {
  return Read(state_, FALSE, [](WindowState& s) { return s.style.readonly ? TRUE : FALSE; });
}

void CEdit::SetSel(int start, int end, BOOL no_scroll) {
  (void)start, (void)end, (void)no_scroll;
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL can_undo) {
  (void)can_undo;
  std::wstring t = text ? text : L"";
  ChangeState(Live(), [&](WindowState& s) {
    s.text += t;
    return !t.empty();
  });
}

// ---- CButton ----

int CButton::GetCheck() const {
  return Read(state_, 0, [](WindowState& s) { return s.check; });
}

void CButton::SetCheck(int check) {
  ChangeState(Live(), [&](WindowState& s) {
    if (s.check == check) return false;
    s.check = check;
    return true;
  });
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  UINT previous = 0;
  // Unlike CStatic::SetBitmap, this reports a change even when the id stays the same.
  ChangeState(Live(), [&](WindowState& s) {
    previous = static_cast<UINT>(s.image);
    s.image = static_cast<int>(ImageResourceId(bitmap));
    return true;
  });
  return previous ? ImageHandle(previous) : nullptr;
}

// ---- CComboBox ----

int CComboBox::AddString(LPCTSTR text) {
  int index = CB_ERR;
  ChangeState(Live(), [&](WindowState& s) {
    s.items.push_back(text ? text : L"");
    index = static_cast<int>(s.items.size()) - 1;
    return true;
  });
  return index;
}

int CComboBox::InsertString(int index, LPCTSTR text) {
  int result = CB_ERR;
  ChangeState(Live(), [&](WindowState& s) {
    int n = static_cast<int>(s.items.size());
    // -1 appends, and an index equal to the count is the place after the last item. Anything else
    // outside the list inserts nothing and returns CB_ERR.
    if (index < -1 || index > n) return false;
    int at = index == -1 ? n : index;
    s.items.insert(s.items.begin() + at, text ? text : L"");
    // Items from at onwards move up by one, so the selection follows its item: with cur_sel 2,
    // inserting at 1 makes it 3 and inserting at 3 leaves it. No selection, -1, is below every at
    // and stays.
    if (s.cur_sel >= at) ++s.cur_sel;
    result = at;
    return true;
  });
  return result;
}

int CComboBox::DeleteString(int index) {
  int result = CB_ERR;
  ChangeState(Live(), [&](WindowState& s) {
    if (index < 0 || index >= static_cast<int>(s.items.size())) return false;
    s.items.erase(s.items.begin() + index);
    // Deleting the selected item leaves no selection. Deleting an earlier one shifts the index so
    // that it still names the same item: cur_sel 3 becomes 2 after index 1 is erased.
    if (s.cur_sel == index)
      s.cur_sel = -1;
    else if (s.cur_sel > index)
      --s.cur_sel;
    // Counted after the erase, so removing the only item returns 0, which is not a failure.
    result = static_cast<int>(s.items.size());
    return true;
  });
  return result;
}

void CComboBox::ResetContent() {
  ChangeState(Live(), [](WindowState& s) {
    s.items.clear();
    s.cur_sel = -1;
    return true;
  });
}

int CComboBox::GetCount() const {
  return Read(state_, CB_ERR, [](WindowState& s) { return static_cast<int>(s.items.size()); });
}

int CComboBox::GetCurSel() const {
  return Read(state_, CB_ERR, [](WindowState& s) { return s.cur_sel; });
}

int CComboBox::SetCurSel(int index) {
  int result = CB_ERR;
  ChangeState(Live(), [&](WindowState& s) {
    // An index out of range clears the selection instead of keeping the old one: with 3 items,
    // index 5 stores -1 and returns CB_ERR. SetCurSel(-1) takes the same path, so CB_ERR is also
    // the answer to a deliberate clear.
    bool valid = index >= 0 && index < static_cast<int>(s.items.size());
    int now = valid ? index : -1;
    result = valid ? index : CB_ERR;
    if (s.cur_sel == now) return false;
    s.cur_sel = now;
    return true;
  });
  return result;
}

int CComboBox::GetLBText(int index, CString& text) const {
  // Emptied first, so a failed call leaves no stale text behind.
  text.Empty();
  return Read(state_, CB_ERR, [&](WindowState& s) {
    if (index < 0 || index >= static_cast<int>(s.items.size())) return CB_ERR;
    text = s.items[index];
    return text.GetLength();
  });
}

// The error code is dropped here: a bad index and an empty item both give an empty string.
CString CComboBox::GetLBText(int index) const {
  CString t;
  GetLBText(index, t);
  return t;
}

int CComboBox::GetLBTextLen(int index) const {
  CString t;
  return GetLBText(index, t);
}

int CComboBox::FindStringExact(int start_after, LPCTSTR text) const {
  std::wstring t = text ? text : L"";
  return Read(state_, CB_ERR, [&](WindowState& s) {
    int n = static_cast<int>(s.items.size());
    // The search begins after start_after and wraps, so start_after itself is tried last: with 3
    // items and start_after 1 the order is 2, 0, 1, while -1 begins at 0. An empty list skips the
    // loop, which also keeps the remainder from dividing by zero.
    for (int k = 1; k <= n; ++k) {
      int i = (start_after + k) % n;
      // A C++ remainder takes the sign of the dividend: start_after -3 with 3 items first gives
      // -2, which becomes 1 here.
      if (i < 0) i += n;
      if (orv::AsciiLower(s.items[i]) == orv::AsciiLower(t)) return i;
    }
    return CB_ERR;
  });
}

// ---- CListCtrl ----

namespace {
orv::ui::ListData& List(WindowState& s) {
  if (!s.list) s.list = std::make_unique<orv::ui::ListData>();
  return *s.list;
}
}  // namespace

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int sub_item) {
  (void)sub_item;
  int result = -1;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    int n = static_cast<int>(l.columns.size());
    // A position out of range appends instead of failing: with 3 columns, both -1 and 9 give 3.
    int at = column < 0 || column > n ? n : column;
    l.columns.insert(l.columns.begin() + at,
                     orv::ui::ListColumn{heading ? heading : L"", format, width < 0 ? 0 : width});
    // Each row gains a cell with the column, so a row never has fewer cells than there are
    // columns. The erase in DeleteColumn relies on this.
    for (auto& row : l.rows) row.insert(row.begin() + at, std::wstring());
    result = at;
    return true;
  });
  return result;
}

BOOL CListCtrl::DeleteColumn(int column) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    if (column < 0 || column >= static_cast<int>(l.columns.size())) return false;
    l.columns.erase(l.columns.begin() + column);
    for (auto& row : l.rows) row.erase(row.begin() + column);
    ok = TRUE;
    return true;
  });
  return ok;
}

int CListCtrl::GetColumnCount() const {
  return Read(state_, 0,
              [](WindowState& s) { return s.list ? static_cast<int>(s.list->columns.size()) : 0; });
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    if (column < 0 || column >= static_cast<int>(l.columns.size())) return false;
    l.columns[column].width = width;
    ok = TRUE;
    return true;
  });
  return ok;
}

int CListCtrl::GetColumnWidth(int column) const {
  return Read(state_, 0, [&](WindowState& s) {
    if (!s.list || column < 0 || column >= static_cast<int>(s.list->columns.size())) return 0;
    return s.list->columns[column].width;
  });
}

int CListCtrl::InsertItem(int item, LPCTSTR text) {
  int result = -1;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    int n = static_cast<int>(l.rows.size());
    int at = item < 0 || item > n ? n : item;
    // At least one cell even without columns, so that row[0] exists for the text.
    std::vector<std::wstring> row(l.columns.empty() ? 1 : l.columns.size());
    row[0] = text ? text : L"";
    l.rows.insert(l.rows.begin() + at, std::move(row));
    // The selection follows its row: selected 0 becomes 1 after an insertion at 0, while -1 stays.
    if (l.selected >= at) ++l.selected;
    result = at;
    return true;
  });
  return result;
}

BOOL CListCtrl::SetItemText(int item, int sub_item, LPCTSTR text) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    if (item < 0 || item >= static_cast<int>(l.rows.size()) || sub_item < 0) return false;
    auto& row = l.rows[item];
    // The same minimum of one cell as in InsertItem: without columns, sub_item 0 is accepted and 1
    // is refused.
    size_t width = std::max<size_t>(l.columns.size(), 1);
    if (static_cast<size_t>(sub_item) >= width) return false;
    if (row.size() < width) row.resize(width);
    row[sub_item] = text ? text : L"";
    ok = TRUE;
    return true;
  });
  return ok;
}

CString CListCtrl::GetItemText(int item, int sub_item) const {
  return Read(state_, CString(), [&](WindowState& s) {
    if (!s.list || item < 0 || item >= static_cast<int>(s.list->rows.size()) || sub_item < 0) {
      return CString();
    }
    const auto& row = s.list->rows[item];
    return static_cast<size_t>(sub_item) < row.size() ? CString(row[sub_item]) : CString();
  });
}

BOOL CListCtrl::DeleteItem(int item) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    if (item < 0 || item >= static_cast<int>(l.rows.size())) return false;
    l.rows.erase(l.rows.begin() + item);
    // Same rule as for the drop-down list: the selection is lost with its own row and shifts down
    // when an earlier row goes.
    if (l.selected == item)
      l.selected = -1;
    else if (l.selected > item)
      --l.selected;
    ok = TRUE;
    return true;
  });
  return ok;
}

BOOL CListCtrl::DeleteAllItems() {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    orv::ui::ListData& l = List(s);
    // Only the rows and the selection go; columns, colours and style stay as set.
    l.rows.clear();
    l.selected = -1;
    ok = TRUE;
    return true;
  });
  return ok;
}

int CListCtrl::GetItemCount() const {
  return Read(state_, 0,
              [](WindowState& s) { return s.list ? static_cast<int>(s.list->rows.size()) : 0; });
}

DWORD CListCtrl::SetExtendedStyle(DWORD ex_style) {
  DWORD previous = 0;
  ChangeState(Live(), [&](WindowState& s) {
    previous = List(s).ex_style;
    // Replaces the whole style word. To add one flag, combine it with the result of
    // GetExtendedStyle first.
    List(s).ex_style = ex_style;
    return true;
  });
  return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
  return Read(state_, DWORD(0), [](WindowState& s) { return s.list ? s.list->ex_style : 0u; });
}

BOOL CListCtrl::SetBkColor(COLORREF color) {
  ChangeState(Live(), [&](WindowState& s) {
    List(s).back = color;
    return true;
  });
  // The result tells whether the control is live after the call, not whether the colour differs
  // from the old one.
  return Live() ? TRUE : FALSE;
}

BOOL CListCtrl::SetTextBkColor(COLORREF color) {
  ChangeState(Live(), [&](WindowState& s) {
    List(s).text_back = color;
    return true;
  });
  return Live() ? TRUE : FALSE;
}

BOOL CListCtrl::SetTextColor(COLORREF color) {
  ChangeState(Live(), [&](WindowState& s) {
    List(s).text_color = color;
    return true;
  });
  return Live() ? TRUE : FALSE;
}

COLORREF CListCtrl::GetBkColor() const {
  return Read(state_, COLORREF(0), [](WindowState& s) { return s.list ? s.list->back : 0u; });
}

COLORREF CListCtrl::GetTextBkColor() const {
  return Read(state_, COLORREF(0), [](WindowState& s) { return s.list ? s.list->text_back : 0u; });
}

COLORREF CListCtrl::GetTextColor() const {
  return Read(state_, COLORREF(0), [](WindowState& s) { return s.list ? s.list->text_color : 0u; });
}

int CListCtrl::GetSelectionMark() const {
  return Read(state_, -1, [](WindowState& s) { return s.list ? s.list->selected : -1; });
}

int CListCtrl::SetSelectionMark(int item) {
  int previous = -1;
  ChangeState(Live(), [&](WindowState& s) {
    previous = List(s).selected;
    // This is the field that InsertItem and DeleteItem shift, so the mark stays with its row as
    // others come and go.
    List(s).selected = item;
    return previous != item;
  });
  return previous;
}
