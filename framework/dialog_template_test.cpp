/*
 * Checks the template path from text to live window: parsing and its error messages, lookup
 * through the resource chain, reading from a directory, then dialogs created from the module's
 * templates and from one with replaced texts. The last test compares the compiled resources with
 * their source files. ResourceChain::Instance() and the text source are shared by the whole
 * process, so the tests that change them put them back before they end; a set left registered
 * could answer lookups in a later test.
 */
#include "framework/dialog_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "framework/dialog.h"
#include "framework/local_text.h"
#include "framework/resources.h"
#include "platform/text_codec.h"
#include "resources/module_resources.h"

namespace orv::ui {
namespace {

// One text covers the cases that are easy to break: a comment, a blank line, a CRLF ending, both
// escapes, an unnamed control and a comment after flags.
TEST(DialogTemplateTest, ParsesEveryLineKind) {
  const char* text =
      "# verification dialog\n"
      "\n"
      "DIALOG 102 \"振镜检定 \\\"x\\\" \\\\\" 438 371\r\n"
      "FONT 9 \"MS Shell Dlg\"\n"
      "STYLE modal caption sysmenu\n"
      "CONTROL static 18026 \"检定区域:\" 115 35 40 8 right\n"
      "CONTROL static -1 \"mm\" 94 35 12 8\n"
      "CONTROL combo 18029 \"\" 329 115 73 104 items=\"3X3|5x5|9x9\" tabstop\n"
      "CONTROL grid 1004 \"\" 9 56 238 308 class=\"MFCGridCtrl\"\n"
      "CONTROL bitmap 18074 \"\" 9 16 280 20 image=18029 hidden disabled  # banner\n";
  std::string error;
  std::optional<DialogTemplate> t = LoadDialogTemplate(text, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->id, 102);
  EXPECT_EQ(t->caption, L"振镜检定 \"x\" \\");
  EXPECT_EQ(t->width, 438);
  EXPECT_EQ(t->height, 371);
  EXPECT_EQ(t->font_points, 9);
  EXPECT_EQ(t->font_face, L"MS Shell Dlg");
  EXPECT_TRUE(t->modal && t->caption_bar && t->sysmenu);
  EXPECT_FALSE(t->child || t->resizable);
  ASSERT_EQ(t->controls.size(), 5u);
  EXPECT_EQ(t->controls[0].text, L"检定区域:");
  EXPECT_TRUE(t->controls[0].right);
  EXPECT_EQ(t->controls[1].id, -1);
  const ControlTemplate* combo = t->Find(18029);
  ASSERT_TRUE(combo);
  // The tabstop flag follows the quoted list on the same line, so this also shows that the closing
  // quote ends the items value.
  EXPECT_EQ(combo->items, (std::vector<std::wstring>{L"3X3", L"5x5", L"9x9"}));
  EXPECT_EQ(t->Find(1004)->class_name, L"MFCGridCtrl");
  EXPECT_EQ(t->controls[4].kind, ControlKind::kBitmap);
  EXPECT_EQ(t->controls[4].image, 18029);
  EXPECT_TRUE(t->controls[4].hidden && t->controls[4].disabled);
  EXPECT_EQ(t->controls[4].line, 10);
  EXPECT_FALSE(t->controls[0].TakesTabStop());
  // The grid's line does not say tabstop; the result comes from its kind.
  EXPECT_TRUE(t->Find(1004)->TakesTabStop());
}

TEST(DialogTemplateTest, ReportsTheLineOfAMalformedTemplate) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: no DIALOG line"},
      {"FONT 8 \"x\"\n", "line 1: FONT before the DIALOG line"},
      {"DIALOG 1 \"a\" 10\n", "line 1: expected DIALOG"},
      {"DIALOG 1 \"a\" 10 0\n", "line 1: the dialog's width and height must be positive"},
      {"DIALOG 1 \"a\" 10 10\nCONTROL knob 5 \"\" 1 2 3 4\n", "line 2: unknown control kind knob"},
      {"DIALOG 1 \"a\" 10 10\n\nCONTROL edit 5 \"\" 1 2 3 4 shiny\n", "line 3: unknown flag shiny"},
      {"DIALOG 1 \"a\" 10 10\nCONTROL edit x \"\" 1 2 3 4\n", "line 2: the control's id"},
      {"DIALOG 1 \"a 10 10\n", "line 1: unterminated string"},
      {"DIALOG 1 \"a\" 10 10\nSTYLE modal wobbly\n", "line 2: unknown style wobbly"},
      {"DIALOG 1 \"a\" 10 10\nCONTROL icon 5 \"\" 1 2 3 4 image=x\n", "line 2: image=x"},
      {"DIALOG 1 \"a\" 10 10\nDIALOG 2 \"b\" 10 10\n", "line 2: a second DIALOG line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LoadDialogTemplate(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(ResourceChainTest, SearchesThePreferredSetThenRegistrationOrder) {
  auto first = std::make_shared<MemoryResources>("first");
  // The two sets share id 7001 with different captions, so the caption found tells which set
  // answered. 7002 exists only in the second set, and 7003 has an unclosed caption.
  auto second = std::make_shared<MemoryResources>("second");
  first->AddDialog(7001, "DIALOG 7001 \"first\" 10 10\n");
  second->AddDialog(7001, "DIALOG 7001 \"second\" 10 10\n");
  second->AddDialog(7002, "DIALOG 7002 \"only second\" 10 10\n");
  second->AddDialog(7003, "DIALOG 7003 \"bad\n");
  ResourceChain& chain = ResourceChain::Instance();
  chain.Register(first);
  chain.Register(second);
  EXPECT_EQ(chain.FindDialog(7001)->caption, L"first");
  EXPECT_EQ(chain.FindDialog(7002)->caption, L"only second");
  std::string error;
  EXPECT_FALSE(chain.FindDialog(7003, &error));
  // The chain puts the set's name and the template's path before the parser's own message, so a
  // bad template can be traced to its source.
  EXPECT_EQ(error, "second: dialogs/7003.dlg line 1: unterminated string");
  EXPECT_FALSE(chain.FindDialog(7999, &error));

  HINSTANCE previous = AfxGetResourceHandle();
  // A set's address serves as its resource handle. While it is current, that set is asked before
  // the registration order applies, so 7001 changes from "first" to "second".
  AfxSetResourceHandle(second.get());
  EXPECT_EQ(chain.FindDialog(7001)->caption, L"second");
  // The handle must go back before the sets are released, or it would keep pointing at a destroyed
  // one.
  AfxSetResourceHandle(previous);
  EXPECT_EQ(chain.FindDialog(7001)->caption, L"first");

  chain.Unregister(first.get());
  chain.Unregister(second.get());
  EXPECT_FALSE(chain.FindDialog(7001));
}

TEST(ResourceChainTest, DirectoryResourcesFindTemplatesAndImagesById) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  fs::path root = fs::temp_directory_path() / ("orv_res_" + std::to_string(::getpid()));
  fs::create_directories(root / "dialogs");
  fs::create_directories(root / "images");
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // set reads it.
  std::ofstream(root / "dialogs" / "108.dlg") << "DIALOG 108 \"手工校正\" 366 252\n";
  std::ofstream(root / "dialogs" / "notes.txt") << "x";
  std::ofstream(root / "images" / "103.png") << "png";
  DirectoryResources set("module", root.wstring());
  // notes.txt lies in the same folder and must not be listed.
  EXPECT_EQ(set.DialogIds(), std::vector<int>{108});
  EXPECT_TRUE(set.DialogText(108));
  EXPECT_FALSE(set.DialogText(109));
  EXPECT_EQ(set.ImageData(103), "png");
  EXPECT_FALSE(set.ImageData(104));
  fs::remove_all(root);
}

}  // namespace
}  // namespace orv::ui

namespace orv::ui {
namespace {

// The module's own templates: each parses, and a dialog made from it has every control of the
// template, inside its client area unless marked as reaching past the edge.
TEST(ModuleTemplatesTest, EveryTemplateCreatesItsControlsInsideTheDialog) {
  auto set = orv::module_resources::MakeSet("module");
  ResourceChain::Instance().Register(set);
  std::vector<int> ids = set->DialogIds();
  // The exact list is part of the test: adding or removing a module template means changing it
  // here, in ascending order.
  EXPECT_EQ(ids, (std::vector<int>{102, 108, 18004, 18006, 18008, 18033, 18090}));
  for (int id : ids) {
    CDialogEx dlg(static_cast<UINT>(id));
    ASSERT_TRUE(dlg.Create(static_cast<UINT>(id))) << id;
    const DialogTemplate* t = dlg.Template();
    CRect client;
    dlg.GetClientRect(&client);
    for (const ControlTemplate& c : t->controls) {
      // Unnamed controls share the id -1, so GetDlgItem could not tell them apart.
      if (c.id == -1) continue;
      CWnd* w = dlg.GetDlgItem(c.id);
      ASSERT_TRUE(w) << id << " control " << c.id;
      CRect r;
      w->GetWindowRect(&r);
      // GetWindowRect gives screen coordinates, while the client rectangle starts at 0,0; both
      // must be in the same system before they are compared.
      dlg.ScreenToClient(&r);
      bool inside =
          r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom;
      EXPECT_TRUE(inside || c.overhang) << id << " control " << c.id;
      // Compared in both directions: a control marked hidden must not show, and one without the
      // mark must.
      EXPECT_EQ(w->IsWindowVisible() != FALSE, !c.hidden) << id << " control " << c.id;
    }
    dlg.DestroyWindow();
  }
  ResourceChain::Instance().Unregister(set.get());
}

// A dialog made while a text source is set shows the source's texts for the keys it has (the
// caption, a named control, the second unnamed label) and the template's elsewhere; literals the
// same; without a source everything as written.
TEST(LocalTextTest, TemplatesAndLiteralsTakeTheSourcesTexts) {
  struct Table : TextSource {
    bool Find(const std::wstring& key, std::wstring* text) const override {
      static const std::map<std::wstring, std::wstring> kTexts = {
          {L"DLG901", L"Verification"}, {L"DLG901_7", L"Save"}, {L"DLG901_S2", L"inch"},
          {L"LIT_DONE", L"Done"}, {L"DLG901_8", L""}};
      auto it = kTexts.find(key);
      if (it == kTexts.end()) return false;
      *text = it->second;
      return true;
    }
  } table;
  auto set = std::make_shared<MemoryResources>("texts");
  set->AddDialog(901,
                 "DIALOG 901 \"振镜检定\" 100 60\nFONT 8 \"MS Shell Dlg\"\nSTYLE modal caption\n"
                 "CONTROL static -1 \"mm\" 1 1 10 8\nCONTROL button 7 \"保存\" 1 12 30 14\n"
                 "CONTROL static -1 \"mm\" 1 30 10 8\nCONTROL button 8 \"关闭\" 40 12 30 14\n");
  ResourceChain::Instance().Register(set);
  // The pass without a source comes second, which shows that the replaced texts do not stick to
  // the template. It also leaves the source null, so no pointer to the local table outlives this
  // test.
  for (bool with_source : {true, false}) {
    SetTextSource(with_source ? &table : nullptr);
    CDialogEx dlg(901);
    ASSERT_TRUE(dlg.Create(901));
    CString caption, save, close;
    dlg.GetWindowText(caption);
    dlg.GetDlgItemText(7, save);
    dlg.GetDlgItemText(8, close);  // an empty text in the table keeps the template's
    EXPECT_EQ(caption, with_source ? L"Verification" : L"振镜检定");
    EXPECT_EQ(save, with_source ? L"Save" : L"保存");
    EXPECT_EQ(close, L"关闭");
    const DialogTemplate& t = *dlg.Template();
    // The first unnamed label has the same text as the second but no entry in the table, so it
    // keeps "mm" in both passes.
    EXPECT_EQ(t.controls[0].text, L"mm");
    EXPECT_EQ(t.controls[2].text, with_source ? L"inch" : L"mm");
    // Unnamed controls are numbered among themselves: controls[2] is the third control but the
    // second with id -1, hence S2. The key is the same with and without a source.
    EXPECT_EQ(TemplateTextKey(t, &t.controls[2]), L"DLG901_S2");
    EXPECT_EQ(LocalText(L"LIT_DONE", L"导入成功"), with_source ? L"Done" : L"导入成功");
    EXPECT_EQ(LocalText(L"LIT_OTHER", L"保存成功"), L"保存成功");
    dlg.DestroyWindow();
  }
  ResourceChain::Instance().Unregister(set.get());
}

// What the build compiled into the module is, byte for byte, the resource files, and every image
// of the manifest is found through the chain.
TEST(ModuleTemplatesTest, CompiledResourcesAreTheResourceFiles) {
  const std::filesystem::path root = ORV_RESOURCE_DIR;
  auto read = [](const std::filesystem::path& p) {
    // Binary mode prevents newline translation, which would spoil the byte comparison on platforms
    // that do it.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto set = orv::module_resources::MakeSet("module");
  DirectoryResources files("files", root.wstring());
  // Comparing the id lists first catches a template present on one side only; the loop then
  // compares the texts.
  EXPECT_EQ(set->DialogIds(), files.DialogIds());
  for (int id : files.DialogIds()) EXPECT_EQ(set->DialogText(id), files.DialogText(id)) << id;
  std::ifstream manifest(root / "images" / "manifest.txt");
  std::string kind;
  int id = 0, width = 0, height = 0, images = 0;
  ResourceChain::Instance().Register(set);
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    // Blank lines, comments and lines that do not start with a word and three numbers are skipped
    // without a failure.
    if (line.empty() || line[0] == '#' || !(fields >> kind >> id >> width >> height)) continue;
    ++images;
    const std::string png = read(root / "images" / (std::to_string(id) + ".png"));
    // The eight bytes are the standard PNG signature. A missing file reads as an empty string and
    // fails here, so two absent images cannot pass as equal.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << id;
    EXPECT_EQ(set->ImageData(id), png) << id;
    EXPECT_EQ(ResourceChain::Instance().FindImage(id), png) << id;
  }
  ResourceChain::Instance().Unregister(set.get());
  // Guards against a test that checks nothing: if the manifest cannot be opened, the loop does not
  // run and images stays 0.
  EXPECT_GT(images, 0);
  EXPECT_FALSE(set->ImageData(1));
  // With the set unregistered, the chain must answer with an empty string. This also depends on
  // earlier tests having removed their own sets.
  EXPECT_EQ(ResourceChain::Instance().FindImage(103), "");
}

}  // namespace
}  // namespace orv::ui
