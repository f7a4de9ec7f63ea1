#include "platform/fault.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/language.h"
#include "platform/process.h"

namespace orv {
namespace {

TEST(Fault, IsWordedWithItsArgumentsInTheTablesLanguage) {
  const std::map<std::string, std::string> zh = {
      {"READ", "%1：%2"}, {"NOT_REGULAR", "是%1，不是普通文件"}, {"FIFO", "管道"}};
  const FaultTable table = [&zh](const std::string& code) {
    const auto it = zh.find(code);
    return it == zh.end() ? std::string() : it->second;
  };
  const struct {
    Fault fault;
    std::string words;
  } cases[] = {
      {Fault(), ""},
      {Fault("FIFO"), "管道"},
      // A fault argument is worded in the same table, a text argument stays as it is.
      {Fault("READ", {"a.cor", Fault("NOT_REGULAR", {Fault("FIFO")})}), "a.cor：是管道，不是普通文件"},
      // A missing argument leaves its mark; a code the table lacks shows as itself.
      {Fault("READ", {"a.cor"}), "a.cor：%2"},
      {Fault("IDS_NOWHERE", {"x"}), "IDS_NOWHERE"},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.fault, table), c.words) << c.fault.code;
}

TEST(Fault, EnglishComesFromTheCompiledTable) {
  EXPECT_EQ(EnglishText(Fault("IDS_FILE_NO_SUCH")), "no such file");
  EXPECT_EQ(EnglishText(Fault("IDS_FILE_NOT_REGULAR", {Fault("IDS_FILE_KIND_FIFO")})),
            "is a FIFO, not a regular file");
  EXPECT_EQ(EnglishTableText("IDS_NO_SUCH_KEY"), "");
  EXPECT_EQ(FillArgs("%1%% of %2, %3", {"50", "9"}), "50%% of 9, %3");
}

TEST(Language, OneRuleForEveryProgram) {
  const struct {
    const char* setting;  // ORVCALI_LANG; nullptr: unset
    bool follow_user;
    const char* lang;     // LANG (LC_ALL and LC_MESSAGES unset)
    const char* chosen;
  } cases[] = {
      {"en", false, "zh_CN.UTF-8", "en"},
      {"zh_CN", true, "en_US.UTF-8", "zh_CN"},
      {"de", false, nullptr, "de"},
      // Unset, or no plain name (it would become part of a path): the host's zh_CN, or the user's.
      {nullptr, false, "en_US.UTF-8", "zh_CN"},
      {"../x", false, "en_US.UTF-8", "zh_CN"},
      {"", true, "en_US.UTF-8", "en"},
      {nullptr, true, "zh_TW.UTF-8", "zh_CN"},
      {nullptr, true, "C.UTF-8", "en"},
      {"en_US.UTF-8", true, "zh_CN.UTF-8", "zh_CN"},
  };
  if (kWindowsBuild) GTEST_SKIP() << "the user's language is the display language there";
  for (const auto& c : cases) {
    SetEnvironment("ORVCALI_LANG", c.setting);
    SetEnvironment("LC_ALL", nullptr);
    SetEnvironment("LC_MESSAGES", nullptr);
    SetEnvironment("LANG", c.lang);
    FollowUserLanguage(c.follow_user);
    EXPECT_EQ(ChosenLanguage(), c.chosen)
        << (c.setting ? c.setting : "(unset)") << " follow " << c.follow_user;
  }
  FollowUserLanguage(false);
  SetEnvironment("ORVCALI_LANG", nullptr);
  SetEnvironment("LANG", nullptr);
}

TEST(Language, EnglishIsTheLanguagePartEn) {
  for (const auto& [name, part] : std::map<std::string, std::string>{
           {"en", "en"}, {"en_US", "en"}, {"zh-CN", "zh"}, {"english", "english"}}) {
    EXPECT_EQ(LanguagePart(name), part) << name;
  }
}

}  // namespace
}  // namespace orv
