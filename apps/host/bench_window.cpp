#include "apps/host/bench_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "apps/host/host_camera.h"
#include "hostapi/base_frame.h"
#include "simhost/work_surface.h"

BenchWindow::BenchWindow(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera)
    : QWidget(nullptr, Qt::Window), frame_(frame), camera_(camera) {
  setWindowTitle(QStringLiteral("模拟工作台 (simulated bench)"));
  setObjectName(QStringLiteral("bench"));
  // The bench goes with the main window: it alone never keeps the program running.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* column = new QVBoxLayout(this);

  auto* lock_box = new QGroupBox(QStringLiteral("联锁 (interlock)"), this);
  auto* lock_layout = new QFormLayout(lock_box);
  door_ = new QCheckBox(QStringLiteral("安全门已关闭 (&door closed)"), lock_box);
  ready_ = new QCheckBox(QStringLiteral("激光器就绪 (laser r&eady)"), lock_box);
  // The reason is the laser's while it is not ready; a ready laser has none to give.
  reason_ = new QLineEdit(lock_box);
  reason_->setPlaceholderText(QStringLiteral("激光器预热中 (laser warming up)"));
  reason_->setEnabled(false);
  door_->setChecked(true);
  ready_->setChecked(true);
  lock_layout->addRow(door_);
  lock_layout->addRow(ready_);
  lock_layout->addRow(QStringLiteral("原因 (reason):"), reason_);
  column->addWidget(lock_box);

  auto* new_sheet = new QPushButton(QStringLiteral("新纸 (new &sheet)"), this);
  new_sheet->setObjectName(QStringLiteral("new_sheet"));
  column->addWidget(new_sheet);
  connect(new_sheet, &QPushButton::clicked, this, [surface] { surface->Clear(); });

  if (camera_ != nullptr) {
    auto* board_box = new QGroupBox(QStringLiteral("标定板 (calibration board)"), this);
    auto* board_layout = new QVBoxLayout(board_box);
    auto* place = new QPushButton(QStringLiteral("放标定板 (&place board)"), board_box);
    auto* remove = new QPushButton(QStringLiteral("取走标定板 (&remove board)"), board_box);
    place->setObjectName(QStringLiteral("place_board"));
    remove->setObjectName(QStringLiteral("remove_board"));
    board_ = new QLabel(board_box);
    board_layout->addWidget(place);
    board_layout->addWidget(remove);
    board_layout->addWidget(board_);
    column->addWidget(board_box);
    connect(place, &QPushButton::clicked, this, [this] {
      camera_->PlaceBoard();
      ShowBoard();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
      camera_->RemoveBoard();
      ShowBoard();
    });
    // The board may also be moved by a scripted road: the label follows it.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { ShowBoard(); });
    timer->start(250);
    ShowBoard();
  }
  column->addStretch(1);

  connect(door_, &QCheckBox::toggled, this, [this] { ApplyInterlock(); });
  connect(ready_, &QCheckBox::toggled, this, [this](bool ready) {
    reason_->setEnabled(!ready);
    if (ready) {
      reason_->clear();
    } else if (reason_->text().isEmpty()) {
      reason_->setText(reason_->placeholderText());
    }
    ApplyInterlock();
  });
  connect(reason_, &QLineEdit::textChanged, this, [this] { ApplyInterlock(); });
  ApplyInterlock();
}

void BenchWindow::ApplyInterlock() {
  const bool ready = ready_->isChecked();
  frame_->SetInterlock(door_->isChecked(), ready,
                       ready ? std::wstring() : reason_->text().toStdWString());
}

void BenchWindow::ShowBoard() {
  board_->setText(camera_->BoardPlaced() ? QStringLiteral("标定板在相机下 (board placed)")
                                         : QStringLiteral("无标定板 (no board)"));
}
