// orvcali-host: the desktop host of the calibration module on the simulated laser.
//   orvcali-host [--time-factor F] [--shot OUT.png] [--shot-verification OUT.png]
//                [--shot-manual OUT.png]
// --shot marks the verification dialog's maximum figure on the default card, writes a screenshot of
// the window with the marks and exits (0 on success, 1 when marking or writing failed); bad usage
// exits with 2.
// --shot-verification plays the verification dialog's main road in the real window (new file,
// 9 x 9, reset, mark, measure, import, save) with a scripted operator, writes the dialog's
// screenshot after the save and exits; its data folder is a temporary one.
// --shot-manual opens the manual correction dialog on the default card in the real window, writes
// its screenshot and exits (0 when written).
#include <stdlib.h>

#include <QApplication>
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

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr,
               "orvcali-host: %s\nusage: orvcali-host [--time-factor F] [--shot OUT.png] "
               "[--shot-verification OUT.png] [--shot-manual OUT.png]\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString shot;
  QString shot_verification;
  QString shot_manual;
  double time_factor = 0.0;  // 0: not given
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--shot-verification" && i + 1 < args.size()) {
      shot_verification = args[++i];
    } else if (args[i] == "--shot-manual" && i + 1 < args.size()) {
      shot_manual = args[++i];
    } else if (args[i] == "--shot" && i + 1 < args.size()) {
      shot = args[++i];
    } else if (args[i] == "--time-factor" && i + 1 < args.size()) {
      bool ok = false;
      time_factor = args[++i].toDouble(&ok);
      if (!ok || !(time_factor > 0.0)) return Usage("--time-factor needs a number above 0");
    } else {
      return Usage(("unknown argument " + args[i].toStdString()).c_str());
    }
  }

  if (time_factor == 0.0) time_factor = shot_verification.isEmpty() ? 1.0 : 1000.0;
  // The verification run keeps its files and configuration in a folder of its own.
  QTemporaryDir data;
  orv::ui::HeadlessOperator op;
  bool script_failed = false;
  if (!shot_verification.isEmpty()) {
    if (!data.isValid()) return Usage("cannot make a temporary folder");
    setenv("ORVCALI_HOME", data.path().toLocal8Bit().constData(), 1);
    op.SetFailureHandler([&](const std::string& failure) {
      std::fprintf(stderr, "orvcali-host: %s\n", failure.c_str());
      script_failed = true;
    });
  }
  const bool scripted = !shot_verification.isEmpty() || !shot_manual.isEmpty();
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
    window.resize(1100, 720);
    window.show();
    if (!shot.isEmpty()) {
      QTimer::singleShot(0, &window, [&] {
        window.MarkMaxFigure([&](bool marked) {
          window.View()->repaint();
          const bool saved = window.grab().save(shot, "PNG");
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
    status = app.exec();
    AfxSetMainWnd(nullptr);
  }
  orv::ui::SetFrontEnd(nullptr);
  return status;
}
