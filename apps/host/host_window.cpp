/*
 * Draws the Qt main window of the host: a side column, the work surface and the camera picture in
 * one splitter, with menus, a bench window and a help window around them. State lives in the core,
 * which the constructor makes first since the views take pointers into it. User actions go from
 * widgets and menu entries into the core, and the core answers through the shell methods, which
 * read its current texts back into the widgets. The destructor takes the views down before the
 * core for the same reason.
 */
#include "apps/host/host_window.h"

#include <algorithm>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "apps/host/bench_window.h"
#include "apps/host/camera_view.h"
#include "apps/host/surface_view.h"
#include "framework/qt/qt_front_end.h"
#include "platform/debug_sink.h"
#include "simhost/sim_mark_mgr.h"

using orv::host_app::HostCommand;
using orv::host_app::Say;

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace

HostWindow::HostWindow() {
  setWindowTitle(Q(Say(orv::host_app::kMainTitle)));
  core_ = std::make_unique<HostCore>(this);

  auto* splitter = new QSplitter(this);
  // First, so that the camera's first picture renders while the rest is built.
  auto* camera = new CameraView(
      core_->Camera(), [this](double x, double y) { core_->MarkCrossAt(x, y); }, splitter);
  auto* side = new QWidget(splitter);
  auto* column = new QVBoxLayout(side);

  auto* cards_box = new QGroupBox(Q(Say(orv::host_app::kCardsBox)), side);
  auto* cards_layout = new QVBoxLayout(cards_box);
  cards_ = new QListWidget(cards_box);
  cards_layout->addWidget(cards_);
  column->addWidget(cards_box);

  state_ = new QLabel(side);
  state_->setWordWrap(true);
  column->addWidget(state_);
  auto* errors = new QCheckBox(Q(Say(orv::host_app::kShowErrors)), side);
  errors->setChecked(true);
  errors->setToolTip(Q(Say(orv::host_app::kShowErrorsTip)));
  column->addWidget(errors);
  // The frame a camera road's correction is made in: its board may lie off the galvo's axes.
  auto* board = new QCheckBox(Q(Say(orv::host_app::kBoardFrame)), side);
  board->setToolTip(Q(Say(orv::host_app::kBoardFrameTip)));
  column->addWidget(board);
  auto* camera_box = new QGroupBox(Q(core_->CameraText()), side);
  auto* camera_layout = new QVBoxLayout(camera_box);
  auto* tip = new QLabel(Q(Say(orv::host_app::kCameraTip)), camera_box);
  tip->setWordWrap(true);
  camera_layout->addWidget(tip);
  column->addWidget(camera_box);
  column->addStretch(1);

  // The view keeps to the core's own surface. The addWidget calls below set the left-to-right
  // order, whatever order the widgets were made in; the stretch factors count by it, so 1 is the
  // surface and 2 the camera, and the side column takes no share of extra width.
  view_ = new SurfaceView(&core_->Mgr().Surface(), splitter);
  splitter->addWidget(side);
  splitter->addWidget(view_);
  splitter->addWidget(camera);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 1);
  setCentralWidget(splitter);

  // Needs cards_ and view_ in place. It runs before the row signal is connected, so filling the
  // list chooses no card.
  ShowCards();
  BuildMenus();
  connect(cards_, &QListWidget::currentRowChanged, this, [this](int row) {
    core_->ChooseCard(row);
    view_->SetField(core_->ChosenFieldMm());
  });
  // The box was ticked before this connection, so the view hears only of later changes. The board
  // box has a meaning only while errors are drawn, and keeps its tick while disabled.
  connect(errors, &QCheckBox::toggled, this, [this, board](bool on) {
    view_->ShowErrors(on);
    board->setEnabled(on);
  });
  connect(board, &QCheckBox::toggled, this, [this](bool on) {
    view_->InBoardFrame(on);
    // Painted at once, so the new picture is already drawn when the trace line below goes out.
    view_->repaint();
    // On the debugger output, for what drives the host from outside (real_window_test.sh).
    DebugTrace("view: landing errors %s\n", on ? "in the board's frame" : "against the galvo's axes");
  });
  HostCamera* cam = core_->Camera();
  // The bench gets a camera only when it is a simulated one, otherwise null.
  bench_ = std::make_unique<BenchWindow>(&core_->Frame(), &core_->Mgr().Surface(),
                                         cam != nullptr && cam->Simulated() ? cam : nullptr);
  ShowFrameState();
}

HostWindow::~HostWindow() {
  // The views first: they show the core's surface and camera (the camera view may still be
  // taking its first picture).
  delete takeCentralWidget();
  // Reset here and not left to member destruction, so that the core goes while the window it holds
  // as its shell is still whole.
  core_.reset();
}

void HostWindow::Post(std::function<void()> work) {
  // Queued even when called on the GUI thread, so work never runs inside Post itself. With the
  // window as context object, Qt discards calls still pending when it is destroyed.
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void HostWindow::ShowStatus(const std::wstring& text, int ms) {
  statusBar()->showMessage(Q(text), ms);
}

void HostWindow::ShowHelp(const std::wstring& path) {
  const QString file = Q(path);
  // Lower-cased first, so "GUIDE.HTML" counts as html. Any other type gets a message with the path
  // instead of the browser.
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix != QLatin1String("html") && suffix != QLatin1String("htm")) {
    QMessageBox::information(this, Q(Say(orv::host_app::kHelpTitle)),
                             Q(Say(orv::host_app::kNoHelpViewer)) + file);
    return;
  }
  // Made on first use and then kept: closing only hides it, so the pointer stays valid. It has no
  // parent and is a window of its own; without WA_QuitOnClose off, an open help page would keep
  // the program running after the main window closes.
  if (!help_) {
    help_ = std::make_unique<QTextBrowser>();
    help_->setAttribute(Qt::WA_QuitOnClose, false);
    help_->setOpenExternalLinks(true);
    help_->resize(820, 760);
    // Escape closes the help window, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), help_.get());
    connect(escape, &QShortcut::activated, help_.get(), &QWidget::close);
  }
  help_->setSource(QUrl::fromLocalFile(file));
  // The page's own title (its first heading, in the guide's language), no file name.
  const QString title = help_->documentTitle();
  help_->setWindowTitle(title.isEmpty() ? Q(Say(orv::host_app::kHelpTitle))
                                        : Q(Say(orv::host_app::kHelpTitle)) +
                                              QStringLiteral(" — ") + title);
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void HostWindow::ShowCards() {
  const int chosen = core_->ChosenCard();
  // Clearing and refilling would emit currentRowChanged, with row -1 for the empty list, and so
  // change the core's choice. With signals blocked the handler does not run, hence the SetField
  // call at the end.
  cards_->blockSignals(true);
  cards_->clear();
  for (const std::wstring& text : core_->CardTexts()) cards_->addItem(Q(text));
  cards_->setCurrentRow(chosen);
  cards_->blockSignals(false);
  view_->SetField(core_->ChosenFieldMm());
}

void HostWindow::BuildMenus() {
  for (const orv::host_app::HostMenu& m : orv::host_app::HostMenus()) {
    QMenu* menu = menuBar()->addMenu(Q(Say(m.title)));
    // SetDialogOpen uses this pointer unchecked, so the table must flag a menu and the menus must
    // be built before a dialog opens.
    if (m.calibration) calibration_ = menu;
    for (const orv::host_app::MenuItem& item : m.items) {
      if (item.command == HostCommand::kSeparator) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(Q(Say(item.text)));
      if (*item.shortcut != '\0') action->setShortcut(QKeySequence(QString(item.shortcut)));
      const HostCommand command = item.command;
      connect(action, &QAction::triggered, this, [this, command] {
        // True means the core has carried the command out; what is left are the entries that need
        // this window.
        if (core_->Do(command)) return;
        if (command == HostCommand::kSaveSvg) SaveSurfaceSvg();
        if (command == HostCommand::kQuit) close();
        if (command == HostCommand::kBench) ShowBench();
      });
    }
  }
  // F10 opens the first menu, as on other desktops; Alt and the underlined letters reach the rest.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().front());
  });
}

void HostWindow::ShowBench() {
  // The bench stands to the right of the main window, the two centred on the screen together
  // when first shown; the bench is kept wholly on the screen, over the window's edge if it must.
  const QRect screen = this->screen()->availableGeometry();
  // Sized from its layout before it is measured, since it may not have been shown yet.
  bench_->adjustSize();
  const QSize bench = bench_->frameGeometry().size();
  if (!bench_placed_) {
    bench_placed_ = true;
    const QSize main = frameGeometry().size();
    // With a 1920 wide screen starting at 0, a main window of 1200 and a bench of 400, left is
    // (1920 - 1200 - 8 - 400) / 2 = 156. When the two do not fit together, max gives 0 and the
    // window starts at the screen's edge.
    const int left = screen.left() + std::max(0, (screen.width() - main.width() - 8 - bench.width()) / 2);
    move(left, screen.top() + std::max(0, (screen.height() - main.height()) / 2));
  }
  const QRect frame = frameGeometry();
  QPoint at(frame.right() + 8, frame.top());
  // In that example the bench lands at 1355 + 8 = 1363, under the limit of 1919 + 1 - 400 = 1520.
  // The outer max wins, so a bench larger than the screen keeps its left and top edges visible.
  at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - bench.width())));
  at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - bench.height())));
  bench_->move(at);
  bench_->show();
  bench_->raise();
}

void HostWindow::ShowMessage(const std::wstring& text) {
  QMessageBox::information(this, QStringLiteral("orvcali-host"), Q(text));
}

void HostWindow::ShowFrameState() { state_->setText(Q(core_->FrameStateText())); }

void HostWindow::SetDialogOpen(bool open) { calibration_->setEnabled(!open); }

// Unlike update(), repaint() draws before it returns, so a window shot taken next shows the
// current marks.
void HostWindow::RefreshSurface() { view_->repaint(); }

bool HostWindow::SaveWindowShot(const std::wstring& path) {
  // grab() renders this window and its child widgets, so the bench and help windows are not in the
  // picture.
  return orv::ui::WritePng(grab(), path);
}

// Has an effect only while the event loop runs, and does not pass through closeEvent, so an open
// dialog does not hold it back.
void HostWindow::Quit(int status) { QApplication::exit(status); }

void HostWindow::closeEvent(QCloseEvent* event) {
  // The menu's quit entry comes through here too, by way of close(). Ignoring the event keeps the
  // window, and with it the core, alive under the open dialog.
  if (core_->DialogOpen()) {
    ShowStatus(Say(orv::host_app::kCloseDialogFirst), 5000);
    event->ignore();
    return;
  }
  event->accept();
}

void HostWindow::SaveSurfaceSvg() {
  const QString path = QFileDialog::getSaveFileName(this, Q(Say(orv::host_app::kSaveSvgTitle)),
                                                    QString(), QStringLiteral("SVG (*.svg)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  std::string error;
  if (!core_->SaveSurfaceSvg(path.toStdWString(), &error))
    statusBar()->showMessage(QString::fromStdString(error), 5000);
}
