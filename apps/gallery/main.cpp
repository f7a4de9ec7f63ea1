// orvcali-gallery: opens every dialog template of the module as an empty dialog in the Qt front
// end and, with --screenshot DIR, writes DIR/<id>.png of each. The templates are those compiled
// into the program, or with --resources those of a folder holding dialogs/ and images/ (a
// resources/ tree being edited). It checks that every control is drawn inside its dialog's client
// area (controls marked "overhang" excepted) and exits with 1 when one is not, with 2 on bad usage.
//
//   orvcali-gallery --screenshot DIR [--resources FOLDER]
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/afx.h"
#include "framework/qt/qt_front_end.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "resources/module_resources.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: orvcali-gallery --screenshot DIR [--resources FOLDER]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots, folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
      shots = argv[++i];
    else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
      folder = argv[++i];
    else
      return Usage();
  }
  if (shots.empty()) return Usage();
  QApplication app(argc, argv);
  orv::ui::QtFrontEnd qt;
  orv::ui::ScopedFrontEnd use(&qt);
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
  std::vector<int> ids = set->DialogIds();
  if (ids.empty()) {
    std::fprintf(stderr, "orvcali-gallery: no dialog templates in %s/dialogs\n", folder.c_str());
    return 1;
  }
  int faults = 0;
  for (int id : ids) {
    CDialogEx dlg(static_cast<UINT>(id));
    if (!dlg.Create(static_cast<UINT>(id))) {
      std::fprintf(stderr, "%s/dialogs/%d.dlg: the dialog cannot be made\n", folder.c_str(), id);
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
                       folder.c_str(), id, c.line, c.id, g.x(), g.y(), g.width(), g.height(),
                       client.width(), client.height());
          ++faults;
        }
      }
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
