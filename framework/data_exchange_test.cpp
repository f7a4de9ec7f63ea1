#include "framework/data_exchange.h"

#include <gtest/gtest.h>

#include "framework/dialog.h"
#include "framework/framework_text.h"
#include "framework/test_support.h"

namespace orv::ui {
namespace {

const char* kExchangeDialog =
    "DIALOG 9100 \"exchange\" 200 120\n"
    "FONT 9 \"MS Shell Dlg\"\n"
    "STYLE modal caption sysmenu\n"
    "CONTROL edit 1018 \"\" 10 10 40 14 readonly\n"
    "CONTROL static 18026 \"检定区域:\" 60 30 0 8 right\n"
    "CONTROL static 18033 \"面积:\" 20 10 38 8 right\n"
    "CONTROL edit 1019 \"\" 60 10 40 14\n"
    "CONTROL edit 18006 \"\" 10 30 100 14 readonly\n"
    "CONTROL edit 18024 \"\" 10 50 40 14\n"
    "CONTROL edit 18012 \"\" 60 50 40 14\n"
    "CONTROL checkbox 18028 \"split\" 110 50 40 10 auto\n"
    "CONTROL edit 18021 \"\" 10 70 40 14\n"
    "CONTROL button 1 \"OK\" 100 100 40 14\n"
    "CONTROL button 2 \"Cancel\" 150 100 40 14\n";

// The initial values pass all the range checks, so a test that types one bad entry gets a failure
// from that entry alone. The order of the calls in DoDataExchange decides which members a failure
// leaves untouched.
class ExchangeDlg : public CDialogEx {
 public:
  ExchangeDlg() : CDialogEx(9100, nullptr) {}
  double m_dFieldSize = 120.0;
  double m_dValSize = 100.0;
  CString m_strCalFile = L"a.cor";
  float m_fSquareStep = 5.0f;
  int m_nScaleLines = 21;
  int m_bGridMethod = 0;
  double m_dMarkSize = 4.0;

  void DoDataExchange(CDataExchange* pDX) override {
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, 1018, m_dFieldSize);
    DDV_MinMaxFloat(pDX, static_cast<float>(m_dFieldSize), 20, 1000);
    DDX_Text(pDX, 1019, m_dValSize);
    // The upper limit is the member exchanged just above, so 1018 has to come before 1019. With
    // 120 there, 130 is refused.
    DDV_MinMaxFloat(pDX, static_cast<float>(m_dValSize), 20, static_cast<float>(m_dFieldSize));
    DDX_Text(pDX, 18006, m_strCalFile);
    DDX_Text(pDX, 18024, m_fSquareStep);
    DDV_MinMaxFloat(pDX, m_fSquareStep, 1, 100);
    DDX_Text(pDX, 18012, m_nScaleLines);
    DDX_Check(pDX, 18028, m_bGridMethod);
    DDX_Text(pDX, 18021, m_dMarkSize);
    DDV_MinMaxDouble(pDX, m_dMarkSize, 1.0, 5.0);
  }
};

class DataExchangeTest : public FrameworkTest {
 protected:
  DataExchangeTest() {
    AddDialog(9100, kExchangeDialog);
    // Fixes the message language, since the tests compare whole message texts; the destructor
    // lifts the setting again.
    TextLanguage zh = TextLanguage::kChinese;
    SetFrameworkLanguageForTesting(&zh);
  }
  ~DataExchangeTest() override { SetFrameworkLanguageForTesting(nullptr); }

  CString Text(int id) {
    CString t;
    dlg_.GetDlgItemText(id, t);
    return t;
  }
  int FocusId() {
    CWnd* f = CWnd::GetFocus();
    return f ? f->GetDlgCtrlID() : 0;
  }

  ExchangeDlg dlg_;
};

TEST_P(DataExchangeTest, LoadsMembersIntoControlsWithTheirShortestForm) {
  op_.Do([&] {
    EXPECT_EQ(Text(1018), L"120");
    EXPECT_EQ(Text(1019), L"100");
    EXPECT_EQ(Text(18006), L"a.cor");
    EXPECT_EQ(Text(18024), L"5");
    EXPECT_EQ(Text(18012), L"21");
    EXPECT_EQ(dlg_.IsDlgButtonChecked(18028), 0u);
    EXPECT_EQ(Text(18021), L"4");
    // Neither value is exact in binary, so these show the digit limits at work: 6 digits for
    // float, 15 for double.
    dlg_.m_fSquareStep = 0.1f;
    dlg_.m_dMarkSize = 1.0 / 3.0;
    dlg_.UpdateData(FALSE);
    EXPECT_EQ(Text(18024), L"0.1");
    EXPECT_EQ(Text(18021), L"0.333333333333333");
  });
  op_.Click(IDCANCEL);
  EXPECT_EQ(dlg_.DoModal(), IDCANCEL);
  EXPECT_TRUE(op_.MessageBoxes().empty());
}

TEST_P(DataExchangeTest, RangeFailureKeepsEarlierMembersAndFocusesTheControl) {
  op_.Type(1019, L"130")
      .Type(18024, L"7")
      .Do([&] {
        EXPECT_FALSE(dlg_.UpdateData(TRUE));
        EXPECT_EQ(FocusId(), 1019);
        EXPECT_EQ(dlg_.m_dFieldSize, 120.0);  // exchanged before the failure
        EXPECT_EQ(dlg_.m_dValSize, 130.0);    // converted, then refused by the range check
        EXPECT_EQ(dlg_.m_fSquareStep, 5.0f);  // after the failure: untouched
      })
      .Type(1019, L" 80 ")
      .Do([&] {
        EXPECT_TRUE(dlg_.UpdateData(TRUE));
        EXPECT_EQ(dlg_.m_dValSize, 80.0);
        EXPECT_EQ(dlg_.m_fSquareStep, 7.0f);
      })
      .Click(IDOK);
  op_.AnswerMessageBox(IDOK, L"请输入 20 到 120 之间的数值。");
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  ASSERT_EQ(op_.MessageBoxes().size(), 1u);
  MessageBoxRecord box = op_.MessageBoxes()[0];
  // Named by the label left of the edit on its line, not by one on another line.
  EXPECT_EQ(box.request.text, L"面积：请输入 20 到 120 之间的数值。");
  EXPECT_EQ(box.request.caption, AfxGetAppName());
  EXPECT_EQ(box.request.type, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(box.request.owner_dialog, 9100);
}

TEST_P(DataExchangeTest, AFailedConversionLeavesTheMember) {
  op_.Type(18012, L"x").Do([&] {
    // 9 differs from both the typed text and the initial 21, so finding it afterwards proves that
    // the member was not written.
    dlg_.m_nScaleLines = 9;
    EXPECT_FALSE(dlg_.UpdateData(TRUE));
    EXPECT_EQ(dlg_.m_nScaleLines, 9);
  });
  op_.AnswerMessageBox(IDOK, L"请输入一个整数。").Click(IDCANCEL);
  dlg_.DoModal();
}

TEST_P(DataExchangeTest, ConversionsAcceptOnlyWholeNumbers) {
  struct Case {
    int id;
    const wchar_t* text;
    bool ok;
    const wchar_t* message;  // the failure message
  } cases[] = {
      {18012, L"12", true, nullptr},
      {18012, L"  -3 ", true, nullptr},
      {18012, L"12abc", false, L"请输入一个整数。"},
      {18012, L"", false, L"请输入一个整数。"},
      {18012, L"1.5", false, L"请输入一个整数。"},
      {18012, L"99999999999", false, L"请输入一个整数。"},
      {18021, L"2.5e0", true, nullptr},
      {18021, L"abc", false, L"请输入一个数值。"},
      {18021, L"", false, L"请输入一个数值。"},
      {18021, L"inf", false, L"请输入一个数值。"},
      {18021, L"0x3", false, L"请输入一个数值。"},
      {18021, L"6", false, L"请输入 1 到 5 之间的数值。"},
      {18024, L"1e39", false, L"请输入一个数值。"},  // beyond single precision
  };
  for (const Case& c : cases) {
    // The case is copied because the lambda runs inside DoModal, after the loop has ended.
    op_.Type(c.id, c.text).Do([&, c] {
      EXPECT_EQ(dlg_.UpdateData(TRUE) != FALSE, c.ok) << c.text;
      if (!c.ok) {
        EXPECT_EQ(FocusId(), c.id) << c.text;
      }
    });
    if (!c.ok) op_.AnswerMessageBox(IDOK, c.message);
    // Puts a valid entry back, so the next case fails or passes by its own text.
    op_.Type(c.id, c.id == 18012 ? L"21" : L"4");
  }
  op_.Click(IDCANCEL);
  dlg_.DoModal();
  // No answer left over means that each refused case really showed its message box.
  EXPECT_EQ(op_.PendingAnswers(), 0u);
}

// The first OK is refused because 9 lies outside 1 to 5; the dialog must then accept a corrected
// entry and a second OK.
TEST_P(DataExchangeTest, OkStaysOpenWhileTheExchangeFails) {
  op_.Type(18021, L"9")
      .Click(IDOK)
      .Do([&] { EXPECT_FALSE(dlg_.IsEnded()); })
      .Type(18021, L"2")
      .Click(IDOK);
  op_.AnswerMessageBox(IDOK);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_EQ(dlg_.m_dMarkSize, 2.0);
}

ORV_ON_EVERY_FRONT_END(DataExchangeTest);

}  // namespace
}  // namespace orv::ui
