// The text-fit check on every front end that draws windows (Qt, Win32): the same rules
// (text_room.h) on the front end's own measures name the same misfits. The headless front end
// draws nothing and measures nothing.
#include <cstdlib>
#include <set>
#include <string>

#include "framework/afx.h"
#include "framework/test_support.h"

namespace orv::ui {
namespace {

class TextFitTest : public FrameworkTest {};

// Texts measured against the room their controls give them, hidden ones and run-time ones too.
TEST_P(TextFitTest, TextsThatDoNotFitAreNamed) {
  if (!GetParam().make) GTEST_SKIP() << "the headless front end draws no windows";
  AddDialog(9510,
            "DIALOG 9510 \"\" 300 200\n"
            "FONT 8 \"MS Shell Dlg\"\n"
            "STYLE modal caption sysmenu\n"
            "CONTROL static 31 \"Field size:\" 10 10 60 8\n"
            "CONTROL static 32 \"A label far too long for it\" 10 20 30 8\n"
            "CONTROL static 33 \"Unbreakable_word\" 10 30 20 16\n"
            "CONTROL static 34 \"检定区域:\" 80 10 40 8 right\n"
            "CONTROL static 35 \"mm\" 80 20 12 8\n"
            "CONTROL button 41 \"Mark Verification Figure\" 10 50 40 14\n"
            "CONTROL button 42 \"OK\" 60 50 40 14\n"
            "CONTROL checkbox 43 \"Equal-division method\" 10 70 40 10\n"
            "CONTROL groupbox 44 \"Multi-point correction\" 100 70 40 30\n"
            "CONTROL static 45 \"A hidden label too long\" 10 90 20 8 hidden\n"
            "CONTROL listview 46 \"\" 150 10 140 60\n"
            "CONTROL button 2 \"Close\" 240 180 50 14\n");
  CDialogEx dlg(9510);
  auto ids = [&] {
    std::set<int> found;
    for (const std::string& misfit : TextsThatDoNotFit(dlg)) {
      EXPECT_EQ(misfit.rfind("control ", 0), 0u) << misfit;
      found.insert(std::atoi(misfit.c_str() + 8));
    }
    return found;
  };
  op_.Do([&] {
       // "mm" runs a pixel past its 12 units in this font: drawn one pixel tighter, it fits.
       EXPECT_EQ(ids(), (std::set<int>{32, 33, 41, 43, 44, 45}));
       auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(46));
       list->InsertColumn(0, L"No.", LVCFMT_LEFT, 30);
       list->InsertColumn(1, L"Measured value", LVCFMT_LEFT, 30);
       dlg.SetDlgItemText(31, L"A much longer text than before");
       EXPECT_EQ(ids(), (std::set<int>{31, 32, 33, 41, 43, 44, 45, 46}));
     })
      .Click(IDCANCEL);
  dlg.DoModal();
}

ORV_ON_EVERY_FRONT_END(TextFitTest);

}  // namespace
}  // namespace orv::ui
