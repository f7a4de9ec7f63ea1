// The Qt front end, model to widget: changes from any thread collected and drawn on the GUI
// thread, each widget set from its window's state.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <mutex>

#include "framework/qt/qt_impl.h"
#include "framework/resources.h"

namespace orv::ui {

using namespace qt;  // the widgets and helpers of qt_widgets.h

// Copies the window's state under its lock, then sets the widget from the copies with the lock
// released. The order matters: TableModel::Refresh and GridView::Follow take the same mutex
// themselves and would deadlock if it were still held.
void QtFrontEnd::Impl::Sync(Record& rec) {
  WindowState* s = rec.state.get();
  // Read before the copy: a version raised in between leaves rec.drawn at the older number, so the
  // next Sync refreshes the table again instead of skipping it.
  uint64_t version = s->version.load();
  std::wstring text;
  bool enabled, visible, destroyed, has_surface;
  int check, cur_sel, image;
  CRect rect;
  std::vector<std::wstring> items;
  ControlTemplate style;
  std::wstring tooltip;
  Image surface;
  std::vector<int> widths;
  int row_height = 0;
  COLORREF list_back = RGB(255, 255, 255);
  bool is_default;
  FontSpec font;
  {
    std::lock_guard<std::mutex> lock(s->mu);
    font = s->font;
    destroyed = s->destroyed;
    text = s->text;
    tooltip = s->tooltip;
    enabled = s->enabled;
    visible = s->visible;
    check = s->check;
    cur_sel = s->cur_sel;
    image = s->image;
    rect = s->rect;
    style = s->style;
    is_default = s->default_button;
    has_surface = s->has_surface;
    if (s->kind == WindowKind::kCombo) items = s->items;
    if (has_surface) surface = s->surface;
    if (s->grid) {
      widths = s->grid->col_widths;
      // The last row's height stands for the whole table: heights of 20, 20 and 24 give 24. With
      // no heights the 0 leaves the view's own row height alone.
      row_height = s->grid->row_heights.empty() ? 0 : s->grid->row_heights.back();
    }
    if (s->list) {
      for (const ListColumn& c : s->list->columns) widths.push_back(c.width);
      list_back = s->list->back;
    }
  }
  if (destroyed) return;
  QWidget* w = rec.widget;
  if (s->kind == WindowKind::kCombo) {
    // A combo's height in a dialog template includes its dropped list, so the closed box is capped
    // at 14 dialog units, rounded to the nearest pixel: with unit_y 13, (182 + 4) / 8 = 23.
    int closed = std::min<int>(rect.Height(), (14 * s->unit_y + 4) / 8);
    w->setGeometry(rect.left, rect.top, rect.Width(), closed);
  } else if (s->kind == WindowKind::kDialog && !s->parent) {
    // Only a template with a resizing frame lets the operator change the window's size.
    if (s->dialog_template && s->dialog_template->resizable) {
      // Lifts the limits that setFixedSize may have left, which would otherwise clamp the resize.
      w->setMinimumSize(0, 0);
      w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      w->resize(rect.Width(), rect.Height());
    } else {
      w->setFixedSize(rect.Width(), rect.Height());
    }
  } else {
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  }
  w->setEnabled(enabled);
  if (w->toolTip() != Q(tooltip)) w->setToolTip(Q(tooltip));
  // With no height set, a control keeps the font it inherits; a dialog keeps the one Build gave
  // it.
  if (font.height > 0 && s->kind != WindowKind::kDialog) {
    // A font the dialog code set (CWnd::SetFont); the CJK font stands in for missing glyphs.
    QFont f;
    f.setFamilies({Q(font.face), kFace});
    f.setPixelSize(font.height);
    f.setWeight(font.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    if (w->font() != f) w->setFont(f);
  }
  // The casts below rely on Build having made the matching widget for each kind, so the two
  // switches must change together. A kind in neither is a ControlLabel.
  switch (s->kind) {
    case WindowKind::kDialog:
      w->setWindowTitle(Q(text));
      break;
    case WindowKind::kEdit: {
      auto* e = static_cast<QLineEdit*>(w);
      // setText moves the cursor to the end and drops the selection, so text the operator has just
      // typed, coming back from the model, must not be set again.
      if (e->text() != Q(text)) e->setText(Q(text));
      e->setReadOnly(style.readonly);
      // A read-only or disabled edit is drawn on the dialog's face colour, as the system
      // draws it.
      QPalette palette = e->palette();
      // Taken from the application's palette, since this edit's own Base may still hold the colour
      // of an earlier Sync.
      const QColor back = style.readonly || !enabled
                              ? QApplication::palette().color(QPalette::Window)
                              : QApplication::palette().color(QPalette::Base);
      if (palette.color(QPalette::Base) != back) {
        palette.setColor(QPalette::Base, back);
        e->setPalette(palette);
      }
      e->setAlignment(style.right    ? Qt::AlignRight
                      : style.center ? Qt::AlignHCenter
                                     : Qt::AlignLeft);
      break;
    }
    case WindowKind::kButton: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(Q(text));
      b->setDefault(is_default);
      // An image of 0, or one that is not found or does not load, leaves the present icon in
      // place.
      if (image) {
        const std::string png = ResourceChain::Instance().FindImage(image);
        QPixmap pixmap;
        if (!png.empty() && pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                                static_cast<uint>(png.size()), "PNG")) {
          b->setIcon(QIcon(pixmap));
        }
      }
      break;
    }
    case WindowKind::kCheckBox:
    case WindowKind::kRadio: {
      auto* b = static_cast<QAbstractButton*>(w);
      b->setText(Q(text));
      b->setCheckable(true);
      // Does not emit clicked, the signal Build connects, so the model is not told of its own
      // change. Any nonzero check shows as checked.
      b->setChecked(check != 0);
      break;
    }
    case WindowKind::kGroupBox:
      static_cast<QGroupBox*>(w)->setTitle(Q(text));
      break;
    case WindowKind::kCombo: {
      auto* c = static_cast<QComboBox*>(w);
      bool same = c->count() == static_cast<int>(items.size());
      for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == Q(items[i]);
      if (!same) {
        c->clear();
        for (const std::wstring& it : items) c->addItem(Q(it));
      }
      // Set after the refill, because clear and addItem move the current index. It does not emit
      // activated, so OperatorSelect is not called.
      c->setCurrentIndex(cur_sel);
      break;
    }
    case WindowKind::kListView:
    case WindowKind::kGrid: {
      auto* t = static_cast<QTableView*>(w);
      // Comes before the widths and Follow, which need the columns and cells of the refreshed
      // model.
      if (rec.drawn != version) rec.table->Refresh();
      for (size_t i = 0; i < widths.size(); ++i) {
        t->setColumnWidth(static_cast<int>(i), widths[i] > 0 ? widths[i] : 64);
      }
      if (row_height > 0) t->verticalHeader()->setDefaultSectionSize(row_height);
      // A list's own background (SetBkColor) lies beyond its rows; the rows take the text
      // background and a selected row the usual selection colour.
      if (s->kind == WindowKind::kListView) {
        QPalette palette = t->palette();
        if (palette.color(QPalette::Base) != Color(list_back)) {
          palette.setColor(QPalette::Base, Color(list_back));
          t->setPalette(palette);
        }
      }
      if (auto* grid = dynamic_cast<GridView*>(t)) grid->Follow();
      break;
    }
    default:
      static_cast<ControlLabel*>(w)->Set(text, style, image, surface, has_surface);
      break;
  }
  if (s->kind == WindowKind::kDialog && !s->parent) {
    if (visible && !w->isVisible()) {
      w->show();
      // Placed once the window manager has shown it: a window moved before or right after
      // its first showing stays unpainted under some window managers until it is exposed
      // again.
      if (!w->property("orv_placed").toBool()) {
        // Marked at once, so hiding and showing the dialog again leaves it where the operator
        // moved it.
        w->setProperty("orv_placed", true);
        QPointer<QWidget> shown(w);
        QTimer::singleShot(50, w, [shown] {
          if (shown) Place(shown, shown->parentWidget());
        });
      }
    }
    if (!visible && w->isVisible()) w->hide();
  } else {
    // Set without asking isVisible, which is false for any child while its dialog is hidden.
    w->setVisible(visible);
  }
  // The focus follows the model; a widget inside the control (the grid's open cell editor)
  // keeps it.
  QWidget* focus = QApplication::focusWidget();
  bool focus_inside = focus && (focus == w || w->isAncestorOf(focus));
  if (s->queue && s->queue->Focus() == s && visible && enabled && !focus_inside &&
      s->kind != WindowKind::kDialog) {
    w->setFocus(Qt::OtherFocusReason);
  }
  rec.drawn = version;
}

void QtFrontEnd::Impl::QueueFlush() {
  // Queued even when called on the GUI thread, so the flush runs from the event loop and not
  // inside the caller.
  QMetaObject::invokeMethod(
      this, [this] { FlushNow(); }, Qt::QueuedConnection);
}

// The batch's return value decides whether a flush must be posted; AddBuild and AddDestroy work
// the same way.
void QtFrontEnd::Impl::MarkDirty(WindowState* s) {
  if (batch_.Changed(s)) QueueFlush();
}

void QtFrontEnd::Impl::AddBuild(WindowState* s) {
  if (batch_.Build(s)) QueueFlush();
}

void QtFrontEnd::Impl::AddDestroy(WindowState* s) {
  if (batch_.Destroy(s)) QueueFlush();
}

void QtFrontEnd::Impl::FlushNow() {
  batch_.Drain([this](WindowState* s) { BuildTree(s); },
               [this](WindowState* s) {
                 // A change to a window without a widget is dropped here; Build ends with a Sync
                 // that reads the state as it is then.
                 auto it = records_.find(s);
                 if (it != records_.end()) Sync(it->second);
               },
               [this](WindowState* s) { Destroy(s); });
}

void QtFrontEnd::Impl::BuildTree(WindowState* s) {
  // The window may have died while its build was queued, or been built already by an earlier call.
  if (!IsLiveWindow(s) || records_.count(s)) return;
  QWidget* parent = nullptr;
  if (s->parent) {
    auto it = records_.find(s->parent);
    if (it == records_.end()) return;  // built with its parent
    parent = it->second.widget;
  }
  Build(s, parent);
}

void QtFrontEnd::Flush() {
  OnGui(impl_.get(), [this] { impl_->FlushNow(); });
}

void QtFrontEnd::WindowCreated(WindowState* w) {
  (void)w;
}

// On the GUI thread the waiting work is drained first and the dialog's widgets exist on return;
// from another thread the build waits in the batch.
void QtFrontEnd::WindowShown(WindowState* dialog) {
  if (OnGuiThread()) {
    impl_->FlushNow();
    impl_->BuildTree(dialog);
  } else {
    impl_->AddBuild(dialog);
  }
}

void QtFrontEnd::WindowDestroyed(WindowState* w) {
  if (OnGuiThread())
    impl_->Destroy(w);
  else
    impl_->AddDestroy(w);
}

// Goes through the batch on the GUI thread too, so a change made during a Sync does not start
// another inside it.
void QtFrontEnd::WindowChanged(WindowState* w) {
  impl_->MarkDirty(w);
}

}  // namespace orv::ui
