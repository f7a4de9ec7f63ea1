/*
 * Forces English and then Chinese through the process-wide override and compares whole messages,
 * including how limits are formatted. It ends by removing the override, so that later tests in the
 * process see the environment's setting.
 */
#include "framework/framework_text.h"

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

TEST(FrameworkTextTest, MessagesFollowTheLanguageSetting) {
  TextLanguage en = TextLanguage::kEnglish;
  SetFrameworkLanguageForTesting(&en);
  EXPECT_EQ(TextParseInt(), L"Please enter a whole number.");
  EXPECT_EQ(TextRangeReal(20, 1000, 6), L"Please enter a number from 20 to 1000.");
  EXPECT_EQ(TextRangeInt(1, 9), L"Please enter a whole number from 1 to 9.");
  TextLanguage zh = TextLanguage::kChinese;
  SetFrameworkLanguageForTesting(&zh);
  EXPECT_EQ(TextRangeReal(1, 100, 6), L"请输入 1 到 100 之间的数值。");
  SetFrameworkLanguageForTesting(nullptr);
}

}  // namespace
}  // namespace orv::ui
