// What the rule tests do not reach on the Win32 front end: the screenshot hook, the text-fit
// check measured with the native controls' fonts, and a scripted answer the box has no button
// for. Under Wine, on the X server of the test run.
#include "framework/win32/win32_front_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "framework/afx.h"
#include "framework/headless.h"
#include "framework/resources.h"

namespace orv::ui {
namespace {

class Win32Test : public ::testing::Test {
 protected:
  Win32Test() : resources_(std::make_shared<MemoryResources>("win32 test")), front_(&win32_) {
    op_.SetFailureHandler([this](const std::string& text) { failures_.push_back(text); });
    op_.SetStallTimeout(5000);
    ResourceChain::Instance().Register(resources_);
  }
  ~Win32Test() override { ResourceChain::Instance().Unregister(resources_.get()); }

  std::shared_ptr<MemoryResources> resources_;
  HeadlessOperator op_;
  Win32FrontEnd win32_{&op_};
  ScopedFrontEnd front_;
  std::vector<std::string> failures_;
};

// The PNG's size, from its header.
bool PngSize(const std::string& png, int* width, int* height) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  auto be = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  *width = static_cast<int>(be(16));
  *height = static_cast<int>(be(20));
  return true;
}

TEST_F(Win32Test, ScreenshotIsTheClientAreaAsPng) {
  resources_->AddDialog(9500,
                        "DIALOG 9500 \"Shot\" 300 200\nFONT 9 \"MS Shell Dlg\"\n"
                        "STYLE modal caption sysmenu\n"
                        "CONTROL button 2 \"Close\" 240 180 50 14\n");
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "orv_win32_test_shot.png";
  std::filesystem::remove(path);
  CDialogEx dlg(9500);
  op_.Do([&] { EXPECT_TRUE(SaveScreenshot(dlg, path.wstring())); }).Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  std::ifstream in(path, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), {});
  int width = 0, height = 0;
  ASSERT_TRUE(PngSize(png, &width, &height)) << png.size() << " bytes";
  const BaseUnits u = win32_.UnitsForFont(9, L"MS Shell Dlg");
  const CRect client = DialogUnitsToPixels(0, 0, 300, 200, u.x, u.y);
  EXPECT_EQ(width, client.Width());
  EXPECT_EQ(height, client.Height());
  EXPECT_TRUE(failures_.empty());
  in.close();
  std::filesystem::remove(path);
}

// The same table as the Qt front end's: the rules are shared, the measures native.
TEST_F(Win32Test, TextsThatDoNotFitAreNamed) {
  resources_->AddDialog(9510,
                        "DIALOG 9510 \"\" 300 200\n"
                        "FONT 8 \"MS Shell Dlg\"\n"
                        "STYLE modal caption sysmenu\n"
                        "CONTROL static 31 \"Field size:\" 10 10 60 8\n"
                        "CONTROL static 32 \"A label far too long for it\" 10 20 30 8\n"
                        "CONTROL static 33 \"Unbreakable_word\" 10 30 20 16\n"
                        "CONTROL static 34 \"检定区域:\" 80 10 40 8 right\n"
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
       EXPECT_EQ(ids(), (std::set<int>{32, 33, 41, 43, 44, 45}));
       auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(46));
       list->InsertColumn(0, L"No.", LVCFMT_LEFT, 30);
       list->InsertColumn(1, L"Measured value", LVCFMT_LEFT, 30);
       dlg.SetDlgItemText(31, L"A much longer text than before");
       EXPECT_EQ(ids(), (std::set<int>{31, 32, 33, 41, 43, 44, 45, 46}));
     })
      .Click(IDCANCEL);
  dlg.DoModal();
  EXPECT_TRUE(failures_.empty());
}

// A scripted answer the box has no button for fails the script; the box still goes, answered.
TEST_F(Win32Test, AnAnswerWithoutItsButtonFailsTheScript) {
  resources_->AddDialog(9520,
                        "DIALOG 9520 \"Ask\" 200 100\nFONT 9 \"MS Shell Dlg\"\n"
                        "STYLE modal caption sysmenu\n"
                        "CONTROL button 2 \"Close\" 140 80 50 14\n");
  CDialogEx dlg(9520);
  int answer = 0;
  op_.AnswerMessageBox(IDOK)
      .Do([&] { answer = AfxMessageBox(L"Reset the points?", MB_YESNO | MB_ICONSTOP); })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(answer, IDOK);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("no button for answer 1"), std::string::npos) << failures_[0];
}

}  // namespace
}  // namespace orv::ui
