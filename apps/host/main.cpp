// orvcali-host: the desktop host of the calibration module on the simulated laser.
//   orvcali-host [--help] [--version] [--time-factor F] [--shot OUT.png]
//                [--shot-verification OUT.png] [--shot-manual OUT.png] [--shot-ccd DIR]
// --shot marks the verification dialog's maximum figure on the default card, writes a screenshot of
// the window with the marks and exits (0 on success, 1 when marking or writing failed); bad usage
// exits with 2.
// --shot-verification plays the verification dialog's main road in the real window (new file,
// 9 x 9, reset, mark, measure, import, save) with a scripted operator, writes the dialog's
// screenshot after the save, and OUT-picture.png of the fit's picture opened from the residual
// line, and exits; its data folder is a temporary one.
// --shot-ccd plays the CCD wizard's road on the simulated camera in the real window (board,
// camera calibration, 3 x 3, 9 x 9, nine-point calibration), writes one screenshot per stage and
// one of the window at the end into DIR and exits; its data folder is a temporary one.
// --shot-manual opens the manual correction dialog on the default card in the real window, writes
// its screenshot and exits (0 when written).
#include <stdlib.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/host/host_window.h"
#include "apps/host/surface_view.h"
#include "framework/headless.h"
#include "framework/qt/qt_front_end.h"
#include "framework/wnd.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr, "orvcali-host: %s\nRun 'orvcali-host --help' for the options.\n", problem);
  return 2;
}

// The host's options: one row each, so that a new screenshot road is one more row here and one
// more branch in main.
struct HostOption {
  const char* name;
  const char* value;  // nullptr: a switch
  const char* help;
};
const HostOption kOptions[] = {
    {"time-factor", "F",
     "run the simulated laser F times faster than real time (F from 0.001 to 1000000)"},
    {"shot", "OUT.png",
     "mark the verification dialog's maximum figure on the default card, write a screenshot of "
     "the window to OUT.png and exit"},
    {"shot-verification", "OUT.png",
     "play the verification dialog's main road with a scripted operator in a temporary data "
     "folder, write the dialog's screenshot after the save to OUT.png and exit"},
    {"shot-manual", "OUT.png",
     "open the manual correction dialog on the default card, write its screenshot to OUT.png "
     "and exit"},
    {"shot-ccd", "DIR",
     "play the CCD wizard's road on the simulated camera with a scripted operator in a temporary "
     "data folder, write a screenshot per stage into DIR and exit"},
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
      "The desktop host of the galvo field-calibration module on a simulated laser: cards, work "
      "surface, interlock and the module's dialogs.\n"
      "Exit status: 0 success, 1 a screenshot road failed, 2 bad usage.");
  parser.addHelpOption();
  parser.addVersionOption();
  for (const HostOption& o : kOptions) {
    parser.addOption(o.value ? QCommandLineOption(o.name, o.help, o.value)
                             : QCommandLineOption(o.name, o.help));
  }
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
  // The roads run in a data folder of their own, against which the module resolves relative
  // names: the output paths are made absolute against the working folder first.
  auto output = [&parser](const char* name) {
    const QString value = parser.value(name);
    return value.isEmpty() ? value : QFileInfo(value).absoluteFilePath();
  };
  const QString shot = output("shot");
  const QString shot_verification = output("shot-verification");
  const QString shot_manual = output("shot-manual");
  const QString shot_ccd = output("shot-ccd");
  double time_factor = 0.0;  // 0: not given
  if (parser.isSet("time-factor")) {
    bool ok = false;
    time_factor = parser.value("time-factor").toDouble(&ok);
    // A factor near 0 would stop the simulated laser for ever; inf and nan are no factor.
    if (!ok || !(time_factor >= 0.001 && time_factor <= 1e6))
      return Usage("--time-factor needs a number from 0.001 to 1000000");
  }

  if (time_factor == 0.0) {
    time_factor = shot_verification.isEmpty() && shot_ccd.isEmpty() ? 1.0 : 1000.0;
  }
  // The verification run keeps its files and configuration in a folder of its own.
  QTemporaryDir data;
  orv::ui::HeadlessOperator op;
  bool script_failed = false;
  if (!shot_verification.isEmpty() || !shot_ccd.isEmpty()) {
    if (!data.isValid()) return Usage("cannot make a temporary folder");
    setenv("ORVCALI_HOME", data.path().toLocal8Bit().constData(), 1);
    op.SetFailureHandler([&](const std::string& failure) {
      std::fprintf(stderr, "orvcali-host: %s\n", failure.c_str());
      script_failed = true;
    });
  }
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
  const bool scripted =
      !shot_verification.isEmpty() || !shot_manual.isEmpty() || !shot_ccd.isEmpty();
  if (!shot_manual.isEmpty()) {
    op.SetFailureHandler([&](const std::string& failure) {
      std::fprintf(stderr, "orvcali-host: %s\n", failure.c_str());
      script_failed = true;
    });
  }
  orv::ui::QtFrontEnd front_end(scripted ? &op : nullptr);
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
    if (!shot.isEmpty()) {
      QTimer::singleShot(0, &window, [&] {
        window.MarkMaxFigure([&](bool marked) {
          window.View()->repaint();
          const bool saved = orv::ui::WritePng(window.grab(), shot.toStdWString());
          if (!marked) std::fprintf(stderr, "orvcali-host: the figure was not marked\n");
          if (!saved) std::fprintf(stderr, "orvcali-host: cannot write %s\n", qPrintable(shot));
          app.exit(marked && saved ? 0 : 1);
        });
      });
    }
    if (!shot_verification.isEmpty()) {
      QTimer::singleShot(0, &window, [&] {
        window.RunVerificationShot(
            &op, data.path().toStdWString(), shot_verification.toStdWString(), [&](bool ok) {
              if (!ok) std::fprintf(stderr, "orvcali-host: the verification run failed\n");
              app.exit(ok && !script_failed ? 0 : 1);
            });
      });
    }
    if (!shot_manual.isEmpty()) {
      QTimer::singleShot(0, &window, [&] {
        window.RunManualShot(&op, shot_manual.toStdWString(), [&](bool ok) {
          if (!ok) std::fprintf(stderr, "orvcali-host: cannot write %s\n", qPrintable(shot_manual));
          app.exit(ok && !script_failed ? 0 : 1);
        });
      });
    }
    if (!shot_ccd.isEmpty()) {
      if (!QDir().mkpath(shot_ccd)) return Usage("cannot make the folder of --shot-ccd");
      QTimer::singleShot(0, &window, [&] {
        window.RunCcdShot(&op, shot_ccd.toStdWString(), [&](bool ok) {
          if (!ok) std::fprintf(stderr, "orvcali-host: the CCD run failed\n");
          app.exit(ok && !script_failed ? 0 : 1);
        });
      });
    }
    status = app.exec();
    AfxSetMainWnd(nullptr);
  }
  orv::ui::SetFrontEnd(nullptr);
  return status;
}
