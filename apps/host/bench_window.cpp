/*
 * Builds the bench's form and keeps it in step with state_, which holds the door, ready and reason
 * values. Ticking a box, typing a reason or pressing a button calls into state_, and ShowState
 * copies the result back into the widgets. The first ShowState runs before the boxes and the
 * reason field are connected, so filling the form sets nothing. The board group, its label and the
 * timer exist only when the state has a board.
 */
#include "apps/host/bench_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "apps/host/core/host_texts.h"

namespace {
QString Q(const wchar_t* text) { return QString::fromWCharArray(text); }
}  // namespace

BenchWindow::BenchWindow(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera)
    : QWidget(nullptr, Qt::Window), state_(frame, surface, camera) {
  using namespace orv::host_app;
  setWindowTitle(Q(Say(kBenchTitle)));
  setObjectName(QStringLiteral("bench"));
  // The bench goes with the main window: it alone never keeps the program running.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* column = new QVBoxLayout(this);

  auto* lock_box = new QGroupBox(Q(Say(kInterlockBox)), this);
  auto* lock_layout = new QFormLayout(lock_box);
  door_ = new QCheckBox(Q(Say(kDoorClosed)), lock_box);
  ready_ = new QCheckBox(Q(Say(kLaserReady)), lock_box);
  reason_ = new QLineEdit(lock_box);
  reason_->setPlaceholderText(Q(Say(kWarmingUp)));
  lock_layout->addRow(door_);
  lock_layout->addRow(ready_);
  lock_layout->addRow(Q(Say(kReasonLabel)), reason_);
  column->addWidget(lock_box);

  auto* new_sheet = new QPushButton(Q(Say(kNewSheet)), this);
  new_sheet->setObjectName(QStringLiteral("new_sheet"));
  column->addWidget(new_sheet);
  connect(new_sheet, &QPushButton::clicked, this, [this] { state_.NewSheet(); });

  if (state_.HasBoard()) {
    auto* board_box = new QGroupBox(Q(Say(kBoardBox)), this);
    auto* board_layout = new QVBoxLayout(board_box);
    auto* place = new QPushButton(Q(Say(kPlaceBoard)), board_box);
    auto* remove = new QPushButton(Q(Say(kRemoveBoard)), board_box);
    place->setObjectName(QStringLiteral("place_board"));
    remove->setObjectName(QStringLiteral("remove_board"));
    board_ = new QLabel(board_box);
    board_layout->addWidget(place);
    board_layout->addWidget(remove);
    board_layout->addWidget(board_);
    column->addWidget(board_box);
    connect(place, &QPushButton::clicked, this, [this] {
      state_.PlaceBoard();
      ShowState();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
      state_.RemoveBoard();
      ShowState();
    });
    // The board may also be moved by a scripted road: the label follows it.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { ShowState(); });
    timer->start(250);
  }
  column->addStretch(1);
  // Wide enough for its caption beside the window manager's buttons and for the reason's
  // placeholder, in either language.
  reason_->setMinimumWidth(reason_->fontMetrics().horizontalAdvance(reason_->placeholderText()) + 24);
  // Comes after the form is filled and reason_ has its minimum width, since minimumSizeHint() is
  // computed from both.
  setMinimumWidth(std::max(minimumSizeHint().width(),
                           fontMetrics().horizontalAdvance(windowTitle()) + 130));
  ShowState();

  connect(door_, &QCheckBox::toggled, this, [this](bool closed) { state_.SetDoorClosed(closed); });
  // SetReady also changes the reason: ticking the box empties it, clearing the box puts in the
  // warming-up text. ShowState brings that into the field at once; its setChecked repeats the
  // value the box already has, so toggled does not fire again.
  connect(ready_, &QCheckBox::toggled, this, [this](bool ready) {
    state_.SetReady(ready);
    ShowState();
  });
  // textEdited reports typing but not setText, so ShowState can fill the field without the text
  // coming back as a typed reason.
  connect(reason_, &QLineEdit::textEdited, this,
          [this](const QString& text) { state_.SetReason(text.toStdWString()); });
}

void BenchWindow::ShowState() {
  door_->setChecked(state_.DoorClosed());
  ready_->setChecked(state_.Ready());
  reason_->setEnabled(!state_.Ready());
  const QString reason = QString::fromStdWString(state_.Reason());
  // setText moves the cursor to the end, and with a board this runs four times a second: equal
  // text is left alone so that typing is not disturbed.
  if (reason_->text() != reason) reason_->setText(reason);
  if (board_ != nullptr) board_->setText(QString::fromStdWString(state_.BoardText()));
}
