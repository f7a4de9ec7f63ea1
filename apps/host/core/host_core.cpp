#include "apps/host/core/host_core.h"

#include <cstdio>

#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "calibration/util.h"
#include "dialogs/ccd/dlg_ccd_cal.h"
#include "dialogs/common/lang_texts.h"
#include "dialogs/common/figures.h"
#include "dialogs/manual/dlg_cal_man.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "framework/resources.h"
#include "hostapi/set_rv_dialog.h"
#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"
#include "framework/wnd.h"
#include "hostapi/lang.h"
#include "hostapi/base_frame.h"
#include "apps/host/core/host_language.h"
#include "platform/language.h"
#include "simhost/help_opener.h"
#include "simhost/sim_mark_mgr.h"

using orv::host_app::HostCommand;
using orv::host_app::Say;

namespace orv::host_app {

const wchar_t* Say(const HostText& text) { return orv::EnglishChosen() ? text.en : text.zh; }

const std::vector<HostMenu>& HostMenus() {
  static const std::vector<HostMenu> menus = {
      {{L"文件(&F)", L"&File"},
       false,
       {{HostCommand::kNewSheet, {L"新纸(&N)", L"&New sheet"}, "Ctrl+N"},
        {HostCommand::kSaveSvg, {L"标记存为 SVG(&V)...", L"Save marks as S&VG..."}, ""},
        {HostCommand::kSeparator, {L"", L""}, ""},
        {HostCommand::kQuit, {L"退出(&Q)", L"&Quit"}, "Ctrl+Q"}}},
      {{L"校正(&C)", L"&Calibration"},
       true,
       {{HostCommand::kVerification, {L"振镜检定(&G)...", L"&Galvo verification..."}, ""},
        {HostCommand::kCcd, {L"CCD 校准(&C)...", L"C&CD calibration..."}, ""},
        {HostCommand::kManual, {L"手工校正(&M)...", L"&Manual correction..."}, ""},
        {HostCommand::kSeparator, {L"", L""}, ""},
        {HostCommand::kScaleX, {L"X 比例线参数(&X)...", L"&X scale lines..."}, ""},
        {HostCommand::kScaleY, {L"Y 比例线参数(&Y)...", L"&Y scale lines..."}, ""},
        {HostCommand::kSeparator, {L"", L""}, ""},
        {HostCommand::kMarkMax, {L"标刻最大图形(&F)", L"Mark the maximum &figure"}, ""},
        {HostCommand::kStopMark, {L"停止标刻(&S)", L"&Stop marking"}, ""}}},
      {{L"窗口(&W)", L"&Window"},
       false,
       {{HostCommand::kBench, {L"模拟工作台(&B)", L"Simulated &bench"}, ""}}},
      // Each language by its own name, in either language.
      {{L"语言(&L)", L"&Language"},
       false,
       {{HostCommand::kChinese, {L"中文(&Z)", L"中文 (&Z)"}, ""},
        {HostCommand::kEnglish, {L"English(&E)", L"&English"}, ""}}},
  };
  return menus;
}

}  // namespace orv::host_app

// The frame object the module finds through AfxGetMainWnd: its state changes, from any thread,
// are shown by the shell on the GUI thread.
class HostFrame : public CWnd, public CBaseFrame {
 public:
  explicit HostFrame(HostShell* shell) : shell_(shell) { SetFrameWindow(static_cast<CWnd*>(this)); }

 protected:
  void OnFrameStateChanged() override {
    HostShell* shell = shell_;
    shell->Post([shell] { shell->ShowFrameState(); });
  }

 private:
  HostShell* shell_;
};

HostCore::HostCore(HostShell* shell)
    : shell_(shell),
      mgr_(std::make_unique<CSimMarkMgr>()),
      pen_(std::make_unique<tagPenPar>()),
      frame_(std::make_unique<HostFrame>(shell)) {
  mgr_->AddDefaultCards();
  UseConfiguredCorrection();
  // A dialog records the correction file it saved in the configuration: the card it works on
  // takes that file at once, on the recording thread, as the list then shows.
  mgr_->SetConfigurationObserver([this](CIniFile& configuration) {
    TakeRecordedCorFile(configuration.GetString(L"default", L"COR_FILENAME", L"").str());
  });
  frame_->SetMarkMgr(mgr_.get());
  frame_->SetActiveDocName(L"Untitled-1");
  std::string no_camera;
  camera_ = LoadHostCamera(&mgr_->Surface(), &no_camera);
  if (camera_ != nullptr) {
    RADUvevez::SetInstance(camera_->Service());
  } else {
    std::fprintf(stderr, "orvcali-host: no camera: %s\n", no_camera.c_str());
  }
  // Help the system cannot open: the window shows it (HTML) or names it.
  orv::SetHelpFallback([shell](const std::wstring& path) {
    shell->Post([shell, path] { shell->ShowHelp(path); });
  });
}

CBaseFrame& HostCore::Frame() { return *frame_; }

void HostCore::SetTimeFactor(double factor) {
  mgr_->SetTimeFactor(factor);
  if (camera_ != nullptr && camera_->Simulated()) camera_->Service()->SetWaitScale(1.0 / factor);
}

orv::host::WorkSurface& HostCore::Surface() { return mgr_->Surface(); }

void HostCore::SetAsMainWindow(bool on) { AfxSetMainWnd(on ? frame_.get() : nullptr); }

HostCore::~HostCore() {
  StopMarking();
  if (mark_thread_.joinable()) mark_thread_.join();
  JoinDialogThread();
  orv::SetHelpFallback(nullptr);
  RADUvevez::SetInstance(nullptr);
}

void HostCore::UseConfiguredCorrection() {
  // The correction file last saved by the calibration dialogs, when it is still there, is the
  // one the first card marks through.
  orv::Fs().CreateFolderPath(orv::DataFolder() + L"config");
  // A language table that is not the chosen language's own (en.lng missing: the built-in English
  // stands in) is said, as the tool says it.
  if (const orv::Fault& problem = CLang::Instance()->Problem()) {
    const std::wstring text = orv::FromUtf8(orv::FaultText(problem));
    shell_->Post([shell = shell_, text] { shell->ShowStatus(text, 15000); });
  }
  CIniFile& config = mgr_->InstanceOfIni(L"config/KmtCAD.cfg", 1, 0);
  // A configuration that cannot be read (larger than the text files' cap, say) is named with
  // why; the host goes on without the correction file it would name.
  if (!config.ReadError().empty()) {
    const std::wstring text =
        L"config/KmtCAD.cfg: " + orv::FromUtf8(config.ReadError()) + Say({L"；未读取", L"; not read"});
    shell_->Post([shell = shell_, text] { shell->ShowStatus(text, 15000); });
  }
  const CString path = config.GetString(L"default", L"COR_FILENAME", L"");
  if (path.IsEmpty() || !orv::Fs().FileExists(path.str())) return;
  tagLmcPar& card = (*mgr_->m_pLmcPars)[0];
  card.nUseCorFile = 1;
  card.strCorFile = path;
}

// Runs on the thread that recorded the file: while a dialog runs that is the dialog's thread,
// which also writes this card's record and the file's store (each save reloads the card). Read
// back on the GUI thread instead, the two threads changed one store at once and corrupted the
// heap. The window is told on the GUI thread.
void HostCore::TakeRecordedCorFile(const std::wstring& path) {
  if (path.empty() || !orv::Fs().FileExists(path)) return;
  const int dialog = dialog_card_;
  const int index = dialog >= 0 ? dialog : ChosenCard();
  tagLmcPar& card = (*mgr_->m_pLmcPars)[index];
  {
    std::lock_guard<std::mutex> lock(card_names_mu_);
    card.nUseCorFile = 1;
    card.strCorFile = path.c_str();
  }
  orv::ReadCorFile(mgr_->InstanceOfIni(path.c_str(), 1, 0), card.CalPar);
  const std::wstring status =
      card.strName.str() + Say({L" 使用校正文件 ", L" marks through "}) + path;
  shell_->Post([this, status] {
    shell_->ShowCards();
    shell_->ShowStatus(status, 10000);
  });
}

std::vector<std::wstring> HostCore::CardTexts() const {
  std::lock_guard<std::mutex> lock(card_names_mu_);
  std::vector<std::wstring> texts;
  for (const tagLmcPar& card : *mgr_->m_pLmcPars) {
    wchar_t size[32];
    std::swprintf(size, 32, L"%g", card.dFieldSize);
    std::wstring text = card.strName.str() + L" — " + size + L" mm";
    if (card.nUseCorFile != 0) text += L"\n  " + card.strCorFile.str();
    texts.push_back(text);
  }
  return texts;
}

int HostCore::ChosenCard() const {
  const int count = static_cast<int>(mgr_->m_pLmcPars->size());
  const int chosen = chosen_card_;
  return chosen >= 0 && chosen < count ? chosen : 0;
}

void HostCore::ChooseCard(int index) { chosen_card_ = index; }

double HostCore::ChosenFieldMm() const { return (*mgr_->m_pLmcPars)[ChosenCard()].dFieldSize; }

std::wstring HostCore::FrameStateText() const {
  const MarkInterlock lock = frame_->GetMarkInterlock();
  std::wstring text = Say({L"文档：", L"Document: "}) + frame_->GetActiveDocName().str() + L"\n";
  text += frame_->IsMarkIdle() ? Say({L"空闲", L"Idle"}) : Say({L"标刻中", L"Marking"});
  text += Say({L"\n准备次数：", L"\nRuns prepared: "}) + std::to_wstring(frame_->PreparedRuns());
  text += Say({L"\n最后一次运行：", L"\nLast run: "}) + std::to_wstring(mgr_->LastRun());
  if (!lock.bDoorClosed) text += Say({L"\n安全门打开", L"\nThe door is open"});
  return text;
}

std::wstring HostCore::CameraText() const {
  std::wstring what = Say({L"无", L"none"});
  if (camera_ != nullptr) {
    what = camera_->Simulated() ? Say({L"模拟相机", L"simulated camera"})
                                : orv::FromUtf8(camera_->Describe());
  }
  return Say({L"相机：", L"Camera: "}) + what;
}

bool HostCore::Do(HostCommand command) {
  switch (command) {
    case HostCommand::kNewSheet: mgr_->Surface().Clear(); return true;
    case HostCommand::kVerification: OpenVerification(); return true;
    case HostCommand::kCcd: OpenCcdWizard(); return true;
    case HostCommand::kManual: OpenManual(); return true;
    case HostCommand::kScaleX: OpenScaleLines(0); return true;
    case HostCommand::kScaleY: OpenScaleLines(1); return true;
    case HostCommand::kMarkMax: MarkMaxFigure([](bool) {}); return true;
    case HostCommand::kStopMark: StopMarking(); return true;
    case HostCommand::kChinese: KeepLanguageForNextStart("zh_CN"); return true;
    case HostCommand::kEnglish: KeepLanguageForNextStart("en"); return true;
    default: return false;
  }
}

void HostCore::KeepLanguageForNextStart(const std::string& language) {
  std::string error;
  using namespace orv::host_app;
  if (!KeepLanguage(language, &error)) {
    shell_->ShowMessage(Say(kLanguageNotKept) + orv::FromUtf8(error));
    return;
  }
  // On the debugger output, for what drives the host from outside (real_window_test.sh).
  DebugTrace("host language: %s kept for the next start\n", language.c_str());
  std::wstring text = Say(language == "en" ? kSpeaksEnglishNext : kSpeaksChineseNext);
  if (LanguageSetOutside()) text += std::wstring(L"\n") + Say(kLanguageSetOutside);
  shell_->ShowMessage(text);
}

void HostCore::StopMarking() {
  wchar_t every_device[] = L"";
  mgr_->StopMark(every_device, 1);
}

void HostCore::StartRun(std::function<std::vector<tagPathData>(const tagLmcPar& card)> figure,
                        int ctl_mode, std::function<void(bool)> done) {
  const MarkInterlock lock = frame_->GetMarkInterlock();
  if (!lock.bDoorClosed || !lock.bReady || mgr_->IsMarking()) {
    shell_->ShowStatus(!lock.bDoorClosed ? std::wstring(Say({L"安全门未关闭", L"The door is open"}))
                       : !lock.bReady    ? std::wstring(lock.pszReason)
                                         : std::wstring(Say({L"标刻中", L"Marking"})),
                       5000);
    done(false);
    return;
  }
  if (mark_thread_.joinable()) mark_thread_.join();
  tagLmcPar card = (*mgr_->m_pLmcPars)[ChosenCard()];
  CUtil::InitCalPara(card);  // the card's correction file, loaded for the run as a dialog does
  std::vector<tagPathData> paths = figure(card);
  frame_->SetMarkIdle(false);
  frame_->PrepareMarkRun();
  CString device;
  device.Format(L"%d", ChosenCard());
  mark_thread_ =
      std::thread([this, paths = std::move(paths), card, device, done, ctl_mode]() mutable {
        tagMarkCtlData ctl;
        ctl.nMarkMode = ctl_mode;
        const bool ok = mgr_->MarkPathsSDK(device.str().data(), paths, &ctl, card, nullptr);
        frame_->SetMarkIdle(true);
        shell_->Post([this, ok, done] {
          shell_->RefreshSurface();
          done(ok);
        });
      });
}

void HostCore::MarkMaxFigure(std::function<void(bool)> done) {
  StartRun([](const tagLmcPar& card) { return orvcali::MaxFigure(card.CalPar.WorkSize); }, 10,
           std::move(done));  // the maximum figure's control code
}

void HostCore::MarkCrossAt(double x, double y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  auto cross = [fx, fy](const tagLmcPar&) {
    return std::vector<tagPathData>{Polyline({{fx - 0.5f, fy}, {fx + 0.5f, fy}}),
                                    Polyline({{fx, fy - 0.5f}, {fx, fy + 0.5f}})};
  };
  wchar_t text[96];
  std::swprintf(text, 96, Say({L"标刻十字 %.3f, %.3f mm", L"Cross at %.3f, %.3f mm"}), x, y);
  shell_->ShowStatus(text, 5000);
  StartRun(cross, 16, [](bool) {});
}

void HostCore::RunDialog(std::function<void()> run, std::function<void()> after, int card) {
  JoinDialogThread();
  dialog_card_ = card;
  shell_->SetDialogOpen(true);
  dialog_open_ = true;
  dialog_thread_ = std::thread([this, run = std::move(run), after = std::move(after)] {
    run();
    dialog_open_ = false;
    shell_->Post([this, after] {
      shell_->SetDialogOpen(false);
      after();
      dialog_card_ = -1;
    });
  });
}

void HostCore::JoinDialogThread() {
  if (dialog_thread_.joinable()) dialog_thread_.join();
}

void HostCore::OpenScaleLines(int axis) {
  const int index = ChosenCard();
  auto card = std::make_shared<tagLmcPar>((*mgr_->m_pLmcPars)[index]);
  auto result = std::make_shared<INT_PTR>(0);
  auto lists = std::make_shared<std::vector<std::vector<double>>>();
  RunDialog(
      [this, card, axis, result, lists] {
        // The parameter dialog's template comes from its own library while it runs.
        orv::ui::HINSTANCE previous = AfxGetResourceHandle();
        AfxSetResourceHandle(OptPanelResourceHandle());
        CDlgSetRV dialog(card.get(), axis, 2, nullptr);
        dialog.SetMarkMgr(mgr_.get());
        *result = dialog.DoModal();
        AfxSetResourceHandle(previous);
        if (*result == IDOK) *lists = {dialog.m_vTheory, dialog.m_vMeasured, dialog.m_vRatio};
      },
      [this, index, axis, result, lists] {
        if (*result != IDOK || lists->size() != 3) return;
        // As the module does with the dialog's lists: they become stack 0's lines of the axis.
        tagStack& stack = (*mgr_->m_pLmcPars)[index].CalPar.Stacks[0];
        (axis == 0 ? stack.XT : stack.YT) = (*lists)[0];
        (axis == 0 ? stack.XA : stack.YA) = (*lists)[1];
        (axis == 0 ? stack.XR : stack.YR) = (*lists)[2];
        shell_->ShowStatus(Say({L"比例线已更新", L"Scale lines updated"}), 5000);
      },
      index);
}

bool HostCore::SaveSurfaceSvg(const std::wstring& path, std::string* error) {
  const double half = ChosenFieldMm() / 2;
  const std::string svg = mgr_->Surface().ToSvg({-half, -half, half, half, 1.0});
  return orv::WriteOwnFile(path, svg, orv::kPictureFile, error);
}

void HostCore::OpenVerification() {
  const int index = ChosenCard();
  RunDialog(
      [this, index] {
        CDlgCalLsm dialog(nullptr);
        dialog.SetMarkMgr(mgr_.get());
        dialog.m_LmcPar = (*mgr_->m_pLmcPars)[index];
        dialog.DoModal();
      },
      [this] { shell_->ShowCards(); }, index);
}

// The wizard works on a copy of the card; when it computed a new correction the card takes the
// file it wrote and reads its record back from that file, so the card holds what was stored.
void HostCore::OpenCcdWizard() {
  const int index = ChosenCard();
  auto changed = std::make_shared<bool>(false);
  auto file = std::make_shared<std::wstring>();
  RunDialog(
      [this, index, changed, file] {
        CDlgCCDCal wizard(nullptr);
        wizard.m_dlgCcdGalvo.SetMarkMgr(mgr_.get());
        wizard.m_LmcPar = (*mgr_->m_pLmcPars)[index];
        wizard.DoModal();
        *changed = wizard.m_bCalChanged;
        *file = wizard.m_LmcPar.strCorFile.str();
      },
      [this, index, changed, file] {
        if (*changed && !file->empty()) {
          tagLmcPar& card = (*mgr_->m_pLmcPars)[index];
          card.strCorFile = file->c_str();
          orv::ReadCorFile(mgr_->InstanceOfIni(card.strCorFile, 1, 0), card.CalPar);
        }
        shell_->ShowCards();
      },
      index);
}

void HostCore::OpenManual() {
  const tagLmcPar card = (*mgr_->m_pLmcPars)[ChosenCard()];
  const tagPenPar pen = *pen_;
  RunDialog(
      [this, card, pen] {
        CDlgCalMan dialog(card, mgr_.get(), pen, nullptr);
        dialog.DoModal();
      },
      [] {}, ChosenCard());
}
