#include "apps/host/core/shot_roads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "apps/host/core/host_core.h"
#include "simhost/sim_mark_mgr.h"
#include "dialogs/ccd/dlg_ccd_cal.h"
#include "dialogs/common/figures.h"
#include "dialogs/manual/dlg_cal_man.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "dialogs/verification/sim_bench.h"
#include "framework/local_text.h"
#include "framework/message_queue.h"
#include "framework/front_end.h"
#include "framework/window_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"
#include "resources/resource_ids.h"

namespace {

// A screenshot of the dialog, and its texts measured against their controls: a road fails when
// the picture cannot be written or a label of the chosen language does not fit.
bool ShotOf(CWnd& dialog, const std::wstring& path) {
  const bool saved = orv::ui::SaveScreenshot(dialog, path);
  const std::vector<std::string> misfits = orv::ui::TextsThatDoNotFit(dialog);
  for (const std::string& m : misfits) {
    std::fprintf(stderr, "orvcali-host: %s: %s\n", orv::ToUtf8(path).c_str(), m.c_str());
  }
  return saved && misfits.empty();
}

// The fit picture's screenshot beside the dialog's: "shot.png" gives "shot-picture.png".
std::wstring PictureShotPath(const std::wstring& shot) {
  const size_t dot = shot.rfind(L'.');
  const size_t slash = shot.rfind(L'/');
  const bool has_ext = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (has_ext ? shot.substr(0, dot) : shot) + L"-picture" +
         (has_ext ? shot.substr(dot) : L".png");
}

// The window with the verification dialog's maximum figure marked on the chosen card.
void RunWindowShot(HostCore& window, HostShell& shell, const std::wstring& shot,
                   std::function<void(bool)> done) {
  // The run has repainted the surface with its marks before it calls back.
  window.MarkMaxFigure([&shell, shot, done](bool marked) {
    const bool saved = shell.SaveWindowShot(shot);
    if (!marked) std::fprintf(stderr, "orvcali-host: the figure was not marked\n");
    if (!saved) std::fprintf(stderr, "orvcali-host: cannot write %s\n", orv::ToUtf8(shot).c_str());
    done(marked && saved);
  });
}

// The manual correction dialog on the chosen card with op, its screenshot, closed.
void RunManualShot(HostCore& window, orv::ui::HeadlessOperator* op, const std::wstring& shot,
                   std::function<void(bool)> done) {
  auto ok = std::make_shared<bool>(false);
  const tagLmcPar card = (*window.Mgr().m_pLmcPars)[window.ChosenCard()];
  window.RunDialog(
      [&window, op, shot, ok, card] {
        CDlgCalMan dialog(card, &window.Mgr(), window.Pen(), nullptr);
        op->Do([&] { *ok = ShotOf(dialog, shot); }).Click(IDCANCEL);
        dialog.DoModal();
      },
      [ok, done] { done(*ok); });
}

// The verification dialog's main road on the first card, played by op: new file in folder, 9 x 9,
// reset, mark the correction points, measure them, import, save; then the dialog's screenshot and
// the fit picture's, and both closed.
void RunVerificationShot(HostCore& window, HostShell& shell, orv::ui::HeadlessOperator* op,
                         const std::wstring& folder, const std::wstring& shot,
                         std::function<void(bool)> done) {
  auto ok = std::make_shared<bool>(false);
  CSimMarkMgr& mgr = window.Mgr();
  // The first card marks through the file the dialog saves, as a host configured for it would.
  const std::wstring cor = folder + L"/field.cor";
  const std::wstring measured = folder + L"/measured.txt";
  tagLmcPar& live = (*mgr.m_pLmcPars)[0];
  live.nUseCorFile = 1;
  live.strCorFile = cor.c_str();
  window.RunDialog(
      [&mgr, op, cor, measured, shot, ok] {
        CDlgCalLsm dialog(nullptr);
        dialog.SetMarkMgr(&mgr);
        dialog.m_LmcPar = (*mgr.m_pLmcPars)[0];
        dialog.m_LmcPar.strCorFile = L"";
        orv::sim::MeasuringDevice device(1);
        auto idle = [&dialog] {
          return !dialog.IsMarking() && dialog.GetDlgItem(IDC_MARK_MCAL)->IsWindowEnabled();
        };
        op->ChooseFile(cor)
            .Click(IDC_LOAD_NEWFILE)
            .Select(IDC_CMB_PNTCOUNT, 2)
            .AnswerMessageBox(IDYES)
            .Click(IDC_RESET)
            .Click(IDC_MARK_MCAL)
            .WaitUntil(idle, "the correction points are marked", 120000)
            .Do([&] {
              const auto lines = mgr.Surface().LinesOfRun(mgr.LastRun());
              const auto landed = orvcali::LandedCorrectionPoints(lines, 9);
              std::string error;
              orv::WriteOwnFile(measured, orvcali::MeasuredValueFile(landed, device),
                                orv::kTextFile, &error);
            })
            .ChooseFile(measured)
            .AnswerMessageBox(IDOK, orv::ui::LocalText(L"LIT_IMPORT_DONE", L"导入成功"))
            .Click(IDC_BUTTON_LOAD_DATA)
            .AnswerMessageBox(IDOK, orv::ui::LocalText(L"LIT_SAVED", L"保存成功"))
            .Click(IDC_SAVE)
            .Do([&] { *ok = dialog.LastFit().size() == 81 && ShotOf(dialog, shot); })
            // The fit's picture, opened from the residual line, beside the dialog's shot.
            .Click(IDC_FIT_RESULT)
            .Do([&] {
              orv::ui::WindowState* picture = dialog.State()->queue->ActiveModal();
              *ok = *ok && picture != dialog.State().get() && picture->wnd != nullptr &&
                    ShotOf(*picture->wnd, PictureShotPath(shot));
            })
            .Click(IDCANCEL)
            .Click(IDCANCEL);
        dialog.DoModal();
      },
      [&shell, ok, done] {
        shell.ShowCards();
        done(*ok);
      },
      0);
}

// The CCD wizard's road on the first card, played by op on the simulated camera: board laid
// down, camera calibration, board taken away, 3 x 3, 9 x 9 and the nine-point calibration on
// fresh paper each; a screenshot of the wizard per stage into folder (ccd_stage0.png to
// ccd_stage3.png) and one of the window with the last marks (ccd_done.png).
void RunCcdShot(HostCore& window, HostShell& shell, orv::ui::HeadlessOperator* op, const std::wstring& folder,
                std::function<void(bool)> done) {
  auto ok = std::make_shared<bool>(false);
  // The closing switch keeps its tip up for 8 to 16 s of the camera's time after the script has
  // ended.
  op->SetStallTimeout(60000);
  CSimMarkMgr& mgr = window.Mgr();
  const std::wstring cor = folder + L"/ccd.cor";
  tagLmcPar& live = (*mgr.m_pLmcPars)[0];
  live.nUseCorFile = 1;
  live.strCorFile = cor.c_str();
  HostCamera* camera = window.Camera();
  if (camera == nullptr || !camera->Simulated()) {
    shell.Post([done] { done(false); });
    return;
  }
  camera->PlaceBoard();
  window.RunDialog(
      [&window, &mgr, op, folder, camera, ok] {
        CDlgCCDCal wizard(nullptr);
        wizard.m_dlgCcdGalvo.SetMarkMgr(&mgr);
        wizard.m_LmcPar = (*mgr.m_pLmcPars)[0];
        wizard.m_LmcPar.CalPar.ValSize = 80.0;
        CCcdGalCal& form = wizard.m_dlgCcdGalvo;
        bool shots = true;
        auto shot = [&, folder](int stage) {
          return [&, folder, stage] {
            const std::wstring path = folder + L"/ccd_stage" + std::to_wstring(stage) + L".png";
            shots = ShotOf(wizard, path) && shots;
            std::fprintf(stderr, "orvcali-host: CCD road: stage %d of 3 on screen: %s\n", stage,
                         orv::ToUtf8(path).c_str());
          };
        };
        // The road takes about half a minute at the camera's real times (its switches), a few
        // seconds when its waits follow a large time factor: a line per step on stderr.
        auto say = [](const char* what) {
          return [what] { std::fprintf(stderr, "orvcali-host: CCD road: %s\n", what); };
        };
        auto fresh_paper = [&mgr] { mgr.Surface().Clear(); };
        auto stage_is = [&form](int s) {
          return [&form, s] { return form.m_nStep == s && !form.IsMarking(); };
        };
        // A few live-picture ticks, so that the picture shows what lies under the camera now:
        // 600 ms of the camera's time, and never less than two ticks of the wizard's 150 ms
        // picture timer, which runs in real time (the second grabs after the change).
        const int64_t settle_ms =
            std::max<int64_t>(320, std::llround(600 * camera->Service()->GetWaitScale()));
        auto settle = [settle_ms] { orv::ProcessClock().SleepMs(settle_ms); };
        const std::wstring paper =
            orv::ui::LocalText(L"LIT_PAPER_PLACED", L"请确认振镜下面平放了标刻纸?");
        // A galvo stage: the paper confirmed, marked and measured, the wizard on its next stage.
        auto galvo_stage = [&](int next, const char* measured) {
          op->AnswerMessageBox(IDYES, paper)
              .AnswerMessageBox(IDOK, L"Calib Galv success!")
              .Click(IDC_MARK_CCD_BUTTON)
              .WaitUntil(stage_is(next), measured, 120000)
              .Do(settle)
              .Do(shot(next));
        };
        say("the wizard switches the camera (8 s of the camera's time)")();
        op->WaitUntil([&] { return wizard.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE; },
                      "the wizard has switched the camera", 60000)
            .Do(settle)
            .Do(shot(0))
            .Do(say("calibrating the camera on the board"))
            .AnswerMessageBox(IDOK, orv::ui::LocalText(L"LIT_BOARD_CAL_OK", L"标定板标定成功!"))
            .Click(IDC_MARK_CCD_BUTTON)
            .Do([camera, fresh_paper] {
              camera->RemoveBoard();
              fresh_paper();
            })
            .Do(settle)
            .Do(shot(1))
            .Do(say("marking and measuring the 3 x 3 stage"))
            .AnswerMessageBox(
                IDYES, orv::ui::LocalText(L"LIT_CLEAR_COR_FILE", L"是否清除当前的校正文件?"));
        galvo_stage(2, "the 3 x 3 stage is measured");
        op->Do(say("marking and measuring the 9 x 9 stage")).Do(fresh_paper);
        galvo_stage(3, "the 9 x 9 stage is measured");
        op->Do(say("marking the nine points of the view calibration"))
            .Do(fresh_paper)
            .AnswerMessageBox(IDYES, paper)
            .AnswerMessageBox(IDOK, L"Npoints Calib success!")
            .Click(IDC_MARK_CCD_BUTTON);
        wizard.DoModal();
        *ok = shots && wizard.m_bCalChanged && form.m_nStep == 3 && window.Camera()->HasNpoints();
      },
      [&shell, ok, folder, done] {
        shell.ShowCards();
        shell.RefreshSurface();
        const bool saved = shell.SaveWindowShot(folder + L"/ccd_done.png");
        done(*ok && saved);
      },
      0);
}

}  // namespace

ShotRoads::ShotRoads(const orv::host_app::HostOptions& options) {
  auto output = [](const std::string& value) {
    return value.empty() ? std::wstring() : orv::AbsolutePath(orv::FromUtf8(value));
  };
  time_factor_ = options.time_factor;
  window_shot_ = output(options.shot);
  verification_ = output(options.shot_verification);
  manual_ = output(options.shot_manual);
  ccd_ = output(options.shot_ccd);
}

ShotRoads::~ShotRoads() {
  if (!data_.empty()) orv::RemoveTree(data_);
}

bool ShotRoads::Scripted() const {
  return !verification_.empty() || !manual_.empty() || !ccd_.empty();
}

double ShotRoads::TimeFactor() const {
  if (time_factor_ != 0.0) return time_factor_;
  return verification_.empty() && ccd_.empty() ? 1.0 : 1000.0;
}

bool ShotRoads::Prepare(std::string* error) {
  if (!verification_.empty() || !ccd_.empty()) {
    data_ = orv::CreateTempFolder(L"orvcali-host-");
    if (data_.empty()) {
      *error = "cannot make a temporary folder";
      return false;
    }
    orv::SetEnvironment("ORVCALI_HOME", orv::ToUtf8(data_).c_str());
  }
  if (Scripted()) {
    op_.SetFailureHandler([this](const std::string& failure) {
      std::fprintf(stderr, "orvcali-host: %s\n", failure.c_str());
      script_failed_ = true;
    });
  }
  if (!ccd_.empty() && !orv::Fs().CreateFolderPath(ccd_)) {
    *error = "cannot make the folder of --shot-ccd";
    return false;
  }
  return true;
}

orv::ui::HeadlessOperator* ShotRoads::Operator() {
  return Scripted() ? &op_ : nullptr;
}

void ShotRoads::Start(HostCore& window, HostShell& shell) {
  // Each road ends the program: 0 when it succeeded and the operator met no failure.
  auto end = [this, &shell](bool ok) { shell.Quit(ok && !script_failed_ ? 0 : 1); };
  if (!window_shot_.empty()) {
    shell.Post([&window, &shell, shot = window_shot_] {
      RunWindowShot(window, shell, shot, [&shell](bool ok) { shell.Quit(ok ? 0 : 1); });
    });
  }
  if (!verification_.empty()) {
    shell.Post([this, &window, &shell, end] {
      RunVerificationShot(window, shell, &op_, data_, verification_, [end](bool ok) {
        if (!ok) std::fprintf(stderr, "orvcali-host: the verification run failed\n");
        end(ok);
      });
    });
  }
  if (!manual_.empty()) {
    shell.Post([this, &window, end] {
      RunManualShot(window, &op_, manual_, [this, end](bool ok) {
        if (!ok) std::fprintf(stderr, "orvcali-host: cannot write %s\n", orv::ToUtf8(manual_).c_str());
        end(ok);
      });
    });
  }
  if (!ccd_.empty()) {
    shell.Post([this, &window, &shell, end] {
      RunCcdShot(window, shell, &op_, ccd_, [end](bool ok) {
        if (!ok) std::fprintf(stderr, "orvcali-host: the CCD run failed\n");
        end(ok);
      });
    });
  }
}
