// orvcali-gallery: opens every dialog template of the module as an empty dialog in the Qt front
// end and, with --screenshot DIR, writes DIR/<id>.png of each. The templates are those compiled
// into the program with the host's scale-line dialog, or with --resources those of a folder
// holding dialogs/ and images/ (a resources/ tree being edited). It checks that every control is
// drawn inside its dialog's client area (controls marked "overhang" excepted) and that its text
// fits it, and exits with 1 when one does not, with 2 on bad usage.
//
//   orvcali-gallery [--help] [--version] --screenshot DIR [--resources FOLDER]
#include <QApplication>
#include <QCommandLineParser>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/common/lang_texts.h"
#include "framework/afx.h"
#include "framework/qt/qt_front_end.h"
#include "hostapi/set_rv_dialog.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "resources/module_resources.h"

namespace {

int Usage(const std::string& problem) {
  std::fprintf(stderr, "orvcali-gallery: %s\nRun 'orvcali-gallery --help' for the options.\n",
               problem.c_str());
  return 2;
}

// The gallery's options, one row each.
struct GalleryOption {
  const char* name;
  const char* value;
  const char* help;
};
const GalleryOption kOptions[] = {
    {"screenshot", "DIR", "write DIR/<id>.png of every dialog template (the folder is created)"},
    {"resources", "FOLDER",
     "read the dialog templates from FOLDER/dialogs (a resources/ tree being edited) instead of "
     "those compiled into the program"},
};

// --help and --version need no display: they are answered before the window system is reached.
bool AsksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?" || arg == "-v" ||
        arg == "--version")
      return true;
  }
  return false;
}

void SetUp(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Every dialog template drawn by the Qt front end; checks that each control lies inside its "
      "dialog.\nExit status: 0 success, 1 a control outside its dialog or a screenshot not "
      "written, 2 bad usage.");
  parser.addHelpOption();
  parser.addVersionOption();
  for (const GalleryOption& o : kOptions) {
    parser.addOption(QCommandLineOption(o.name, o.help, o.value));
  }
}

// Parses arguments; answers --help and --version (exit 0). False on bad usage, after the message.
bool Parse(QCommandLineParser& parser, const QStringList& arguments) {
  if (!parser.parse(arguments)) {
    Usage(parser.errorText().toStdString());
    return false;
  }
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("help-all")) parser.process(arguments);  // prints it and exits with 0
  if (parser.isSet("version")) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    Usage("unexpected argument " + parser.positionalArguments().front().toStdString());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("orvcali-gallery");
  QCoreApplication::setApplicationVersion(ORVCALI_VERSION);
  QCommandLineParser parser;
  SetUp(parser);
  if (AsksForHelpOrVersion(argc, argv)) {
    QCoreApplication core(argc, argv);
    return Parse(parser, core.arguments()) ? 0 : 2;
  }
  QApplication app(argc, argv);
  if (!Parse(parser, app.arguments())) return 2;
  const std::string shots = parser.value("screenshot").toStdString();
  std::string folder = parser.value("resources").toStdString();  // empty: the compiled-in set
  if (shots.empty()) return Usage("--screenshot DIR is needed");
  orv::ui::QtFrontEnd qt;
  orv::ui::ScopedFrontEnd use(&qt);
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
  if (parser.value("resources").isEmpty()) {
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
    qt.Flush();
    QWidget* window = qt.WidgetOf(dlg.m_hWnd);
    QRect client = window ? window->rect() : QRect();
    for (const orv::ui::ControlTemplate& c : dlg.Template()->controls) {
      if (c.overhang) continue;
      for (const auto& child : dlg.m_hWnd->children) {
        if (child->style.line != c.line) continue;
        QWidget* w = qt.WidgetOf(child.get());
        if (!w || !client.contains(w->geometry())) {
          QRect g = w ? w->geometry() : QRect();
          std::fprintf(stderr,
                       "%s/dialogs/%d.dlg line %d: control %d is drawn at %d,%d %dx%d, outside "
                       "the client area %dx%d\n",
                       from, id, c.line, c.id, g.x(), g.y(), g.width(), g.height(), client.width(),
                       client.height());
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
  return faults ? 1 : 0;
}
