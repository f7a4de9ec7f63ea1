// The language tables against the dialogs: every Chinese text of a template and every literal the
// code looks up has its English text, with the same printf marks, and the Chinese table leaves
// the templates and literals as written (it carries only a Chinese text for a Latin template
// text that the dialog shows in Chinese anyway, and a button's text with its key letter).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "framework/dialog_template.h"
#include "framework/local_text.h"
#include "framework/resources.h"
#include "hostapi/lang.h"
#include "hostapi/set_rv_dialog.h"
#include "pictures/picture_words.h"
#include "platform/fault.h"
#include "platform/text_codec.h"
#include "resources/module_resources.h"

namespace {

const std::string kLangDir = ORV_LANG_SOURCE_DIR;
const std::filesystem::path kSourceDir = ORV_SOURCE_DIR;

// A table's text for key read as the file's UTF-8 (the table itself reads in the code page).
std::wstring Utf8Text(const std::string& language, const std::wstring& key) {
  std::ifstream in(kLangDir + "/" + language + ".lng", std::ios::binary);
  const std::string wanted = orv::ToUtf8(key) + "=";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(wanted, 0) == 0) return orv::FromUtf8(line.substr(wanted.size()));
  }
  return L"";
}

bool Ascii(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c > 0x7e && c != L'µ') return false;
  }
  return true;
}

// The printf marks of a text in order ("%s%d").
std::string Marks(const std::wstring& text) {
  static const std::wregex kMark(L"%[-+ #0-9.]*[a-zA-Z]");
  std::string marks;
  for (std::wsregex_iterator it(text.begin(), text.end(), kMark), end; it != end; ++it) {
    marks += orv::ToUtf8(it->str());
  }
  return marks;
}

// The argument marks "%1".."%9" a text holds ("13").
std::string Arguments(const std::wstring& text) {
  std::string found;
  for (char n = '1'; n <= '9'; ++n) {
    if (text.find(std::wstring(L"%") + static_cast<wchar_t>(n)) != std::wstring::npos) found += n;
  }
  return found;
}

TEST(LangTextsTest, EveryChineseTemplateTextHasItsEnglishText) {
  CLang zh(orv::FromUtf8(kLangDir + "/zh_CN.lng"));
  CLang en(orv::FromUtf8(kLangDir + "/en.lng"));
  auto module = orv::module_resources::MakeSet("module");
  std::vector<std::pair<orv::ui::ResourceSet*, int>> dialogs;
  for (int id : module->DialogIds()) dialogs.emplace_back(module.get(), id);
  for (int id : OptPanelResourceHandle()->DialogIds()) {
    dialogs.emplace_back(OptPanelResourceHandle(), id);
  }
  int checked = 0;
  for (const auto& [set, id] : dialogs) {
    std::optional<orv::ui::DialogTemplate> t =
        orv::ui::LoadDialogTemplate(set->DialogText(id).value_or(""));
    ASSERT_TRUE(t) << id;
    std::vector<std::pair<std::wstring, std::wstring>> texts = {
        {orv::ui::TemplateTextKey(*t, nullptr), t->caption}};
    for (const orv::ui::ControlTemplate& c : t->controls) {
      texts.emplace_back(orv::ui::TemplateTextKey(*t, &c), c.text);
    }
    for (const auto& [key, text] : texts) {
      const std::string where = std::to_string(id) + " " + orv::ToUtf8(key);
      if (!Ascii(text)) {
        ++checked;
        ASSERT_TRUE(en.HasString(CString(key))) << where << " \"" << orv::ToUtf8(text) << "\"";
        EXPECT_TRUE(Ascii(en.GetString(CString(key)).str())) << where;
        // Chinese texts stay as written, but for a key letter ("下一步(&N)"). Compared as the
        // file's UTF-8, whatever code page the table is read in here.
        if (zh.HasString(CString(key))) {
          const std::wstring chinese = Utf8Text("zh_CN", key);
          const bool letter = chinese.size() > 4 && chinese[chinese.size() - 4] == L'(' &&
                              chinese[chinese.size() - 3] == L'&' && chinese.back() == L')';
          EXPECT_TRUE(letter && chinese.substr(0, chinese.size() - 4) == text)
              << where << ": Chinese texts stay as written, but for a key letter";
        }
      } else if (zh.HasString(CString(key))) {
        EXPECT_FALSE(Ascii(zh.GetString(CString(key)).str())) << where;
        EXPECT_TRUE(en.HasString(CString(key))) << where;
      }
    }
  }
  EXPECT_GT(checked, 50) << "the templates were not read";
}

// The literals the code looks up: LocalText(L"KEY", L"literal") and WithText(L"KEY", L"literal",
// ...) in the dialogs and the host's programs, and the wizard's stage texts.
TEST(LangTextsTest, EveryLiteralTheCodeLooksUpHasItsEnglishText) {
  CLang zh(orv::FromUtf8(kLangDir + "/zh_CN.lng"));
  CLang en(orv::FromUtf8(kLangDir + "/en.lng"));
  static const std::wregex kCall(L"(?:LocalText|WithText|Text)\\(L\"(LIT_[A-Z0-9_]+|DLG[0-9_]+)\",\\s*L\"((?:[^\"\\\\]|\\\\.)*)\"");
  int found = 0;
  for (const char* folder : {"dialogs", "simhost", "vision", "apps/host"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      const std::wstring code =
          orv::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
      for (std::wsregex_iterator it(code.begin(), code.end(), kCall), end; it != end; ++it) {
        ++found;
        const std::wstring key = (*it)[1].str(), literal = (*it)[2].str();
        const std::string where = entry.path().filename().string() + " " + orv::ToUtf8(key);
        ASSERT_TRUE(en.HasString(CString(key))) << where;
        const std::wstring english = en.GetString(CString(key)).str();
        EXPECT_TRUE(Ascii(english)) << where;
        EXPECT_EQ(Marks(english), Marks(literal)) << where;
        if (key.rfind(L"LIT_", 0) == 0) {
          EXPECT_FALSE(zh.HasString(CString(key))) << where;
        }
      }
    }
  }
  EXPECT_GT(found, 30);
  for (int stage = 0; stage < 4; ++stage) {
    for (const wchar_t* part : {L"TIP1", L"ACTION", L"TIP2"}) {
      const std::wstring key = L"LIT_STAGE" + std::to_wstring(stage) + L"_" + part;
      EXPECT_TRUE(en.HasString(CString(key))) << orv::ToUtf8(key);
      EXPECT_FALSE(zh.HasString(CString(key))) << orv::ToUtf8(key);
    }
  }
}

// Every key the code names as a literal ("IDS_FILE_NO_SUCH": a fault's code, a text the tool or a
// dialog looks up) is in both tables with the same figure marks, so that a fault added in a
// library is worded in both languages and never shows as its key.
TEST(LangTextsTest, EveryKeyTheCodeNamesIsInBothTables) {
  CLang zh(orv::FromUtf8(kLangDir + "/zh_CN.lng"));
  CLang en(orv::FromUtf8(kLangDir + "/en.lng"));
  static const std::regex kKey("\"(IDS_[A-Z0-9_]*[A-Z0-9])\"");
  int found = 0;
  // Build folders and hidden ones are not entered at all: a build folder may hold a Wine prefix,
  // whose drive Z: is a link to the whole file system.
  for (auto it = std::filesystem::recursive_directory_iterator(kSourceDir);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::filesystem::directory_entry& entry = *it;
    const std::filesystem::path& path = entry.path();
    const std::string relative = path.lexically_relative(kSourceDir).generic_string();
    if (relative.rfind("build", 0) == 0 || relative.rfind(".", 0) == 0) {
      if (entry.is_directory()) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = path.extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    if (path.filename().string().find("_test") != std::string::npos) continue;
    std::ifstream in(path);
    const std::string code(std::istreambuf_iterator<char>(in), {});
    for (std::sregex_iterator it(code.begin(), code.end(), kKey), end; it != end; ++it) {
      ++found;
      const std::string key = (*it)[1].str();
      const CString k(orv::FromUtf8(key));
      ASSERT_TRUE(en.HasString(k)) << relative << ": en.lng lacks " << key;
      ASSERT_TRUE(zh.HasString(k)) << relative << ": zh_CN.lng lacks " << key;
      EXPECT_EQ(Arguments(en.GetString(k).str()), Arguments(zh.GetString(k).str())) << key;
    }
  }
  EXPECT_GT(found, 200) << "the code was not read";
}

// The English table compiled into the platform library (faults in English) is en.lng as the
// table reads it where the build puts it (UTF-16 on Windows, read alike on every code page).
TEST(LangTextsTest, TheCompiledEnglishIsTheTable) {
  CLang en(orv::FromUtf8(std::string(ORV_LANG_TABLE_DIR) + "/en.lng"));
  std::ifstream in(kLangDir + "/en.lng");
  int keys = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] == '[') continue;
    const std::string key = line.substr(0, eq);
    ++keys;
    EXPECT_EQ(orv::EnglishTableText(key), orv::ToUtf8(en.GetString(CString(orv::FromUtf8(key))).str()))
        << key;
  }
  EXPECT_GT(keys, 300);
}

// The pictures' words: both tables carry each, so that a picture speaks the dialogs' language.
TEST(LangTextsTest, BothTablesCarryThePicturesWords) {
  for (const char* language : {"zh_CN", "en"}) {
    CLang table(orv::FromUtf8(kLangDir + "/" + language + ".lng"));
    for (const std::string& name : orv::pictures::WordNames()) {
      EXPECT_TRUE(table.HasString(CString(orv::FromUtf8("IDS_PIC_" + name))))
          << language << " lacks IDS_PIC_" << name;
    }
  }
}

}  // namespace
