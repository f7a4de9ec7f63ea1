#include "apps/host/core/host_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "apps/host/core/host_texts.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace {

class HostLanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = orv::CreateTempFolder(L"orvcali-host-language-");
    ASSERT_FALSE(home_.empty());
    orv::SetEnvironment("ORVCALI_HOME", orv::ToUtf8(home_).c_str());
    orv::SetEnvironment("ORVCALI_LANG", nullptr);
  }
  void TearDown() override {
    orv::SetEnvironment("ORVCALI_HOME", nullptr);
    orv::SetEnvironment("ORVCALI_LANG", nullptr);
    orv::RemoveTree(home_);
  }
  void WriteChoice(const std::string& text) {
    orv::Fs().CreateFolderPath(home_ + L"/config");
    ASSERT_TRUE(orv::Fs().WriteFileAtomic(home_ + L"/config/host.cfg", text));
  }
  std::wstring home_;
};

// The menu's choice is kept and is the language of the next start: the host's texts and the
// module's (one rule, orv::ChosenLanguage) both follow it.
TEST_F(HostLanguageTest, TheKeptChoiceIsTheNextStartsLanguage) {
  std::string error;
  ASSERT_TRUE(orv::host_app::KeepLanguage("en", &error)) << error;
  EXPECT_EQ(orv::host_app::KeptLanguage(), "en");
  EXPECT_EQ(orv::ChosenLanguage(), "zh_CN");  // this process keeps the language it started with
  orv::host_app::UseKeptLanguage();
  EXPECT_FALSE(orv::host_app::LanguageSetOutside());
  EXPECT_EQ(orv::ChosenLanguage(), "en");
  EXPECT_STREQ(orv::host_app::Say(orv::host_app::kBenchTitle), L"Simulated bench");

  ASSERT_TRUE(orv::host_app::KeepLanguage("zh_CN", &error)) << error;
  orv::SetEnvironment("ORVCALI_LANG", nullptr);
  orv::host_app::UseKeptLanguage();
  EXPECT_EQ(orv::ChosenLanguage(), "zh_CN");
  EXPECT_STREQ(orv::host_app::Say(orv::host_app::kBenchTitle), L"模拟工作台");
}

// ORVCALI_LANG set from outside wins over the kept choice, and the host knows it (it says so).
TEST_F(HostLanguageTest, OrvcaliLangWinsOverTheKeptChoice) {
  WriteChoice("LANGUAGE=en\n");
  orv::SetEnvironment("ORVCALI_LANG", "zh_CN");
  orv::host_app::UseKeptLanguage();
  EXPECT_TRUE(orv::host_app::LanguageSetOutside());
  EXPECT_EQ(orv::ChosenLanguage(), "zh_CN");
}

// A file of another kind is no choice: the default language; an unknown language is not kept.
TEST_F(HostLanguageTest, AChoiceThatIsNoneOfOursIsIgnored) {
  const std::string cases[] = {"", "LANGUAGE=fr\n", "LANGUAGE=../../x\n", "language=en\n",
                               "LANGUAGE=en\n" + std::string(5000, '#')};
  for (const std::string& text : cases) {
    WriteChoice(text);
    orv::SetEnvironment("ORVCALI_LANG", nullptr);
    orv::host_app::UseKeptLanguage();
    EXPECT_EQ(orv::ChosenLanguage(), "zh_CN") << text.substr(0, 40);
  }
  WriteChoice("# kept by the host\r\nLANGUAGE=en\r\n");
  EXPECT_EQ(orv::host_app::KeptLanguage(), "en");
  std::string error;
  EXPECT_FALSE(orv::host_app::KeepLanguage("fr", &error));
  EXPECT_EQ(orv::host_app::KeptLanguage(), "en");
}

}  // namespace
