// orvcali-host: the desktop host of the calibration module on the simulated laser.
//   orvcali-host [--help] [--version] [--time-factor F] [--shot OUT.png]
//                [--shot-verification OUT.png] [--shot-manual OUT.png] [--shot-ccd DIR]
// Without a --shot option it opens the window; the screenshot roads (shot_roads.h) write their
// screenshots and exit with 0 on success and 1 when the road failed. Bad usage exits with 2.
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/host/host_window.h"
#include "apps/host/shot_roads.h"
#include "framework/qt/qt_front_end.h"
#include "framework/wnd.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr, "orvcali-host: %s\nRun 'orvcali-host --help' for the options.\n", problem);
  return 2;
}

// --help and --version need no display: they are answered before the window system is reached.
bool AsksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (orv::QuestionOf(argv[i]) != orv::ProgramQuestion::kNone) return true;
  }
  return false;
}

void SetUp(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "The desktop host of the galvo field-calibration module on a simulated laser: cards, work "
      "surface, interlock and the module's dialogs.\n"
      "Exit status: 0 success, 1 a screenshot road failed, 2 bad usage.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(QCommandLineOption(
      "time-factor",
      "run the simulated laser F times faster than real time (F from 0.001 to 1000000)", "F"));
  ShotRoads::AddOptions(parser);
}

// Parses arguments; answers --help and --version (exit 0). False on bad usage, after the message.
bool Parse(QCommandLineParser& parser, const QStringList& arguments) {
  if (!parser.parse(arguments)) {
    Usage(qPrintable(parser.errorText()));
    return false;
  }
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("help-all")) parser.process(arguments);  // prints it and exits with 0
  if (parser.isSet("version")) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    Usage(qPrintable("unexpected argument " + parser.positionalArguments().front()));
    return false;
  }
  return true;
}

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
  QCoreApplication::setApplicationName("orvcali-host");
  QCoreApplication::setApplicationVersion(ORVCALI_VERSION);
  QCommandLineParser parser;
  SetUp(parser);
  if (AsksForHelpOrVersion(argc, argv)) {
    QCoreApplication core(argc, argv);
    return Parse(parser, core.arguments()) ? 0 : 2;
  }
  if (!HasDisplay(argc, argv)) {
    std::fprintf(stderr,
                 "orvcali-host: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (or the one "
                 "QT_QPA_PLATFORM names). Run it in a desktop session, or with "
                 "QT_QPA_PLATFORM=offscreen for the screenshot roads.\n");
    return 2;
  }
  QApplication app(argc, argv);
  if (!Parse(parser, app.arguments())) return 2;
  // Qt's own texts (the standard buttons, the file dialogs) in the module's language, from
  // Debian's qt6-translations-l10n; English needs none.
  QTranslator qt_texts;
  if (qt_texts.load(QStringLiteral("qtbase_") + QString::fromStdWString(CLang::ChosenLanguage()),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(&qt_texts);
  }
  ShotRoads roads(parser);
  double time_factor = 0.0;  // 0: not given
  if (parser.isSet("time-factor")) {
    bool ok = false;
    time_factor = parser.value("time-factor").toDouble(&ok);
    // A factor near 0 would stop the simulated laser for ever; inf and nan are no factor.
    if (!ok || !(time_factor >= 0.001 && time_factor <= 1e6))
      return Usage("--time-factor needs a number from 0.001 to 1000000");
  }
  if (time_factor == 0.0) time_factor = roads.DefaultTimeFactor();
  std::string error;
  if (!roads.Prepare(&error)) return Usage(error.c_str());
  // The configuration (the correction file in use), the run log and the auto-saves go to the
  // data folder; when it cannot take them, say so now rather than lose them without a word.
  const std::wstring data_folder = orv::DataFolder();
  if (!orv::Fs().FolderWritable(data_folder)) {
    std::fprintf(stderr,
                 "orvcali-host: warning: the data folder %s is no folder this program may write "
                 "(see ORVCALI_HOME); the configuration, the run log and auto-saves are not "
                 "kept\n",
                 orv::ToUtf8(data_folder).c_str());
  }
  orv::ui::QtFrontEnd front_end(roads.Operator());
  orv::ui::SetFrontEnd(&front_end);
  AfxSetAppName(L"orvcali-host");
  int status = 0;
  {
    HostWindow window;
    window.Mgr().SetTimeFactor(time_factor);
    AfxSetMainWnd(&window.Frame());
    window.resize(1000, 720);
    front_end.SetMainWindow(&window);
    window.ShowBench();
    window.show();
    roads.Start(window, app);
    status = app.exec();
    AfxSetMainWnd(nullptr);
  }
  orv::ui::SetFrontEnd(nullptr);
  return status;
}
