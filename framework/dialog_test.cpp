/*
 * Drives small dialogs through scripted operator sessions and checks what their message maps,
 * keys, grid editing, nested modal loops and child forms do. A test queues its steps on op_ first
 * and then calls DoModal, whose loop carries them out; nothing queued runs before that call.
 * Checks on live windows therefore sit inside Do steps, while results and event logs are compared
 * after DoModal returns. A message box or file dialog takes its answer from the queue too, so the
 * answer must stand before the step that opens the box. The templates are texts registered by id,
 * and the handlers of the test dialogs append to a log or counter, which shows both order and
 * absence.
 */
#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include "framework/data_exchange.h"
#include "framework/internal.h"
#include "framework/operator_services.h"
#include "framework/test_support.h"

namespace orv::ui {
namespace {

// The order of the controls is what the Tab tests count on: button 1000 follows edit 1019, and
// button 2 (IDCANCEL) follows the grid. Moving a line changes which id they find focused.
const char* kKeysDialog =
    "DIALOG 9200 \"keys\" 200 120\n"
    "FONT 9 \"MS Shell Dlg\"\n"
    "STYLE modal caption sysmenu\n"
    "CONTROL edit 1019 \"\" 10 10 40 14\n"
    "CONTROL button 1000 \"reset\" 60 10 40 14\n"
    "CONTROL combo 18029 \"\" 10 30 60 60 items=\"3X3|5x5|9x9\"\n"
    "CONTROL grid 1004 \"\" 10 50 100 50 class=\"MFCGridCtrl\"\n"
    "CONTROL button 2 \"关闭\" 150 100 40 14\n";

constexpr UINT WM_TEST_DONE = WM_USER + 251;

class KeysDlg : public CDialogEx {
 public:
  // With filter_keys false Enter and Escape get the dialog's default handling; with true they go
  // to the focused window, which the grid editing tests need to finish or drop an edit by key.
  explicit KeysDlg(bool filter_keys = false) : CDialogEx(9200, nullptr), filter_(filter_keys) {}
  CGridCtrl m_Grid;
  CComboBox m_cmb;
  std::vector<std::string> events;
  bool filter_;
  // Must be set before DoModal, since OnInitDialog reads it once; an empty function leaves the
  // grid without a check.
  CGridCtrl::EditCheck check;  // given to the grid at initialisation when set

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 1004, m_Grid);
    DDX_Control(pDX, 18029, m_cmb);
  }
  BOOL OnInitDialog() override {
    // The base call comes first because it runs the data exchange that ties m_Grid to control
    // 1004; the grid calls below need the attached control.
    CDialogEx::OnInitDialog();
    m_Grid.SetEditable(TRUE);
    // Three rows and columns with one of each fixed leave a 2 x 2 block of editable cells, rows
    // and columns 1 to 2.
    m_Grid.SetColumnCount(3);
    m_Grid.SetRowCount(3);
    m_Grid.SetFixedRowCount(1);
    m_Grid.SetFixedColumnCount(1);
    if (check) m_Grid.SetEditCheck(check);
    return TRUE;
  }
  // As the verification dialog does: Enter and Escape go straight to the focused window.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (filter_ && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
      ::TranslateMessage(pMsg);
      ::DispatchMessage(pMsg);
      // TRUE reports the message as handled, so the dialog's own handling does not see the key a
      // second time and close the dialog.
      return TRUE;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
  }
  void OnReset() { events.push_back("reset"); }
  void OnSel() { events.push_back("sel " + std::to_string(m_cmb.GetCurSel())); }
  void OnKill() { events.push_back("killfocus"); }
  void OnClose() {
    // Logged before the base class decides, so a close that is refused still leaves its "close"
    // entry.
    events.push_back("close");
    CDialogEx::OnClose();
  }
  LRESULT OnDone(WPARAM wp, LPARAM) {
    events.push_back("done " + std::to_string(wp));
    // An arbitrary value that the sender compares, which shows that the handler's result travels
    // back through SendMessage.
    return 42;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeysDlg, CDialogEx)
ON_BN_CLICKED(1000, &KeysDlg::OnReset)
ON_CBN_SELCHANGE(18029, &KeysDlg::OnSel)
ON_EN_KILLFOCUS(1019, &KeysDlg::OnKill)
ON_WM_CLOSE()
ON_MESSAGE(WM_TEST_DONE, &KeysDlg::OnDone)
END_MESSAGE_MAP()

class DialogTest : public FrameworkTest {
 protected:
  // The template has to be registered before a KeysDlg runs; tests with other dialogs add theirs
  // at their own start.
  DialogTest() { AddDialog(9200, kKeysDialog); }
};

TEST_P(DialogTest, MessageMapRoutesNotificationsInOrder) {
  KeysDlg dlg;
  // Typing gives edit 1019 the focus, so moving on logs "killfocus" and lands on button 1000.
  // Select takes a zero-based index: 2 is the third item, "9x9", and logs "sel 2".
  op_.Type(1019, L"x")
      .MoveFocusAway()
      .Do([&] {
        CWnd* focus = CWnd::GetFocus();
        EXPECT_EQ(focus ? focus->GetDlgCtrlID() : 0, 1000);  // the next tab stop
      })
      .Click(1000)
      .Select(18029, 2)
      .Do([&] { EXPECT_EQ(dlg.SendMessage(WM_TEST_DONE, 7, 0), 42); });
  op_.Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The log holds no "close": a click on the cancel button ends the dialog without passing through
  // OnClose.
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"killfocus", "reset", "sel 2", "done 7"}));
}

TEST_P(DialogTest, DefaultKeysEndTheDialog) {
  struct Case {
    UINT key;
    INT_PTR result;
  } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (const Case& c : cases) {
    // A fresh dialog for each key, since the first key has already ended the one before.
    KeysDlg dlg;
    op_.Focus(1019).PressKey(c.key);
    EXPECT_EQ(dlg.DoModal(), c.result) << c.key;
  }
}

TEST_P(DialogTest, DisabledCancelIgnoresEscapeAndTheCloseBox) {
  KeysDlg dlg;
  // Escape is ignored without reaching OnClose, while the close box reaches it each time. The
  // first close finds the button disabled and the dialog stays; the second, after the button is
  // enabled again, ends it. That makes exactly two "close" entries.
  op_.Do([&] { dlg.GetDlgItem(IDCANCEL)->EnableWindow(FALSE); })
      .PressKey(VK_ESCAPE)
      .CloseBox()
      .Do([&] {
        EXPECT_FALSE(dlg.IsEnded());
        dlg.GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
      })
      .CloseBox();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"close", "close"}));
}

TEST_P(DialogTest, FilteredKeysReachTheGridEditorAndNeverCloseTheDialog) {
  KeysDlg dlg(true);
  // The first EditCell finishes with Enter and stores 3.5. The second passes false, which leaves
  // the editor open, so the Escape after it drops the 9 and cell (2, 2) stays empty. The last two
  // keys go to edit 1019, where an unfiltered dialog would have ended.
  op_.EditCell(1004, 1, 1, L"3.5")
      .Do([&] {
        EXPECT_EQ(std::wstring(dlg.m_Grid.GetItemText(1, 1).GetString()), L"3.5");
        EXPECT_FALSE(dlg.m_Grid.IsEditing());
      })
      .EditCell(1004, 2, 2, L"9", false)
      .PressKey(VK_ESCAPE)
      .Do([&] {
        EXPECT_EQ(dlg.m_Grid.GetItemText(2, 2), L"");
        EXPECT_FALSE(dlg.m_Grid.IsEditing());
      })
      .Focus(1019)
      .PressKey(VK_RETURN)
      .PressKey(VK_ESCAPE)
      .Do([&] { EXPECT_FALSE(dlg.IsEnded()); })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The editable cells of KeysDlg's grid are (1, 1), (1, 2), (2, 1) and (2, 2).
TEST_P(DialogTest, TabShiftTabAndEnterMoveAmongTheEditableCellsOnly) {
  KeysDlg dlg(true);
  // Builds a step that checks the focus cell, the editor state and the focused control. The
  // position is captured by value because the step runs inside DoModal, long after this call has
  // returned; dlg outlives the loop and is captured by reference.
  auto at = [&](int row, int column, bool editing) {
    return [&dlg, row, column, editing] {
      int r = -1, c = -1;
      dlg.m_Grid.GetFocusCell(&r, &c);
      EXPECT_EQ(std::make_pair(r, c), std::make_pair(row, column));
      // IsEditing gives a BOOL, so it is compared with FALSE to get a bool that can be matched
      // with editing.
      EXPECT_EQ(dlg.m_Grid.IsEditing() != FALSE, editing);
      CWnd* focus = CWnd::GetFocus();
      EXPECT_EQ(focus ? focus->GetDlgCtrlID() : 0, 1004);
    };
  };
  // Tab carries the editing state along: from an open editor it stores the 5 and opens the next
  // cell, while after Escape it only moves the focus cell. Hence the two Shift+Tab steps from (2,
  // 2) go by (2, 1) to (1, 2) with no editor, and the three Tabs after them pass (2, 1) and (2, 2)
  // before leaving the grid.
  op_.EditCell(1004, 1, 2, L"5", false)
      .PressKey(VK_TAB)  // past the row's end: the next row's first editable cell, editing
      .Do(at(2, 1, true))
      .Do([&] { EXPECT_EQ(dlg.m_Grid.GetItemText(1, 2), L"5"); })
      .PressKey(VK_TAB, true)
      .Do(at(1, 2, true))
      .PressKey(VK_ESCAPE)
      .Do(at(1, 2, false))
      .PressKey(VK_RETURN)  // down a row, no editor
      .Do(at(2, 2, false))
      .PressKey(VK_RETURN)  // the last row: it stays
      .Do(at(2, 2, false))
      .PressKey(VK_TAB, true)
      .PressKey(VK_TAB, true)
      .Do(at(1, 2, false))
      .PressKey(VK_TAB)
      .PressKey(VK_TAB)
      .PressKey(VK_TAB)  // past the last editable cell: out of the table, to the next control
      .Do([&] {
        CWnd* focus = CWnd::GetFocus();
        // IDCANCEL is the control after the grid in template order, so the last Tab has followed
        // the dialog's own tab order.
        EXPECT_EQ(focus ? focus->GetDlgCtrlID() : 0, IDCANCEL);
      })
      .PressKey(VK_TAB, true)  // and back
      .Do(at(2, 2, false))
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// With Tab columns (the cells the operator types into) Tab passes the other editable cells by,
// Tab at the last one and Ctrl+Tab anywhere leave the table, and a click on a row's number
// lands on the row's first Tab cell; the other cells stay editable.
TEST_P(DialogTest, TabGoesThroughTheTabColumnsAndCtrlTabLeavesTheTable) {
  KeysDlg dlg(true);
  auto focus_id = [] {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
  };
  auto at = [&](int row, int column) {
    return [&dlg, &focus_id, row, column] {
      int r = -1, c = -1;
      dlg.m_Grid.GetFocusCell(&r, &c);
      EXPECT_EQ(std::make_pair(r, c), std::make_pair(row, column));
      EXPECT_EQ(focus_id(), 1004);
    };
  };
  // SetTabColumns needs the grid set up by OnInitDialog, so it is a step and not a call before
  // DoModal. With column 2 alone the Tab cells are (1, 2) and (2, 2).
  op_.Do([&] { dlg.m_Grid.SetTabColumns({2}); })
      .EditCell(1004, 1, 2, L"5", false)
      .PressKey(VK_TAB)  // column 1 of row 2 passed by
      .Do(at(2, 2))
      .PressKey(VK_TAB)  // the last Tab cell: out of the table
      .Do([&] { EXPECT_EQ(focus_id(), IDCANCEL); })
      .PressKey(VK_TAB, true)
      .Do(at(2, 2))
      .PressKey(VK_TAB, true)
      .Do(at(1, 2))
      .PressKey(VK_TAB, false, true)  // Ctrl+Tab from the first cell
      .Do([&] {
        EXPECT_EQ(focus_id(), IDCANCEL);
        // Ctrl+Tab leaves the grid without touching the 5 stored by the first Tab.
        EXPECT_EQ(dlg.m_Grid.GetItemText(1, 2), L"5");
        EXPECT_TRUE(dlg.m_Grid.SetFocusCell(2, 1));  // editable all the same
        EXPECT_TRUE(dlg.m_Grid.BeginEdit(2, 1));
        // FALSE drops the edit, so the open editor cannot affect the click that closes the dialog.
        dlg.m_Grid.EndEdit(FALSE);
      })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The click rule is checked on plain grid data, with no window. Column 0 is fixed; without
  // tab_cols the nearest editable cell of row 1 would be (1, 1), but with {2} the search must end
  // at (1, 2).
  GridData g;
  g.cols = 3;
  g.fixed_rows = g.fixed_cols = 1;
  g.rows.assign(3, std::vector<GridCell>(3));
  g.tab_cols = {2};
  int row = 1, column = 0;  // a click on row 1's number
  ASSERT_TRUE(NearestEditableCell(g, &row, &column));
  EXPECT_EQ(std::make_pair(row, column), std::make_pair(1, 2));
}

// A click is handled when its turn comes on the dialog's thread: a button disabled by then (a
// marking button pressed again while its run is being prepared) takes none, nor does a control
// of a hidden form.
TEST_P(DialogTest, AClickOnAControlDisabledSinceIsLost) {
  KeysDlg dlg;
  // Three clicks in one step meet three states of the button: disabled, hidden, then shown and
  // enabled. Only the last may log "reset".
  op_.Do([&] {
       dlg.GetDlgItem(1000)->EnableWindow(FALSE);
       OperatorClickWithFocus(dlg.GetDlgItem(1000)->m_hWnd);
       dlg.GetDlgItem(1000)->EnableWindow(TRUE);
       dlg.GetDlgItem(1000)->ShowWindow(SW_HIDE);
       OperatorClickWithFocus(dlg.GetDlgItem(1000)->m_hWnd);
       dlg.GetDlgItem(1000)->ShowWindow(SW_SHOW);
       OperatorClickWithFocus(dlg.GetDlgItem(1000)->m_hWnd);
     })
            .WaitUntil([&] { return std::count(dlg.events.begin(), dlg.events.end(), "reset") == 1; },
                 "the enabled button's click")
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Counted again after the loop has ended, so that a late second "reset" would show as well.
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "reset"), 1);
}

TEST_P(DialogTest, ARefusedCellTextKeepsTheOldTextTheEditorAndTheFocus) {
  KeysDlg dlg(true);
  std::vector<std::wstring> checked;
  // The check logs each text it is asked about and opens its box while the grid is still finishing
  // the edit. Returning false makes the grid keep the old text and the editor.
  dlg.check = [&](int row, int column, const CString& text) {
    checked.push_back(std::to_wstring(row) + L"," + std::to_wstring(column) + L":" + text.str());
    if (text != L"bad") return true;
    MessageBox(nullptr, L"refused", L"check", MB_OK);
    return false;
  };
  // The state expected after each refusal: the cell still holds 1.5, the editor is open on (1, 1)
  // and the grid has the focus.
  auto refused = [&] {
    EXPECT_EQ(dlg.m_Grid.GetItemText(1, 1), L"1.5");
    EXPECT_TRUE(dlg.m_Grid.IsEditing());
    int r = -1, c = -1;
    dlg.m_Grid.GetFocusCell(&r, &c);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
    CWnd* focus = CWnd::GetFocus();
    EXPECT_EQ(focus ? focus->GetDlgCtrlID() : 0, 1004);
  };
  // The text "bad" is refused three times, by Enter, by Tab and by the focus change of a click,
  // each with its own queued answer. The single "killfocus" comes from edit 1019 giving way to the
  // grid at the start; a click that got through would have added "reset".
  op_.EditCell(1004, 1, 1, L"1.5")
      .AnswerMessageBox(IDOK, L"refused")
      .EditCell(1004, 1, 1, L"bad")  // Enter
      .Do(refused)
      .AnswerMessageBox(IDOK, L"refused")
      .PressKey(VK_TAB)
      .Do(refused)
      // A click elsewhere: the focus change ends the edit, the refusal keeps the focus and the
      // click never arrives.
      .AnswerMessageBox(IDOK, L"refused")
      .Click(1000)
      .Do(refused)
      .Do([&] { EXPECT_EQ(dlg.events, (std::vector<std::string>{"killfocus"})); })
      .EditCell(1004, 1, 1, L"2")
      .Do([&] { EXPECT_EQ(dlg.m_Grid.GetItemText(1, 1), L"2"); })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // One check for each attempt to finish the edit: 1.5, three times "bad", then 2. A missing or
  // doubled call would show here.
  EXPECT_EQ(checked, (std::vector<std::wstring>{L"1,1:1.5", L"1,1:bad", L"1,1:bad", L"1,1:bad",
                                                L"1,1:2"}));
}

TEST_P(DialogTest, FixedCellsCannotBeEdited) {
  KeysDlg dlg;
  std::vector<std::string> failures;
  // Collects the operator's complaints in a list, so an expected failure can be examined here.
  op_.SetFailureHandler([&](const std::string& f) { failures.push_back(f); });
  op_.EditCell(1004, 0, 1, L"x").Click(IDCANCEL);
  dlg.DoModal();
  // ASSERT and not EXPECT, because the next line reads failures[0], which an empty list does not
  // have.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("fixed"), std::string::npos);
}

// The default button has an id of its own and there is no IDOK control, so a result of IDOK would
// mean that Enter had bypassed the button.
const char* kDefDialog =
    "DIALOG 9210 \"def\" 100 60\n"
    "STYLE modal caption\n"
    "CONTROL edit 1019 \"\" 10 10 40 14\n"
    "CONTROL defbutton 18068 \"确定\" 10 30 40 14\n"
    "CONTROL button 2 \"关闭\" 60 30 30 14\n";

class DefDlg : public CDialogEx {
 public:
  DefDlg() : CDialogEx(9210) {}
  // 77 is neither IDOK nor IDCANCEL, so getting it from DoModal proves that this handler ran.
  void OnAction() { EndDialog(77); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DefDlg, CDialogEx)
ON_BN_CLICKED(18068, &DefDlg::OnAction)
END_MESSAGE_MAP()

TEST_P(DialogTest, EnterClicksTheDefaultButtonUnlessItIsDisabled) {
  AddDialog(9210, kDefDialog);
  {
    DefDlg dlg;
    op_.Focus(1019).PressKey(VK_RETURN);
    EXPECT_EQ(dlg.DoModal(), 77);
  }
  {
    // With the default button disabled Enter must do nothing at all: it neither runs OnAction nor
    // falls back to ending with IDOK.
    DefDlg dlg;
    op_.Do([&] { dlg.GetDlgItem(18068)->EnableWindow(FALSE); })
        .Focus(1019)
        .PressKey(VK_RETURN)
        .Do([&] { EXPECT_FALSE(dlg.IsEnded()); })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

// A dialog whose button opens a second modal dialog; its timer keeps running meanwhile.
class OuterDlg : public CDialogEx {
 public:
  // Shares template 9210 with DefDlg; only the action of the button differs.
  OuterDlg() : CDialogEx(9210) {}
  int ticks = 0;
  INT_PTR inner_result = 0;
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    SetTimer(1, 100);
    return TRUE;
  }
  void OnAction() {
    KeysDlg inner;
    // Blocks until the inner dialog is closed, so inner_result stays 0 for as long as the inner
    // loop runs.
    inner_result = inner.DoModal();
  }
  void OnTimer(UINT_PTR id) {
    if (id == 1) ++ticks;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OuterDlg, CDialogEx)
ON_BN_CLICKED(18068, &OuterDlg::OnAction)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_P(DialogTest, ModalLoopInsideAModalLoop) {
  AddDialog(9210, kDefDialog);
  OuterDlg outer;
  int ticks_before = 0;
  // The click does not return before the inner dialog ends, so the following steps are carried out
  // by the inner loop. Within(9210) turns the steps to the outer dialog and Within(0) lifts that,
  // so the first IDCANCEL closes the inner dialog and the second the outer one.
  op_.Click(18068)
      .Do([&] {
        // Now inside the inner dialog's loop.
        EXPECT_NE(outer.GetDlgItem(18068), nullptr);
        // Ticks may have come before the inner dialog opened, so the wait counts from here; two
        // more prove that the outer timer is served by the inner loop.
        ticks_before = outer.ticks;
      })
      .WaitUntil([&] { return outer.ticks >= ticks_before + 2; }, "the outer timer")
      .Click(1000)  // a control of the inner dialog
      .Within(9210)
      .Focus(1019)  // the outer dialog's edit, while the inner loop runs
      .Within(0)
      .Click(IDCANCEL)
      .Do([&] { EXPECT_EQ(outer.inner_result, IDCANCEL); })
      .Click(IDCANCEL);
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(outer.inner_result, IDCANCEL);
}

// Static 18043 only marks the place of the form; its 190 x 180 units equal the size of dialog
// 9301.
const char* kFrameDialog =
    "DIALOG 9300 \"frame\" 300 200\n"
    "STYLE modal caption sysmenu\n"
    "CONTROL static 18043 \"\" 100 10 190 180 blackframe\n"
    "CONTROL button 2 \"关闭\" 10 180 40 14\n";
const char* kFormDialog =
    "DIALOG 9301 \"\" 190 180\n"
    "STYLE child\n"
    "CONTROL edit 1019 \"\" 10 10 40 14\n"
    "CONTROL button 1000 \"reset\" 60 10 40 14\n";

class FormDlg : public CDialogEx {
 public:
  FormDlg() : CDialogEx(9301) {}
  int resets = 0;
  void OnReset() { ++resets; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FormDlg, CDialogEx)
ON_BN_CLICKED(1000, &FormDlg::OnReset)
END_MESSAGE_MAP()

class FrameDlg : public CDialogEx {
 public:
  FrameDlg() : CDialogEx(9300) {}
  FormDlg form;
  CRect placed;
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    form.Create(9301, this);
    // GetWindowRect gives screen coordinates, but a child is moved in its parent's client
    // coordinates, hence the conversion before MoveWindow. The form must exist by then, so Create
    // comes first.
    GetDlgItem(18043)->GetWindowRect(&placed);
    ScreenToClient(&placed);
    form.MoveWindow(&placed);
    form.ShowWindow(SW_SHOW);
    // Hidden only after its rectangle has been read; the form now covers that area.
    GetDlgItem(18043)->ShowWindow(SW_HIDE);
    return TRUE;
  }
};

TEST_P(DialogTest, ChildFormsSitInsideTheirParentAndRouteTheirOwnControls) {
  AddDialog(9300, kFrameDialog);
  AddDialog(9301, kFormDialog);
  FrameDlg dlg;
  // The operator finds button 1000 inside the form, although GetDlgItem of the frame does not.
  op_.Click(1000)
      .Do([&] {
        EXPECT_EQ(dlg.form.resets, 1);
        EXPECT_EQ(dlg.GetDlgItem(1000), nullptr);  // the form's control is not the frame's
        CRect r;
        dlg.form.GetDlgItem(1019)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        const WindowState& form = *dlg.form.State();
        // The expected position is the form's left edge plus 10 dialog units converted with the
        // form's own base units, so the check holds for front ends with different fonts.
        EXPECT_EQ(r.left, dlg.placed.left + DialogUnitsToPixels(10, 10, 40, 14, form.unit_x,
                                                                form.unit_y)
                                                .left);  // the edit's 10 dialog units
        EXPECT_TRUE(dlg.form.GetDlgItem(1019)->IsWindowVisible());
      })
      .Focus(1019)
      .PressKey(VK_ESCAPE);
  // Escape was pressed in the form's edit, yet it ends the frame. The form's window must be gone
  // with its parent.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(::IsWindow(dlg.form.m_hWnd));
}

TEST_P(DialogTest, OperatorCannotUseDisabledOrHiddenControlsAndRecordsUnexpectedBoxes) {
  KeysDlg dlg;
  std::vector<std::string> failures;
  op_.SetFailureHandler([&](const std::string& f) { failures.push_back(f); });
  // Three things go wrong in order: a click on a disabled button, typing into a hidden edit, and a
  // box with no answer queued. Each is recorded as one failure; the box is still answered, with
  // IDNO, so the script can go on to the end.
  op_.Do([&] {
       dlg.GetDlgItem(1000)->EnableWindow(FALSE);
       dlg.GetDlgItem(1019)->ShowWindow(SW_HIDE);
     })
      .Click(1000)
      .Type(1019, L"1")
      .Do([&] { EXPECT_EQ(dlg.MessageBox(L"你好", nullptr, MB_YESNO | MB_ICONQUESTION), IDNO); })
      .Click(IDCANCEL);
  dlg.DoModal();
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "reset"), 0);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("1000 is disabled or hidden"), std::string::npos);
  EXPECT_NE(failures[2].find("unexpected message box"), std::string::npos);
  ASSERT_EQ(op_.MessageBoxes().size(), 1u);
  // The box was given a null caption, which the application's name replaces.
  EXPECT_EQ(op_.MessageBoxes()[0].request.caption, AfxGetAppName());
  EXPECT_EQ(op_.MessageBoxes()[0].request.owner_dialog, 9200);
}

TEST_P(DialogTest, FileDialogsTakeTheOperatorsChoice) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running side by side from sharing the file.
  fs::path existing = fs::temp_directory_path() / ("orv_fd_" + std::to_string(::getpid()) + ".cor");
  std::ofstream(existing) << "x";
  std::vector<std::string> failures;
  op_.SetFailureHandler([&](const std::string& f) { failures.push_back(f); });
  // Each DoModal below uses up one choice in this order: a new file, an existing file, a cancel,
  // and a missing file for the open dialog.
  op_.ChooseFile(L"/tmp/new_name").ChooseFile(existing.wstring()).CancelFileDialog();
  op_.ChooseFile(L"/nonexistent/x.txt");

  CFileDialog save(FALSE, L"cor", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                   L"Cal FILE(*.cor)|*.cor||");
  save.m_ofn.lpstrTitle = L"设置要保存的文件名";
  ASSERT_EQ(save.DoModal(), IDOK);
  // The chosen name had no extension, so the default "cor" is appended; the file title leaves it
  // off again.
  EXPECT_EQ(save.GetPathName(), L"/tmp/new_name.cor");
  EXPECT_EQ(save.GetFileName(), L"new_name.cor");
  EXPECT_EQ(save.GetFileTitle(), L"new_name");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), existing.wstring());
  EXPECT_EQ(save.DoModal(), IDCANCEL);

  CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"TXT Files (*.txt)|*.txt|");
  // OFN_FILEMUSTEXIST refuses the missing path: the dialog ends as cancelled and the operator
  // reports one failure.
  EXPECT_EQ(open.DoModal(), IDCANCEL);

  std::vector<FileDialogRecord> records = op_.FileDialogs();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].request.title, L"设置要保存的文件名");
  ASSERT_EQ(records[0].request.filters.size(), 1u);
  EXPECT_EQ(records[0].request.filters[0].name, L"Cal FILE(*.cor)");
  EXPECT_EQ(records[0].request.filters[0].patterns, L"*.cor");
  // The overwrite question belongs to existing files only: not asked for the new name in record 0,
  // asked for the file in record 1.
  EXPECT_FALSE(records[0].overwrite_asked);
  EXPECT_TRUE(records[1].overwrite_asked);
  EXPECT_FALSE(records[3].chosen);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("only existing files"), std::string::npos);
  fs::remove(existing);
}

const char* kClampDialog =
    "DIALOG 9400 \"clamp\" 200 80\n"
    "STYLE modal caption sysmenu\n"
    "CONTROL edit 1019 \"50\" 10 10 40 14 tabstop\n"
    "CONTROL button 1000 \"mark\" 60 10 40 14 tabstop\n"
    "CONTROL checkbox 1001 \"grid\" 110 10 40 14 auto tabstop\n"
    "CONTROL button 2 \"关闭\" 150 60 40 14 tabstop\n";

// An edit that refuses a value above 100 when it loses the focus, with a message box, and
// clamps it, as the verification dialog's area edit does.
class ClampDlg : public CDialogEx {
 public:
  ClampDlg() : CDialogEx(9400) {}
  std::vector<std::string> events;
  void OnKill() {
    CString text;
    GetDlgItemText(1019, text);
    // 100 itself passes. Text that is not a number reads as 0 and passes too, so only the upper
    // bound is checked here.
    if (std::wcstol(text.str().c_str(), nullptr, 10) <= 100) return;
    AfxMessageBox(L"at most 100");
    // Runs after the box is answered, so a later loss of focus finds 100 and raises no second box.
    SetDlgItemText(1019, L"100");
  }
  void OnMark() { events.push_back("mark"); }
  void OnGrid() { events.push_back("grid " + std::to_string(IsDlgButtonChecked(1001))); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClampDlg, CDialogEx)
ON_EN_KILLFOCUS(1019, &ClampDlg::OnKill)
ON_BN_CLICKED(1000, &ClampDlg::OnMark)
ON_BN_CLICKED(1001, &ClampDlg::OnGrid)
END_MESSAGE_MAP()

// A box raised while a click moves the focus takes the mouse: that click never arrives (a push
// button runs nothing, a check box keeps its mark); the next click, with a value the edit
// accepts, does.
TEST_P(DialogTest, ABoxRaisedByTheFocusChangeOfAClickCancelsThatClick) {
  AddDialog(9400, kClampDialog);
  for (int id : {1000, 1001}) {
    SCOPED_TRACE(id);
    ClampDlg dlg;
    // The check box is unmarked at first, so the first click that arrives marks it and logs "grid
    // 1"; a cancelled click that had toggled it would give "grid 0".
    const std::string clicked = id == 1000 ? "mark" : "grid 1";
    // 130 is above the limit, so moving the focus to the clicked control raises the box and that
    // click is lost. The second round starts from the edit again with the clamped 100, raises
    // nothing and arrives.
    op_.Type(1019, L"130")
        .AnswerMessageBox(IDOK, L"at most 100")
        .Click(id)
        .Do([&] {
          EXPECT_TRUE(dlg.events.empty());
          EXPECT_EQ(dlg.IsDlgButtonChecked(1001), 0u);
          CString text;
          dlg.GetDlgItemText(1019, text);
          EXPECT_EQ(text, L"100");
        })
        .Focus(1019)
        .Click(id)
        .Do([&] { EXPECT_EQ(dlg.events, std::vector<std::string>{clicked}); })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(op_.MessageBoxes().size(), 1u);
    // The operator is shared by both passes, so its records are emptied to let the next pass count
    // one box again.
    op_.ClearRecords();
  }
}

TEST_P(DialogTest, MissingTemplateFailsDoModal) {
  CDialogEx dlg(9999);
  // No template has the id 9999, so there is no loop to enter and no step is queued.
  EXPECT_EQ(dlg.DoModal(), -1);
}

ORV_ON_EVERY_FRONT_END(DialogTest);

}  // namespace
}  // namespace orv::ui
