/*
 * Checks the grid control and the list, combo and picture controls through their public methods,
 * with no dialog open. A CGridCtrl brings its own state, while the other controls are attached to
 * a WindowState that the test makes and gives a kind. Each test then makes its calls in sequence
 * and reads the results back, the last one straight from the pixels of the state's surface. The
 * order counts: a row or column must exist before a text can be set in it.
 */
#include "framework/grid_ctrl.h"

#include <gtest/gtest.h>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/test_support.h"

namespace orv::ui {
namespace {

TEST(GridCtrlTest, HeaderRowsAndRowsAsThePointTableUsesThem) {
  CGridCtrl g;
  g.SetEditable(TRUE);
  g.SetRowCount(1);
  g.SetFixedRowCount(1);
  g.SetColumnCount(5);
  g.SetFixedColumnCount(1);
  for (int c = 0; c < 5; ++c) g.SetItemText(0, c, c == 0 ? L"No" : L"X");
  g.SetRowCount(10);
  EXPECT_EQ(g.GetRowCount(), 10);
  // Only the one fixed row is left, so the rows inserted next get the indexes 1 to 9.
  g.DeleteNonFixedRows();
  EXPECT_EQ(g.GetRowCount(), 1);
  EXPECT_EQ(g.GetItemText(0, 0), L"No");
  for (int k = 1; k <= 9; ++k) {
    CString n;
    n.Format(L"%d", k);
    EXPECT_EQ(g.InsertRow(n), k);
  }
  EXPECT_EQ(g.GetItemText(9, 0), L"9");
  EXPECT_EQ(g.GetItemText(9, 1), L"");
  EXPECT_TRUE(g.SetItemText(9, 4, L"-40.0000"));
  EXPECT_FALSE(g.SetItemText(10, 1, L"x"));
  EXPECT_EQ(g.GetItemText(10, 1), L"");  // outside: empty, as the import's missing rows read
  EXPECT_EQ(g.GetItemText(-1, 0), L"");
  EXPECT_EQ(g.GetFixedRowCount(), 1);
  EXPECT_EQ(g.GetFixedColumnCount(), 1);
  EXPECT_EQ(g.GetColumnCount(), 5);
}

TEST(GridCtrlTest, EditingColoursSizingAndSelection) {
  CGridCtrl g;
  g.SetColumnCount(3);
  g.SetRowCount(3);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  // The colour is set for the whole kind, and (1, 1) shows it because that cell has no colour of
  // its own; (0, 1) lies in the fixed row and takes the other default.
  g.GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(255, 255, 224));
  EXPECT_EQ(g.GetItemBkColour(1, 1), RGB(255, 255, 224));
  EXPECT_NE(g.GetItemBkColour(0, 1), RGB(255, 255, 224));
  g.SetItemBkColour(2, 2, RGB(1, 2, 3));
  EXPECT_EQ(g.GetItemBkColour(2, 2), RGB(1, 2, 3));

  EXPECT_FALSE(g.BeginEdit(0, 1));  // fixed row
  EXPECT_FALSE(g.BeginEdit(1, 0));  // fixed column
  ASSERT_TRUE(g.BeginEdit(1, 1));
  g.SetEditText(L"12.5");
  g.EndEdit(TRUE);
  EXPECT_EQ(g.GetItemText(1, 1), L"12.5");
  g.SetEditable(FALSE);
  // The cell is the one just edited, so the refusal comes from the grid's flag alone.
  EXPECT_FALSE(g.BeginEdit(1, 1));

  g.SetItemText(1, 2, L"a much longer text than the others");
  g.AutoSize();
  EXPECT_GT(g.GetColumnWidth(2), g.GetColumnWidth(1));
  EXPECT_GT(g.GetRowHeight(1), 0);
  g.SelectAllCells();
  EXPECT_TRUE(g.IsAllSelected());
}

TEST(ControlsTest, ListViewInReportStyle) {
  CListCtrl l;
  auto state = std::make_shared<WindowState>();
  state->kind = WindowKind::kListView;
  l.Attach(state, true);
  for (int c = 0; c < 5; ++c) l.InsertColumn(c, L"h", LVCFMT_LEFT, c == 0 ? 38 : 88);
  EXPECT_EQ(l.GetColumnCount(), 5);
  EXPECT_EQ(l.GetColumnWidth(1), 88);
  for (int k = 0; k < 9; ++k) {
    CString n;
    n.Format(L"%d", k + 1);
    EXPECT_EQ(l.InsertItem(k, n), k);
  }
  EXPECT_TRUE(l.SetItemText(8, 3, L"39.998"));
  EXPECT_FALSE(l.SetItemText(9, 3, L"x"));  // rows that do not exist are not created
  EXPECT_FALSE(l.SetItemText(0, 5, L"x"));
  EXPECT_EQ(l.GetItemText(8, 3), L"39.998");
  EXPECT_EQ(l.GetItemText(8, 0), L"9");
  EXPECT_EQ(l.GetItemCount(), 9);
  l.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  l.SetBkColor(RGB(255, 255, 224));
  EXPECT_EQ(l.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(l.GetBkColor(), RGB(255, 255, 224));
  l.DeleteAllItems();
  EXPECT_EQ(l.GetItemCount(), 0);
  EXPECT_EQ(l.GetItemText(0, 0), L"");
}

TEST(ControlsTest, DropDownListSelection) {
  CComboBox c;
  auto state = std::make_shared<WindowState>();
  state->kind = WindowKind::kCombo;
  c.Attach(state, true);
  for (const wchar_t* s : {L"3X3", L"5x5", L"9x9"}) c.AddString(s);
  EXPECT_EQ(c.GetCurSel(), CB_ERR);
  EXPECT_EQ(c.SetCurSel(2), 2);
  CString t;
  c.GetWindowText(t);
  EXPECT_EQ(t, L"9x9");
  EXPECT_EQ(c.SetCurSel(6), CB_ERR);  // an entry the box does not have: no selection
  EXPECT_EQ(c.GetCurSel(), -1);
  c.GetWindowText(t);
  EXPECT_EQ(t, L"");
  EXPECT_EQ(c.GetLBText(1), L"5x5");
  // The search ignores case: 5X5 finds the entry 5x5 at index 1.
  EXPECT_EQ(c.FindStringExact(-1, L"5X5"), 1);
  EXPECT_EQ(c.GetCount(), 3);
}

TEST(ControlsTest, DrawingSurfaceTakesImagesAndFills) {
  CStatic pic;
  auto state = std::make_shared<WindowState>();
  state->kind = WindowKind::kPicture;
  state->rect = CRect(0, 0, 40, 20);
  pic.Attach(state, true);
  CDC* dc = pic.GetDC();
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->GetSurfaceSize().cx, 40);
  dc->FillSolidRect(CRect(0, 0, 40, 20), RGB(0, 0, 0));
  Image img;
  img.Resize(2, 1, 0xffff0000u);
  img.pixels[1] = 0xff00ff00u;
  dc->DrawImage(img, CRect(0, 0, 20, 10));
  pic.ReleaseDC(dc);
  // The image's two pixels are stretched over 20 columns, so columns 0 to 9 show the first and 10
  // to 19 the second; index 15 lies in the second half. Column 25 and row 15 (index 15 * 40) are
  // outside the 20 by 10 target and keep the black fill.
  EXPECT_EQ(state->surface.pixels[0], 0xffff0000u);
  EXPECT_EQ(state->surface.pixels[15], 0xff00ff00u);
  EXPECT_EQ(state->surface.pixels[25], 0xff000000u);
  EXPECT_EQ(state->surface.pixels[static_cast<size_t>(15) * 40], 0xff000000u);
}

}  // namespace
}  // namespace orv::ui
