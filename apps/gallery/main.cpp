// orvcali-gallery: opens every dialog template of the module as an empty dialog in the front end
// of its system (Qt on Linux, the native one on Windows) and, with --screenshot DIR, writes
// DIR/<id>.png of each. The templates are those compiled into the program with the host's
// scale-line dialog, or with --resources those of a folder holding dialogs/ and images/ (a
// resources/ tree being edited). It checks that every control is drawn inside its dialog's
// client area (controls marked "overhang" excepted) and that its text fits it, and exits with 1
// when one does not, with 2 on bad usage.
//
//   orvcali-gallery [--help] [--version] --screenshot DIR [--resources FOLDER]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "apps/gallery/gallery.h"
#include "dialogs/common/lang_texts.h"
#include "framework/afx.h"
#include "framework/front_end.h"
#include "hostapi/set_rv_dialog.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/valued_options.h"
#include "resources/module_resources.h"

namespace {

int Usage(const std::string& problem) {
  std::fprintf(stderr, "orvcali-gallery: %s\nRun 'orvcali-gallery --help' for the options.\n",
               problem.c_str());
  return 2;
}

// The gallery's options, one row each, in the order of Arguments' fields.
const std::vector<orv::ValuedOption> kOptions = {
    {"screenshot", "DIR", "write DIR/<id>.png of every dialog template (the folder is created)"},
    {"resources", "FOLDER",
     "read the dialog templates from FOLDER/dialogs (a resources/ tree being edited) instead of "
     "those compiled into the program"},
};

void PrintHelp() {
  std::printf(
      "Usage: orvcali-gallery [options]\n"
      "Every dialog template drawn by the front end of this system; checks that each control lies "
      "inside its dialog and that its text fits.\nExit status: 0 success, 1 a control outside its "
      "dialog, a text that does not fit or a screenshot not written, 2 bad usage.\n\nOptions:\n"
      "  -h, --help            show this help\n  -v, --version         show the version\n");
  orv::PrintValuedOptions(kOptions, 24);
}

struct Arguments {
  std::string screenshot;
  std::string resources;
};

// Parses the arguments; -1 to go on, else the exit status (0 after --help or --version, 2 after
// bad usage, with its message).
int Parse(int argc, char** argv, Arguments* out) {
  const std::vector<std::string> args = orv::CommandLineArguments(argc, argv);
  for (size_t i = 1; i < args.size(); ++i) {
    const orv::ProgramQuestion question = orv::QuestionOf(args[i]);
    if (question == orv::ProgramQuestion::kHelp) {
      PrintHelp();
      return 0;
    }
    if (question == orv::ProgramQuestion::kVersion) {
      std::printf("orvcali-gallery %s\n", ORVCALI_VERSION);
      return 0;
    }
  }
  std::vector<std::string> values;
  const std::string problem = orv::ReadValuedOptions(args, kOptions, &values);
  if (!problem.empty()) return Usage(problem);
  out->screenshot = values[0];
  out->resources = values[1];
  return -1;
}

// The client area a control is drawn in: its rectangle, a combo box's closed box one line of the
// dialog font (the template's height is the opened list).
CRect DrawnRect(const orv::ui::WindowState& s) {
  std::lock_guard<std::mutex> lock(s.mu);
  CRect r = s.rect;
  if (s.kind == orv::ui::WindowKind::kCombo)
    r.bottom = r.top + std::min<int>(r.Height(), (14 * s.unit_y + 4) / 8);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int status = Parse(argc, argv, &args); status >= 0) return status;
  const std::string shots = args.screenshot;
  std::string folder = args.resources;  // empty: the compiled-in set
  if (shots.empty()) return Usage("--screenshot DIR is needed");
  std::shared_ptr<void> front_end = orv::gallery::UseFrontEnd(argc, argv);
  orv::UseLanguageTableTexts();  // the templates in the language ORVCALI_LANG names
  std::shared_ptr<orv::ui::ResourceSet> set;
  if (folder.empty()) {
    set = orv::module_resources::MakeSet("module");
    folder = "module";  // names the templates in messages: module/dialogs/<id>.dlg
  } else {
    set = std::make_shared<orv::ui::DirectoryResources>("module", orv::FromUtf8(folder));
  }
  orv::ui::ResourceChain::Instance().Register(set);
  if (!orv::Fs().CreateFolderPath(orv::FromUtf8(shots))) {
    std::fprintf(stderr, "orvcali-gallery: cannot create %s\n", shots.c_str());
    return 1;
  }
  if (set->DialogIds().empty()) {
    std::fprintf(stderr, "orvcali-gallery: no dialog templates in %s/dialogs\n", folder.c_str());
    return 1;
  }
  // Each template with the name of its set for messages; the compiled-in module comes with the
  // host's scale-line dialog, which its verification dialog opens.
  std::vector<std::pair<int, std::string>> dialogs;
  for (int id : set->DialogIds()) dialogs.emplace_back(id, folder);
  if (args.resources.empty()) {
    for (int id : OptPanelResourceHandle()->DialogIds()) dialogs.emplace_back(id, "OptPanel");
  }
  int faults = 0;
  for (const auto& [id, origin] : dialogs) {
    const char* from = origin.c_str();
    CDialogEx dlg(static_cast<UINT>(id));
    if (!dlg.Create(static_cast<UINT>(id))) {
      std::fprintf(stderr, "%s/dialogs/%d.dlg: the dialog cannot be made\n", from, id);
      ++faults;
      continue;
    }
    const CRect client = DrawnRect(*dlg.m_hWnd);
    for (const orv::ui::ControlTemplate& c : dlg.Template()->controls) {
      if (c.overhang) continue;
      for (const auto& child : dlg.m_hWnd->children) {
        if (child->style.line != c.line) continue;
        const CRect g = DrawnRect(*child);
        if (g.left < 0 || g.top < 0 || g.right > client.Width() || g.bottom > client.Height()) {
          std::fprintf(stderr,
                       "%s/dialogs/%d.dlg line %d: control %d is drawn at %d,%d %dx%d, outside "
                       "the client area %dx%d\n",
                       from, id, c.line, c.id, static_cast<int>(g.left), static_cast<int>(g.top),
                       static_cast<int>(g.Width()), static_cast<int>(g.Height()),
                       static_cast<int>(client.Width()), static_cast<int>(client.Height()));
          ++faults;
        }
      }
    }
    for (const std::string& misfit : orv::ui::TextsThatDoNotFit(dlg)) {
      std::fprintf(stderr, "%s/dialogs/%d.dlg: %s\n", from, id, misfit.c_str());
      ++faults;
    }
    std::wstring png = orv::JoinPath(orv::FromUtf8(shots), std::to_wstring(id) + L".png");
    if (!orv::ui::SaveScreenshot(dlg, png)) {
      std::fprintf(stderr, "orvcali-gallery: cannot write %s\n", orv::ToUtf8(png).c_str());
      ++faults;
    } else {
      std::printf("%s\n", orv::ToUtf8(png).c_str());
    }
    dlg.DestroyWindow();
  }
  orv::ui::ResourceChain::Instance().Unregister(set.get());
  front_end.reset();
  return faults ? 1 : 0;
}
