#include "apps/host/host_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QShortcut>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "apps/host/bench_window.h"
#include "apps/host/camera_view.h"
#include "apps/host/surface_view.h"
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
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/write_rule.h"
#include "simhost/help_opener.h"

namespace {

QString Q(const CString& text) {
  return QString::fromStdWString(text.str());
}

}  // namespace

void HostFrame::OnFrameStateChanged() {
  QMetaObject::invokeMethod(
      window_, [w = window_] { w->ShowFrameState(); }, Qt::QueuedConnection);
}

HostWindow::HostWindow() {
  setWindowTitle(QStringLiteral("orvcali-host — 模拟激光主机 (simulated laser host)"));
  mgr_.AddDefaultCards();
  UseConfiguredCorrection();
  // A dialog records the correction file it saved in the configuration: the card it works on
  // takes that file at once, as the list then shows.
  mgr_.SetConfigurationObserver([this](CIniFile& configuration) {
    const std::wstring path = configuration.GetString(L"default", L"COR_FILENAME", L"").str();
    QMetaObject::invokeMethod(
        this, [this, path] { TakeRecordedCorFile(path); }, Qt::QueuedConnection);
  });
  frame_.SetMarkMgr(&mgr_);
  frame_.SetActiveDocName(L"Untitled-1");
  std::string no_camera;
  camera_ = LoadHostCamera(&mgr_.Surface(), &no_camera);
  if (camera_ != nullptr) {
    RADUvevez::SetInstance(camera_->Service());
  } else {
    std::fprintf(stderr, "orvcali-host: no camera: %s\n", no_camera.c_str());
  }

  auto* splitter = new QSplitter(this);
  auto* side = new QWidget(splitter);
  auto* column = new QVBoxLayout(side);

  auto* cards_box = new QGroupBox(QStringLiteral("标刻卡 (cards)"), side);
  auto* cards_layout = new QVBoxLayout(cards_box);
  cards_ = new QListWidget(cards_box);
  cards_layout->addWidget(cards_);
  column->addWidget(cards_box);

  state_ = new QLabel(side);
  state_->setWordWrap(true);
  column->addWidget(state_);
  auto* errors = new QCheckBox(QStringLiteral("显示落点误差 (show landing errors)"), side);
  errors->setChecked(true);
  errors->setToolTip(QStringLiteral("the last run's landing errors, magnified, over the marks"));
  column->addWidget(errors);
  column->addWidget(BuildCameraBox(side));
  column->addStretch(1);

  view_ = new SurfaceView(&mgr_.Surface(), splitter);
  auto* camera = new CameraView(
      camera_.get(), [this](double x, double y) { MarkCrossAt(x, y); }, splitter);
  splitter->addWidget(side);
  splitter->addWidget(view_);
  splitter->addWidget(camera);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 1);
  setCentralWidget(splitter);

  BuildCards();
  BuildMenus();
  connect(cards_, &QListWidget::currentRowChanged, this,
          [this](int) { view_->SetField((*mgr_.m_pLmcPars)[ChosenCard()].dFieldSize); });
  connect(errors, &QCheckBox::toggled, this, [this](bool on) { view_->ShowErrors(on); });
  // Help the system cannot open: HTML in a window of our own, anything else named as such.
  orv::SetHelpFallback([this](const std::wstring& path) {
    QMetaObject::invokeMethod(
        this, [this, path] { ShowHelp(path); }, Qt::QueuedConnection);
  });
  bench_ = std::make_unique<BenchWindow>(
      &frame_, &mgr_.Surface(),
      camera_ != nullptr && camera_->Simulated() ? camera_.get() : nullptr);
  ShowFrameState();
}

HostWindow::~HostWindow() {
  wchar_t every_device[] = L"";
  mgr_.StopMark(every_device, 1);
  if (mark_thread_.joinable()) mark_thread_.join();
  JoinDialogThread();
  orv::SetHelpFallback(nullptr);
  RADUvevez::SetInstance(nullptr);
}

void HostWindow::ShowHelp(const std::wstring& path) {
  const QString file = QString::fromStdWString(path);
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix != QLatin1String("html") && suffix != QLatin1String("htm")) {
    QMessageBox::information(this, QStringLiteral("帮助 (Help)"),
                             QStringLiteral("没有可打开此文件的程序 (no program on this system opens "
                                            "it):\n%1")
                                 .arg(file));
    return;
  }
  if (!help_) {
    help_ = std::make_unique<QTextBrowser>();
    help_->setAttribute(Qt::WA_QuitOnClose, false);
    help_->setOpenExternalLinks(true);
    help_->resize(820, 760);
  }
  help_->setWindowTitle(QStringLiteral("帮助 (Help) — ") + QFileInfo(file).completeBaseName());
  help_->setSource(QUrl::fromLocalFile(file));
  help_->show();
  help_->raise();
  help_->activateWindow();
}

QWidget* HostWindow::BuildCameraBox(QWidget* parent) {
  auto* box = new QGroupBox(
      QStringLiteral("相机 (camera): ") +
          (camera_ != nullptr ? QString::fromStdString(camera_->Describe())
                              : QStringLiteral("无 (none)")),
      parent);
  auto* layout = new QVBoxLayout(box);
  auto* tip =
      new QLabel(QStringLiteral("单击相机画面标刻小十字\n(click the camera picture to mark a "
                                "small cross there)"),
                 box);
  tip->setWordWrap(true);
  layout->addWidget(tip);
  return box;
}

void HostWindow::UseConfiguredCorrection() {
  // The correction file last saved by the calibration dialogs, when it is still there, is the
  // one the first card marks through.
  orv::Fs().CreateFolderPath(orv::DataFolder() + L"config");
  // A language table that is not the chosen language's own (en.lng missing: the built-in English
  // stands in) is said, as the tool says it.
  if (const orv::Fault& problem = CLang::Instance()->Problem()) {
    statusBar()->showMessage(QString::fromStdString(orv::FaultText(problem)), 15000);
  }
  CIniFile& config = mgr_.InstanceOfIni(L"config/KmtCAD.cfg", 1, 0);
  // A configuration that cannot be read (larger than the text files' cap, say) is named with
  // why; the host goes on without the correction file it would name.
  if (!config.ReadError().empty()) {
    statusBar()->showMessage(QStringLiteral("config/KmtCAD.cfg: %1; 未读取 (not read)")
                                 .arg(QString::fromStdString(config.ReadError())),
                             15000);
  }
  const CString path = config.GetString(L"default", L"COR_FILENAME", L"");
  if (path.IsEmpty() || !orv::Fs().FileExists(path.str())) return;
  tagLmcPar& card = (*mgr_.m_pLmcPars)[0];
  card.nUseCorFile = 1;
  card.strCorFile = path;
}

void HostWindow::TakeRecordedCorFile(const std::wstring& path) {
  if (path.empty() || !orv::Fs().FileExists(path)) return;
  const int index = dialog_card_ >= 0 ? dialog_card_ : ChosenCard();
  tagLmcPar& card = (*mgr_.m_pLmcPars)[index];
  card.nUseCorFile = 1;
  card.strCorFile = path.c_str();
  orv::ReadCorFile(mgr_.InstanceOfIni(card.strCorFile, 1, 0), card.CalPar);
  BuildCards();
  statusBar()->showMessage(QStringLiteral("%1 使用校正文件 (marks through) %2")
                               .arg(Q(card.strName), Q(card.strCorFile)),
                           10000);
}

void HostWindow::BuildCards() {
  const int chosen = cards_->currentRow();
  cards_->clear();
  for (const tagLmcPar& card : *mgr_.m_pLmcPars) {
    QString text = QStringLiteral("%1 — %2 mm").arg(Q(card.strName)).arg(card.dFieldSize);
    if (card.nUseCorFile != 0) text += QStringLiteral("\n  ") + Q(card.strCorFile);
    cards_->addItem(text);
  }
  cards_->setCurrentRow(chosen >= 0 && chosen < cards_->count() ? chosen : 0);
  view_->SetField((*mgr_.m_pLmcPars)[ChosenCard()].dFieldSize);
}

void HostWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件 (&File)"));
  file->addAction(QStringLiteral("新纸 (&New sheet)"), QKeySequence::New, this,
                  [this] { mgr_.Surface().Clear(); });
  file->addAction(QStringLiteral("标记存为 SVG... (Save marks as S&VG...)"), this,
                  [this] { SaveSurfaceSvg(); });
  file->addSeparator();
  file->addAction(QStringLiteral("退出 (&Quit)"), QKeySequence::Quit, this, [this] { close(); });

  calibration_ = menuBar()->addMenu(QStringLiteral("校正 (&Calibration)"));
  // The module's dialogs, opened as the host opens them.
  calibration_->addAction(QStringLiteral("振镜检定... (&Galvo verification...)"), this,
                          [this] { OpenVerification(); });
  calibration_->addAction(QStringLiteral("CCD 校准... (C&CD calibration...)"), this,
                          [this] { OpenCcdWizard(); });
  calibration_->addAction(QStringLiteral("手工校正... (&Manual correction...)"), this,
                          [this] { OpenManual(); });
  calibration_->addSeparator();
  calibration_->addAction(QStringLiteral("X 比例线参数... (&X scale lines...)"), this,
                          [this] { OpenScaleLines(0); });
  calibration_->addAction(QStringLiteral("Y 比例线参数... (&Y scale lines...)"), this,
                          [this] { OpenScaleLines(1); });
  calibration_->addSeparator();
  calibration_->addAction(QStringLiteral("标刻最大图形 (Mark the maximum &figure)"), this,
                          [this] { MarkMaxFigure([](bool) {}); });
  calibration_->addAction(QStringLiteral("停止标刻 (&Stop marking)"), this, [this] {
    wchar_t every_device[] = L"";
    mgr_.StopMark(every_device, 1);
  });

  QMenu* window = menuBar()->addMenu(QStringLiteral("窗口 (&Window)"));
  window->addAction(QStringLiteral("模拟工作台 (Simulated &bench)"), this, [this] { ShowBench(); });

  // F10 opens the first menu, as on other desktops; Alt and the underlined letters reach the rest.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().front());
  });
}

int HostWindow::ChosenCard() const {
  const int row = cards_->currentRow();
  const int count = static_cast<int>(mgr_.m_pLmcPars->size());
  return row >= 0 && row < count ? row : 0;
}

void HostWindow::ShowBench() {
  // The bench stands to the right of the main window, the two centred on the screen together
  // when first shown; the bench is kept wholly on the screen, over the window's edge if it must.
  const QRect screen = this->screen()->availableGeometry();
  bench_->adjustSize();
  const QSize bench = bench_->frameGeometry().size();
  if (!bench_placed_) {
    bench_placed_ = true;
    const QSize main = frameGeometry().size();
    const int left = screen.left() + std::max(0, (screen.width() - main.width() - 8 - bench.width()) / 2);
    move(left, screen.top() + std::max(0, (screen.height() - main.height()) / 2));
  }
  const QRect frame = frameGeometry();
  QPoint at(frame.right() + 8, frame.top());
  at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - bench.width())));
  at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - bench.height())));
  bench_->move(at);
  bench_->show();
  bench_->raise();
}

void HostWindow::ShowFrameState() {
  const MarkInterlock lock = frame_.GetMarkInterlock();
  QString text = QStringLiteral("文档 (document): %1\n").arg(Q(frame_.GetActiveDocName()));
  text += frame_.IsMarkIdle() ? QStringLiteral("空闲 (idle)") : QStringLiteral("标刻中 (marking)");
  text += QStringLiteral("\n准备次数 (runs prepared): %1").arg(frame_.PreparedRuns());
  text += QStringLiteral("\n运行 (last run): %1").arg(mgr_.LastRun());
  if (!lock.bDoorClosed) text += QStringLiteral("\n安全门打开 (door open)");
  state_->setText(text);
}

void HostWindow::StartRun(std::function<std::vector<tagPathData>(const tagLmcPar& card)> figure,
                          int ctl_mode, std::function<void(bool)> done) {
  const MarkInterlock lock = frame_.GetMarkInterlock();
  if (!lock.bDoorClosed || !lock.bReady || mgr_.IsMarking()) {
    statusBar()->showMessage(!lock.bDoorClosed ? QStringLiteral("安全门未关闭 (door open)")
                             : !lock.bReady    ? QString::fromWCharArray(lock.pszReason)
                                               : QStringLiteral("标刻中 (marking)"),
                             5000);
    done(false);
    return;
  }
  if (mark_thread_.joinable()) mark_thread_.join();
  tagLmcPar card = (*mgr_.m_pLmcPars)[ChosenCard()];
  CUtil::InitCalPara(card);  // the card's correction file, loaded for the run as a dialog does
  std::vector<tagPathData> paths = figure(card);
  frame_.SetMarkIdle(false);
  frame_.PrepareMarkRun();
  CString device;
  device.Format(L"%d", ChosenCard());
  mark_thread_ =
      std::thread([this, paths = std::move(paths), card, device, done, ctl_mode]() mutable {
        tagMarkCtlData ctl;
        ctl.nMarkMode = ctl_mode;
        const bool ok = mgr_.MarkPathsSDK(device.str().data(), paths, &ctl, card, nullptr);
        frame_.SetMarkIdle(true);
        QMetaObject::invokeMethod(
            this,
            [this, ok, done] {
              view_->Refresh();
              done(ok);
            },
            Qt::QueuedConnection);
      });
}

void HostWindow::MarkMaxFigure(std::function<void(bool)> done) {
  StartRun([](const tagLmcPar& card) { return orvcali::MaxFigure(card.CalPar.WorkSize); }, 10,
           std::move(done));  // the maximum figure's control code
}

void HostWindow::MarkCrossAt(double x, double y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  auto cross = [fx, fy](const tagLmcPar&) {
    return std::vector<tagPathData>{Polyline({{fx - 0.5f, fy}, {fx + 0.5f, fy}}),
                                    Polyline({{fx, fy - 0.5f}, {fx, fy + 0.5f}})};
  };
  statusBar()->showMessage(
      QStringLiteral("标刻十字 (cross) %1, %2 mm").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3), 5000);
  StartRun(cross, 16, [](bool) {});
}

void HostWindow::RunDialog(std::function<void()> run, std::function<void()> after, int card) {
  JoinDialogThread();
  dialog_card_ = card;
  calibration_->setEnabled(false);
  dialog_open_ = true;
  dialog_thread_ = std::thread([this, run = std::move(run), after = std::move(after)] {
    run();
    dialog_open_ = false;
    QMetaObject::invokeMethod(
        this,
        [this, after] {
          calibration_->setEnabled(true);
          after();
          dialog_card_ = -1;
        },
        Qt::QueuedConnection);
  });
}

void HostWindow::closeEvent(QCloseEvent* event) {
  if (dialog_open_) {
    statusBar()->showMessage(QStringLiteral("请先关闭对话框 (close the dialog first)"), 5000);
    event->ignore();
    return;
  }
  event->accept();
}

void HostWindow::JoinDialogThread() {
  if (dialog_thread_.joinable()) dialog_thread_.join();
}

void HostWindow::OpenScaleLines(int axis) {
  const int index = ChosenCard();
  auto card = std::make_shared<tagLmcPar>((*mgr_.m_pLmcPars)[index]);
  auto result = std::make_shared<INT_PTR>(0);
  auto lists = std::make_shared<std::vector<std::vector<double>>>();
  RunDialog(
      [this, card, axis, result, lists] {
        // The parameter dialog's template comes from its own library while it runs.
        orv::ui::HINSTANCE previous = AfxGetResourceHandle();
        AfxSetResourceHandle(OptPanelResourceHandle());
        CDlgSetRV dialog(card.get(), axis, 2, nullptr);
        dialog.SetMarkMgr(&mgr_);
        *result = dialog.DoModal();
        AfxSetResourceHandle(previous);
        if (*result == IDOK) *lists = {dialog.m_vTheory, dialog.m_vMeasured, dialog.m_vRatio};
      },
      [this, index, axis, result, lists] {
        if (*result != IDOK || lists->size() != 3) return;
        // As the module does with the dialog's lists: they become stack 0's lines of the axis.
        tagStack& stack = (*mgr_.m_pLmcPars)[index].CalPar.Stacks[0];
        (axis == 0 ? stack.XT : stack.YT) = (*lists)[0];
        (axis == 0 ? stack.XA : stack.YA) = (*lists)[1];
        (axis == 0 ? stack.XR : stack.YR) = (*lists)[2];
        statusBar()->showMessage(QStringLiteral("比例线已更新 (scale lines updated)"), 5000);
      },
      index);
}

void HostWindow::SaveSurfaceSvg() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("标记存为 SVG"), QString(),
                                                    QStringLiteral("SVG (*.svg)"));
  if (path.isEmpty()) return;
  const double half = (*mgr_.m_pLmcPars)[ChosenCard()].dFieldSize / 2;
  const std::string svg = mgr_.Surface().ToSvg({-half, -half, half, half, 1.0});
  std::string error;
  if (!orv::WriteOwnFile(path.toStdWString(), svg, orv::kPictureFile, &error))
    statusBar()->showMessage(QString::fromStdString(error), 5000);
}

void HostWindow::OpenVerification() {
  const int index = ChosenCard();
  RunDialog(
      [this, index] {
        CDlgCalLsm dialog(nullptr);
        dialog.SetMarkMgr(&mgr_);
        dialog.m_LmcPar = (*mgr_.m_pLmcPars)[index];
        dialog.DoModal();
      },
      [this] { BuildCards(); }, index);
}

// The wizard works on a copy of the card; when it computed a new correction the card takes the
// file it wrote and reads its record back from that file, so the card holds what was stored.
void HostWindow::OpenCcdWizard() {
  const int index = ChosenCard();
  auto changed = std::make_shared<bool>(false);
  auto file = std::make_shared<std::wstring>();
  RunDialog(
      [this, index, changed, file] {
        CDlgCCDCal wizard(nullptr);
        wizard.m_dlgCcdGalvo.SetMarkMgr(&mgr_);
        wizard.m_LmcPar = (*mgr_.m_pLmcPars)[index];
        wizard.DoModal();
        *changed = wizard.m_bCalChanged;
        *file = wizard.m_LmcPar.strCorFile.str();
      },
      [this, index, changed, file] {
        if (*changed && !file->empty()) {
          tagLmcPar& card = (*mgr_.m_pLmcPars)[index];
          card.strCorFile = file->c_str();
          orv::ReadCorFile(mgr_.InstanceOfIni(card.strCorFile, 1, 0), card.CalPar);
        }
        BuildCards();
      }, index);
}

void HostWindow::OpenManual() {
  const tagLmcPar card = (*mgr_.m_pLmcPars)[ChosenCard()];
  const tagPenPar pen = pen_;
  RunDialog(
      [this, card, pen] {
        CDlgCalMan dialog(card, &mgr_, pen, nullptr);
        dialog.DoModal();
      },
      [] {}, ChosenCard());
}
