// ShotRoads: the host's screenshot roads, scripted runs of the window and of the module's dialogs
// that write screenshots and end the program (status 0 when the road succeeded, 1 when not). The
// tests and CI run them offscreen and under a real X server.
//   --shot OUT.png               marks the verification dialog's maximum figure on the default card
//                                and writes a screenshot of the window with the marks.
//   --shot-verification OUT.png  plays the verification dialog's main road (new file, 9 x 9, reset,
//                                mark, measure, import, save) with a scripted operator, writes the
//                                dialog's screenshot after the save, and OUT-picture.png of the
//                                fit's picture opened from the residual line.
//   --shot-manual OUT.png        opens the manual correction dialog on the default card and writes
//                                its screenshot.
//   --shot-ccd DIR               plays the CCD wizard's road on the simulated camera (board, camera
//                                calibration, 3 x 3, 9 x 9, nine-point calibration) and writes a
//                                screenshot per stage and one of the window at the end into DIR.
// The verification and CCD roads keep their files in a temporary data folder. A dialog's
// screenshot fails its road when a label of the chosen language does not fit its control.
// Made and used on the GUI thread; it must outlive the event loop that runs its roads.
#pragma once

#include <string>

#include "apps/host/core/host_options.h"
#include "framework/headless.h"

class HostCore;
class HostShell;

class ShotRoads {
 public:
  // The roads the command line asks for; their paths are made absolute against the working
  // folder, since the roads resolve relative names against their own data folder.
  explicit ShotRoads(const orv::host_app::HostOptions& options);
  ~ShotRoads();  // removes the temporary data folder
  ShotRoads(const ShotRoads&) = delete;
  ShotRoads& operator=(const ShotRoads&) = delete;

  // The simulated laser's speed: --time-factor's, else 1000 times real time for the dialog
  // roads and real time for the window.
  double TimeFactor() const;
  // Before the window is made: the temporary data folder (ORVCALI_HOME) of the roads that keep
  // files, the scripted operator's failure report, and the folder of --shot-ccd. False, with
  // *error, when one cannot be made.
  bool Prepare(std::string* error);
  // The scripted operator the front end is to be given; null when no road plays one.
  orv::ui::HeadlessOperator* Operator();
  // Starts the roads asked for on the host once the event loop runs; each ends it (shell.Quit).
  void Start(HostCore& host, HostShell& shell);

 private:
  bool Scripted() const;

  double time_factor_ = 0.0;   // --time-factor, 0 when not given
  std::wstring window_shot_;   // --shot
  std::wstring verification_;  // --shot-verification
  std::wstring manual_;        // --shot-manual
  std::wstring ccd_;           // --shot-ccd, a folder
  std::wstring data_;          // the temporary data folder, removed at the end
  orv::ui::HeadlessOperator op_;
  bool script_failed_ = false;  // the operator reported a step that failed
};
