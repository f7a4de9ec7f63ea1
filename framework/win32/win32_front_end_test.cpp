// What the rule tests do not reach on the Win32 front end: the screenshot hook and a scripted
// answer the box has no button for. Under Wine, on the X server of the test run.
#include "framework/win32/win32_front_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
