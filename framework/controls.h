// The control kinds of the dialog templates as the dialog code sees them: statics (labels,
// frames, bitmaps, icons), edits, buttons and check boxes, drop-down lists and report-style list
// views. Each is a CWnd facade over the control's shared state; every method may be called from
// any thread (the state has its own lock). A member control is bound to the dialog's control of
// the same id by DDX_Control.
#pragma once

#include "framework/framework_api.h"
#include "framework/wnd.h"

#ifndef CB_ERR
constexpr int CB_ERR = -1;
#endif
#ifndef LB_ERR
constexpr int LB_ERR = -1;
#endif

class ORV_FRAMEWORK_API CStatic : public CWnd {
 public:
  HBITMAP SetBitmap(HBITMAP bitmap);  // returns the previous one
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
};

class ORV_FRAMEWORK_API CEdit : public CWnd {
 public:
  void SetReadOnly(BOOL read_only = TRUE);
  BOOL IsReadOnly() const;
  void SetSel(int start, int end, BOOL no_scroll = FALSE);
  void ReplaceSel(LPCTSTR text, BOOL can_undo = FALSE);
};

class ORV_FRAMEWORK_API CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int check);
  HBITMAP SetBitmap(HBITMAP bitmap);
};

// A drop-down list: items, a current selection (-1 for none) and the selected item as its text.
class ORV_FRAMEWORK_API CComboBox : public CWnd {
 public:
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(int index);  // remaining count, or CB_ERR
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // CB_ERR (and no selection) when index is out of range
  int GetLBText(int index, CString& text) const;
  CString GetLBText(int index) const;
  int GetLBTextLen(int index) const;
  int FindStringExact(int start_after, LPCTSTR text) const;
};

// A list view in report style: columns with headings, rows of texts, colours and styles kept
// for drawing.
class ORV_FRAMEWORK_API CListCtrl : public CWnd {
 public:
  int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1,
                   int sub_item = -1);
  BOOL DeleteColumn(int column);
  int GetColumnCount() const;
  BOOL SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  int InsertItem(int item, LPCTSTR text);  // index of the new row, -1 on failure
  BOOL SetItemText(int item, int sub_item, LPCTSTR text);
  CString GetItemText(int item, int sub_item) const;
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  DWORD SetExtendedStyle(DWORD ex_style);  // returns the previous one
  DWORD GetExtendedStyle() const;
  BOOL SetBkColor(COLORREF color);
  BOOL SetTextBkColor(COLORREF color);
  BOOL SetTextColor(COLORREF color);
  COLORREF GetBkColor() const;
  COLORREF GetTextBkColor() const;
  COLORREF GetTextColor() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int item);
};
