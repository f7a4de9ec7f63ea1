#include "hostapi/lang.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/testing/data_folder.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace {

const std::string kLangDir = ORV_LANG_SOURCE_DIR;
// The tables as the build puts them beside the libraries (Windows: UTF-16, for every code page).
const std::string kTableDir = ORV_LANG_TABLE_DIR;

// The project's key list: every key the module looks up, one a line, '#' starts a comment.
std::vector<std::wstring> ProjectKeys() {
  std::ifstream in(kLangDir + "/keys.txt");
  std::vector<std::wstring> keys;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    keys.push_back(orv::FromUtf8(line));
  }
  return keys;
}

// The table's reader ends a value at a second '=' ("a = b" reads "a "): no text may hold one.
TEST(LangTest, NoTextHoldsAnEqualsSign) {
  for (const char* language : {"zh_CN", "en"}) {
    std::ifstream in(kLangDir + "/" + language + ".lng");
    ASSERT_TRUE(in) << language;
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      EXPECT_EQ(line.find('=', eq + 1), std::string::npos) << language << ": " << line;
    }
  }
}

TEST(LangTest, BothTablesCoverEveryKeyOfTheProject) {
  // The code page a test entry runs the tables under (host_lang_cp936_test) is the one in use.
  if (const char* code_page = std::getenv("ORV_TEST_CODE_PAGE")) {
    ASSERT_EQ(orv::AnsiCodePage(), code_page);
  }
  const std::vector<std::wstring> keys = ProjectKeys();
  ASSERT_GE(keys.size(), 30u) << "lang/keys.txt is missing or short";
  for (const char* language : {"zh_CN", "en"}) {
    CLang table(orv::FromUtf8(kTableDir + "/" + language + ".lng"));
    EXPECT_EQ(table.Language(), orv::FromUtf8(language));
    for (const std::wstring& key : keys) {
      EXPECT_TRUE(table.HasString(CString(key))) << language << " lacks " << orv::ToUtf8(key);
    }
  }
  CLang zh(orv::FromUtf8(kTableDir + "/zh_CN.lng"));
  CLang en(orv::FromUtf8(kTableDir + "/en.lng"));
  // A translation keeps every figure mark ("%1" to "%9") of its text, or a figure is lost.
  auto marks = [](const CString& text) {
    std::string found;
    for (char n = '1'; n <= '9'; ++n) {
      if (text.Find((std::wstring(L"%") + static_cast<wchar_t>(n)).c_str()) >= 0) found += n;
    }
    return found;
  };
  for (const std::wstring& key : keys) {
    EXPECT_EQ(marks(en.GetString(CString(key))), marks(zh.GetString(CString(key))))
        << orv::ToUtf8(key);
  }
  EXPECT_EQ(zh.GetString(L"IDC_MARK_MAX"), L"标刻最大图形(&M)");
  EXPECT_EQ(zh.GetString(L"idc_mark_max"), L"标刻最大图形(&M)");  // keys ignore case
  EXPECT_EQ(en.GetString(L"IDS_CALIB_XV-REAL"), L"X measured");
  // The verification dialog's fit texts, as they were before they moved into the tables.
  EXPECT_EQ(zh.GetString(L"IDS_FIT_RESIDUAL_HEAD"), L"残差(µm)");
  EXPECT_EQ(zh.GetString(L"IDS_FIT_SUMMARY"), L"残差 RMS %1 µm, 最大 %2 µm, 可疑点 %3");
  EXPECT_EQ(zh.GetString(L"IDS_FIT_UNFIT"), L"这些测量值无法拟合");
}

TEST(LangTest, MissingKeyGivesTheKeyAndOneLogLine) {
  orv::VirtualClock clock;  // 2024-03-05, the run log's day folder
  orv::SetProcessClock(&clock);
  const char kTable[] = "[FileBegin]\r\n[lang]\r\nIDC_OK=Fine\r\n[FileEnd]\r\n";
  orv_testing::DataFolder home;  // also the run log's folder
  home.Put(home.Path(L"lang/xx.lng"), kTable);
  {
    CLang table(home.Path(L"lang/xx.lng"));
    EXPECT_EQ(table.GetString(L"IDC_OK"), L"Fine");
    EXPECT_EQ(table.GetString(L"IDS_NOT_THERE"), L"IDS_NOT_THERE");
    EXPECT_EQ(table.GetString(L"IDS_NOT_THERE"), L"IDS_NOT_THERE");
    CLang missing(home.Path(L"lang/none.lng"));
    EXPECT_EQ(missing.GetString(L"IDC_OK"), L"IDC_OK");
  }
  const std::string log = home.Get(home.Path(L"Log/20240305/run.log"));
  size_t lines = 0;
  for (size_t at = log.find("IDS_NOT_THERE"); at != std::string::npos;
       at = log.find("IDS_NOT_THERE", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << log;
  // The table is never written back.
  EXPECT_EQ(home.Get(home.Path(L"lang/xx.lng")), kTable);
  orv::SetProcessClock(nullptr);
}

// A table that cannot be read (missing, beyond the program files' cap, empty) never turns the
// language to another: the English built into the program stands in, and the table says why.
TEST(LangTest, AnUnreadableTableGivesTheBuiltInEnglishAndSaysWhy) {
  orv_testing::DataFolder home;
  home.Put(home.Path(L"lang/empty.lng"), "");
  home.Put(home.Path(L"lang/large.lng"),
           "[lang]\r\n" + std::string(orv::kMaxProgramFileBytes, 'x') + "\r\n");
  const struct {
    const wchar_t* name;
    const char* why;
  } cases[] = {{L"lang/none.lng", "no such file"},
               {L"lang/empty.lng", "is empty"},
               {L"lang/large.lng", "is larger than 1 MB"}};
  for (const auto& c : cases) {
    const std::unique_ptr<CLang> table = CLang::OrBuiltInEnglish(home.Path(c.name));
    const std::string name = orv::ToUtf8(c.name);
    EXPECT_EQ(table->GetString(L"IDS_CLI_WARNING"),
              CString(orv::FromUtf8(orv::EnglishTableText("IDS_CLI_WARNING"))))
        << name;
    EXPECT_TRUE(table->HasString(L"IDS_CLI_WARNING")) << name;
    EXPECT_EQ(table->Language(), L"en") << name;
    const std::string said = orv::EnglishText(table->Problem());
    EXPECT_NE(said.find("the language table " + orv::ToUtf8(home.Path(c.name)) +
                        " cannot be read (" + c.why),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the English built into the program is used"), std::string::npos) << said;
  }
  // The table of a readable file is that file's, with nothing to say.
  home.Put(home.Path(L"lang/xx.lng"), "[lang]\r\nIDC_OK=Fine\r\n");
  const std::unique_ptr<CLang> read = CLang::OrBuiltInEnglish(home.Path(L"lang/xx.lng"));
  EXPECT_EQ(read->GetString(L"IDC_OK"), L"Fine");
  EXPECT_FALSE(read->Problem());
}

TEST(LangTest, LanguageSettingIsAPlainName) {
  struct Case {
    const char* setting;
    const wchar_t* language;
  } cases[] = {{nullptr, L"zh_CN"},       {"", L"zh_CN"},     {"en", L"en"}, {"zh_CN", L"zh_CN"},
               {"../../etc/x", L"zh_CN"}, {"en/..", L"zh_CN"}};
  for (const Case& c : cases) {
    if (c.setting == nullptr) {
      orv::SetEnvironment("ORVCALI_LANG", nullptr);
    } else {
      orv::SetEnvironment("ORVCALI_LANG", c.setting);
    }
    EXPECT_EQ(CLang::ChosenLanguage(), c.language) << (c.setting ? c.setting : "(unset)");
  }
  orv::SetEnvironment("ORVCALI_LANG", nullptr);
}

}  // namespace
