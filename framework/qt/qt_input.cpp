// The Qt front end, widget to model: Qt's input (focus changes, button presses, the keys the
// framework handles itself) turned into operator input, and a script's steps sent to the widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include "framework/qt/qt_impl.h"

namespace orv::ui {

using namespace qt;  // the widgets and helpers of qt_widgets.h

WindowState* QtFrontEnd::Impl::StateOf(QWidget* w) const {
  for (; w; w = w->parentWidget()) {
    auto it = widgets_.find(w);
    if (it != widgets_.end()) return it->second;
  }
  return nullptr;
}

void QtFrontEnd::Impl::PressButton(QAbstractButton* b) {
  pressing_ = b;
  b->setFocus(Qt::MouseFocusReason);
  pressing_ = nullptr;
}

void QtFrontEnd::Impl::FocusChanged(QWidget* now) {
  if (now != nullptr && now == pressing_) return;
  WindowState* s = StateOf(now);
  if (!s || s->kind == WindowKind::kDialog || !IsLiveWindow(s)) return;
  if (s->queue && s->queue->Focus() != s) OperatorSetFocus(s);
}

bool QtFrontEnd::Impl::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::FocusIn && obj->isWidgetType()) {
    // The focused control of a dialog shows its focus frame however the focus came (a click,
    // the model's Tab order, the dialog's opening), so that Space and Enter never act on a
    // button the operator cannot see focused. Qt draws the frame only after a key moved it.
    QWidget* window = static_cast<QWidget*>(obj)->window();
    if (widgets_.count(window)) window->setAttribute(Qt::WA_KeyboardFocusChange, true);
    return false;
  }
  if (e->type() == QEvent::MouseButtonPress && obj->isWidgetType()) {
    auto* b = qobject_cast<QAbstractButton*>(obj);
    if (b && widgets_.count(b) && b->isEnabled()) PressButton(b);
    return false;
  }
  if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(e);
  // A key typed while the point table waits for its edit check's verdict waits too.
  if (GridView* grid = AwaitingGrid(static_cast<QWidget*>(obj))) {
    grid->Hold(*key);
    return true;
  }
  UINT vk = 0;
  bool shift = false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      vk = VK_RETURN;
      break;
    case Qt::Key_Escape:
      vk = VK_ESCAPE;
      break;
    case Qt::Key_Tab:
      vk = VK_TAB;
      shift = (key->modifiers() & Qt::ShiftModifier) != 0;
      break;
    case Qt::Key_Backtab:
      vk = VK_TAB;
      shift = true;
      break;
    default:
      return false;
  }
  QWidget* w = static_cast<QWidget*>(obj);
  if (w != QApplication::focusWidget() && QApplication::focusWidget()) return false;
  // Only keys typed in one of the dialogs' windows; a combo box's open list keeps its own.
  if (!widgets_.count(w->window())) return false;
  WindowState* s = StateOf(w);
  if (!s) return false;
  // Keys typed in the grid's cell editor go to the grid, which commits or cancels its edit.
  const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
  if (s->kind == WindowKind::kGrid && vk != VK_ESCAPE) {
    auto it = records_.find(s);
    if (it != records_.end()) {
      if (auto* grid = dynamic_cast<GridView*>(it->second.widget)) grid->AwaitVerdict();
    }
  }
  OperatorKey(s, vk, shift, ctrl && vk == VK_TAB);
  return true;
}

GridView* QtFrontEnd::Impl::AwaitingGrid(QWidget* w) const {
  for (; w; w = w->parentWidget()) {
    if (auto* grid = dynamic_cast<GridView*>(w)) return grid->Awaiting() ? grid : nullptr;
  }
  return nullptr;
}

namespace {

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(w, &release);
}

// The widget that takes a key meant for w: the focused widget when it lies inside w (the grid's
// cell editor), else w itself.
QWidget* KeyTarget(QWidget* w) {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == w || w->isAncestorOf(focus)) ? focus : w;
}

}  // namespace

QWidget* QtFrontEnd::Impl::ForInput(WindowState* s) {
  FlushNow();  // the widgets show the model before the operator acts on them
  auto it = records_.find(s);
  return it == records_.end() ? nullptr : it->second.widget;
}

void QtFrontEnd::InputFocus(WindowState* control) {
  OnGui(impl_.get(), [&] {
    if (QWidget* w = impl_->ForInput(control))
      w->setFocus(Qt::MouseFocusReason);
    else
      FrontEnd::InputFocus(control);
  });
}

void QtFrontEnd::InputClick(WindowState* control) {
  OnGui(impl_.get(), [&] {
    auto* b = qobject_cast<QAbstractButton*>(impl_->ForInput(control));
    if (!b) {
      FrontEnd::InputClick(control);
      return;
    }
    // A mouse click: the press takes the focus (an open cell editor commits), the release clicks.
    impl_->PressButton(b);
    b->click();
  });
}

void QtFrontEnd::InputType(WindowState* edit, const std::wstring& text) {
  OnGui(impl_.get(), [&] {
    auto* e = qobject_cast<QLineEdit*>(impl_->ForInput(edit));
    if (!e) {
      FrontEnd::InputType(edit, text);
      return;
    }
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    e->insert(Q(text));
  });
}

void QtFrontEnd::InputSelect(WindowState* combo, int index) {
  OnGui(impl_.get(), [&] {
    auto* c = qobject_cast<QComboBox*>(impl_->ForInput(combo));
    if (!c) {
      FrontEnd::InputSelect(combo, index);
      return;
    }
    // What the open list does when the operator picks an entry.
    c->setFocus(Qt::MouseFocusReason);
    c->setCurrentIndex(index);
    emit c->activated(index);
  });
}

void QtFrontEnd::InputKey(WindowState* target, UINT virtual_key, bool shift) {
  int key = virtual_key == VK_RETURN   ? Qt::Key_Return
            : virtual_key == VK_ESCAPE ? Qt::Key_Escape
            : virtual_key == VK_TAB    ? (shift ? Qt::Key_Backtab : Qt::Key_Tab)
                                       : 0;
  OnGui(impl_.get(), [&] {
    QWidget* w = impl_->ForInput(target);
    if (!w || !key) {
      FrontEnd::InputKey(target, virtual_key, shift);
      return;
    }
    SendKey(KeyTarget(w), key, shift ? Qt::ShiftModifier : Qt::NoModifier);
  });
}

void QtFrontEnd::InputNextControl(WindowState* dialog) {
  OnGui(impl_.get(), [&] {
    QWidget* w = impl_->ForInput(dialog);
    if (!w) {
      FrontEnd::InputNextControl(dialog);
      return;
    }
    WindowState* focus = dialog->queue ? dialog->queue->Focus() : nullptr;
    QWidget* f = focus ? impl_->ForInput(focus) : nullptr;
    SendKey(KeyTarget(f ? f : w), Qt::Key_Tab);
  });
}

void QtFrontEnd::InputClose(WindowState* dialog) {
  OnGui(impl_.get(), [&] {
    if (QWidget* w = impl_->ForInput(dialog))
      w->close();
    else
      FrontEnd::InputClose(dialog);
  });
}

bool QtFrontEnd::InputEditCell(WindowState* grid, int row, int column, const std::wstring& text,
                               bool press_enter) {
  bool ok = false;
  OnGui(impl_.get(), [&] {
    auto* t = qobject_cast<QTableView*>(impl_->ForInput(grid));
    if (!t) {
      ok = FrontEnd::InputEditCell(grid, row, column, text, press_enter);
      return;
    }
    t->setFocus(Qt::MouseFocusReason);
    QModelIndex index = t->model()->index(row, column);
    if (!index.isValid() || !(t->model()->flags(index) & Qt::ItemIsEditable)) return;
    t->setCurrentIndex(index);
    t->edit(index);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : t->viewport()->findChildren<QLineEdit*>()) {
      if (e->isVisible()) editor = e;
    }
    if (!editor) return;
    editor->selectAll();
    editor->insert(Q(text));
    if (press_enter) SendKey(editor, Qt::Key_Return);
    ok = true;
  });
  return ok;
}

}  // namespace orv::ui
