// The Qt front end's state (private to framework/qt/): the widget of every window, the changes
// collected from other threads until the GUI thread draws them, and the font metrics. Its
// methods are defined by concern: qt_widgets.cpp makes and removes widgets, qt_sync.cpp keeps
// them in step with the model, qt_input.cpp turns Qt input into operator input, qt_dialogs.cpp
// asks the operator (message boxes, file dialogs), qt_front_end.cpp holds the rest.
#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/change_batch.h"
#include "framework/front_end_spi.h"
#include "framework/headless.h"
#include "framework/qt/qt_front_end.h"
#include "framework/qt/qt_widgets.h"

namespace orv::ui {

class QtFrontEnd::Impl : public QObject {
 public:
  struct Record {
    std::shared_ptr<WindowState> state;
    QWidget* widget = nullptr;
    qt::TableModel* table = nullptr;
    uint64_t drawn = ~0ull;
  };

  explicit Impl(HeadlessOperator* script);
  ~Impl() override;

  // ---- widgets (qt_widgets.cpp; GUI thread) ----
  // Makes the widget of s (and of its controls, for a dialog) inside parent.
  void Build(WindowState* s, QWidget* parent);
  // The window a top-level dialog belongs to: the modal dialog below it on its thread, else the
  // main window (nullptr when none was given).
  QWidget* OwnerOf(WindowState* s) const;
  // A dialog opens centred on its owner (on the screen without one) and wholly on that screen;
  // one larger than the screen keeps its top left corner, caption included, in view.
  static void Place(QWidget* w, QWidget* owner);
  void Destroy(WindowState* s);

  // ---- model to widget (qt_sync.cpp) ----
  void Sync(Record& rec);                 // GUI thread
  void MarkDirty(WindowState* s);   // any thread
  void AddBuild(WindowState* s);    // any thread
  void AddDestroy(WindowState* s);  // any thread
  void QueueFlush();                // a FlushNow on the GUI thread soon
  // GUI thread: builds, changes and removals collected from every thread.
  void FlushNow();
  void BuildTree(WindowState* s);

  // ---- widget to model (qt_input.cpp; GUI thread) ----
  // The widget of a window, drawn up to date, for scripted input.
  QWidget* ForInput(WindowState* s);
  WindowState* StateOf(QWidget* w) const;
  // The point table w lies in, when it waits for its edit check's verdict (GridView::Hold).
  qt::GridView* AwaitingGrid(QWidget* w) const;
  // A mouse press on a button: the widget takes the focus at once (an open cell editor commits
  // its text before the click), while the model's focus moves with the click itself, so that a
  // message box raised by that focus change can cancel the click (OperatorClickWithFocus).
  void PressButton(QAbstractButton* b);
  void FocusChanged(QWidget* now);
  bool eventFilter(QObject* obj, QEvent* e) override;

  // ---- the operator's dialogs (qt_dialogs.cpp) ----
  // The window a message box or file dialog of owner belongs to: the owner's top-level window,
  // else the main window (nullptr when neither is there).
  QWidget* OwnerWidget(HWND owner) const;

  HeadlessOperator* script_;
  QPointer<QWidget> main_window_;           // GUI thread only
  QWidget* pressing_ = nullptr;             // GUI thread only
  std::map<WindowState*, Record> records_;  // GUI thread only
  std::map<QWidget*, WindowState*> widgets_;
  ChangeBatch batch_;  // changes from every thread, drawn by FlushNow

  std::mutex units_mu_;
  std::map<int, BaseUnits> units_;                        // by points
  std::map<int, std::unique_ptr<QFontMetrics>> metrics_;  // by base height
  std::map<int, std::vector<int16_t>> advances_;          // by base height, per character
};

}  // namespace orv::ui
