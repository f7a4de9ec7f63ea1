// orvcali-host: the desktop host of the calibration module on the simulated laser.
//   orvcali-host [--help] [--version] [--time-factor F] [--shot OUT.png]
//                [--shot-verification OUT.png] [--shot-manual OUT.png] [--shot-ccd DIR]
// Without a --shot option it opens the window; the screenshot roads (shot_roads.h) write their
// screenshots and exit with 0 on success and 1 when the road failed. Bad usage exits with 2.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/host/core/host_language.h"
#include "apps/host/core/host_options.h"
#include "apps/host/core/shot_roads.h"
#include "apps/host/host_window.h"
#include "framework/qt/qt_front_end.h"
#include "framework/wnd.h"
#include "hostapi/lang.h"
#include "simhost/sim_mark_mgr.h"

namespace {

// Whether the window system Qt will use can be reached: without a display Qt stops the process
// (status 134) with a message about its plugins; the host says what is missing instead.
bool HasDisplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
      return true;  // the user chose the platform
  }
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string p = platform != nullptr ? platform : "";
  if (p.rfind("xcb", 0) == 0) return set("DISPLAY");
  if (p.rfind("wayland", 0) == 0) return set("WAYLAND_DISPLAY");
  if (!p.empty()) return true;  // offscreen, vnc, ...: no display needed
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orv::host_app;
  QCoreApplication::setApplicationName("orvcali-host");
  QCoreApplication::setApplicationVersion(ORVCALI_VERSION);
  HostOptions options;
  // --help and --version need no display: they are answered before the window system is reached.
  const std::vector<std::string> raw(argv, argv + argc);
  if (AsksForHelpOrVersion(raw)) return ParseHostOptions(raw, &options);
  if (!HasDisplay(argc, argv)) {
    std::fprintf(stderr,
                 "orvcali-host: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (or the one "
                 "QT_QPA_PLATFORM names). Run it in a desktop session, or with "
                 "QT_QPA_PLATFORM=offscreen for the screenshot roads.\n");
    return 2;
  }
  QApplication app(argc, argv);  // takes Qt's own options (-platform ...) out of argv
  std::vector<std::string> args;
  for (const QString& a : app.arguments()) args.push_back(a.toStdString());
  if (const int status = ParseHostOptions(args, &options); status >= 0) return status;
  ShotRoads roads(options);
  std::string error;
  if (!roads.Prepare(&error)) return HostUsage(error);
  // The language the operator chose from the menu, before any text is read.
  UseKeptLanguage();
  // Qt's own texts (the standard buttons, the file dialogs) in the module's language, from
  // Debian's qt6-translations-l10n; English needs none.
  QTranslator qt_texts;
  if (qt_texts.load(QStringLiteral("qtbase_") + QString::fromStdWString(CLang::ChosenLanguage()),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(&qt_texts);
  }
  WarnWhenDataFolderUnwritable();
  orv::ui::QtFrontEnd front_end(roads.Operator());
  orv::ui::SetFrontEnd(&front_end);
  AfxSetAppName(L"orvcali-host");
  int status = 0;
  {
    HostWindow window;
    window.Core().SetTimeFactor(roads.TimeFactor());
    window.Core().SetAsMainWindow(true);
    window.resize(1000, 720);
    front_end.SetMainWindow(&window);
    window.ShowBench();
    window.show();
    roads.Start(window.Core(), window);
    status = app.exec();
    window.Core().SetAsMainWindow(false);
  }
  orv::ui::SetFrontEnd(nullptr);
  return status;
}
