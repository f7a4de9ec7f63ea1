// The Qt front end's widgets: statics and pictures, the table model, the cell editor and the
// point table's view, and the making and removing of every window's widget.
#include "framework/qt/qt_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <cmath>
#include <mutex>

#include "framework/qt/qt_impl.h"
#include "framework/qt/text_fit.h"
#include "framework/resources.h"

namespace orv::ui::qt {

const char* const kFace = "WenQuanYi Micro Hei";

QFont DialogFont(int points) {
  QFont f(kFace);
  f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  return f;
}

bool OnGuiThread() {
  return QThread::currentThread() == qApp->thread();
}

void DialogWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (IsLiveWindow(s_)) OperatorClose(s_);
}

void ControlLabel::Set(const std::wstring& text, const ControlTemplate& style, int image_id,
                        const Image& surface, bool has_surface) {
  text_ = Q(text);
  style_ = style;
  Squeeze();
  // A static with the notify style tells its dialog of clicks (STN_CLICKED).
  setCursor(style.notify ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (image_id != image_id_) {
    image_id_ = image_id;
    const std::string png = image_id ? ResourceChain::Instance().FindImage(image_id) : "";
    pixmap_ = QPixmap();
    if (!png.empty()) {
      pixmap_.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                           static_cast<uint>(png.size()), "PNG");
    }
  }
  if (has_surface && surface.width > 0 && surface.height > 0) {
    surface_ = QImage(reinterpret_cast<const uchar*>(surface.pixels.data()), surface.width,
                      surface.height, surface.width * 4, QImage::Format_ARGB32)
                   .copy();
  } else {
    surface_ = QImage();
  }
  update();
}

// Our dialog font runs a little wider than the system's, so a short label that its template
// sizes to the pixel ("mm" beside an edit) would lose its last stem: such a label, over by at
// most a pixel a character, is drawn with the gaps between its characters one pixel tighter.
void ControlLabel::Squeeze() {
  QFont f = font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  int spacing = 0;
  if (kind_ == WindowKind::kStatic && text_.size() > 1) {
    const int over = WidestUnbreakable(QFontMetrics(f), text_) - width();
    if (over > 0 && over < text_.size()) spacing = -1;
  }
  f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  if (f != font()) setFont(f);
}

void ControlLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (style_.notify && clicked_ && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    clicked_();
  }
  QWidget::mouseReleaseEvent(event);
}

void ControlLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  if (!surface_.isNull()) p.drawImage(r, surface_);
  if (!pixmap_.isNull()) {
    if (kind_ == WindowKind::kIcon) {
      p.drawPixmap(QRect(QPoint(0, 0), pixmap_.size().boundedTo(r.size())), pixmap_);
    } else {
      p.drawPixmap(0, 0, pixmap_);
    }
  }
  if (!text_.isEmpty()) {
    int align = style_.right ? Qt::AlignRight : style_.center ? Qt::AlignHCenter : Qt::AlignLeft;
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                         : palette().color(QPalette::Mid));
    p.drawText(r, align | Qt::AlignTop | Qt::TextWordWrap, text_);
  }
  if (style_.blackframe) {
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  if (style_.sunken) {
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
}

void TableModel::Refresh() {
  int rows = 0, cols = 0;
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    if (s_->grid) {
      rows = static_cast<int>(s_->grid->rows.size());
      cols = s_->grid->cols;
    } else if (s_->list) {
      rows = static_cast<int>(s_->list->rows.size());
      cols = static_cast<int>(s_->list->columns.size());
    }
  }
  if (rows != rows_ || cols != cols_) {
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    endResetModel();
  } else if (rows > 0 && cols > 0) {
    emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
    emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
  }
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  std::lock_guard<std::mutex> lock(s_->mu);
  int r = index.row(), c = index.column();
  if (s_->grid) {
    const GridData& g = *s_->grid;
    if (r >= static_cast<int>(g.rows.size()) || c >= g.cols) return QVariant();
    const GridCell& cell = g.rows[r][c];
    bool fixed = r < g.fixed_rows || c < g.fixed_cols;
    // The editor opens with what the grid's in-place editor holds: after a refused text, that
    // text.
    if (role == Qt::EditRole && g.editing && g.edit_row == r && g.edit_col == c)
      return Q(g.edit_text);
    if (role == Qt::DisplayRole || role == Qt::EditRole) return Q(cell.text);
    if (role == Qt::BackgroundRole) {
      COLORREF back = cell.back != CLR_DEFAULT ? cell.back : fixed ? g.fixed_back : g.normal_back;
      return QBrush(Color(back));
    }
    return QVariant();
  }
  if (!s_->list) return QVariant();
  const ListData& l = *s_->list;
  if (r >= static_cast<int>(l.rows.size())) return QVariant();
  if (role == Qt::DisplayRole) {
    return c < static_cast<int>(l.rows[r].size()) ? Q(l.rows[r][c]) : QVariant();
  }
  if (role == Qt::BackgroundRole) return QBrush(Color(l.text_back));
  if (role == Qt::ForegroundRole) return QBrush(Color(l.text_color));
  return QVariant();
}

QVariant TableModel::headerData(int section, Qt::Orientation o, int role) const {
  std::lock_guard<std::mutex> lock(s_->mu);
  if (role != Qt::DisplayRole || o != Qt::Horizontal || !s_->list) return QVariant();
  if (section >= static_cast<int>(s_->list->columns.size())) return QVariant();
  return Q(s_->list->columns[section].heading);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  std::lock_guard<std::mutex> lock(s_->mu);
  if (s_->grid && EditableCell(*s_->grid, index.row(), index.column())) f |= Qt::ItemIsEditable;
  return f;
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  const int r = index.row(), c = index.column();
  ChangeState(s_.get(), [&](WindowState& s) {
    if (!s.grid) return false;
    GridData& g = *s.grid;
    if (r >= static_cast<int>(g.rows.size()) || c >= g.cols) return false;
    if (g.editing && g.edit_row == r && g.edit_col == c) return false;  // reopened
    g.editing = true;
    g.edit_row = g.cur_row = r;
    g.edit_col = g.cur_col = c;
    g.edit_text = g.rows[r][c].text;
    return true;
  });
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    std::shared_ptr<WindowState> state = s_;
    QObject::connect(line, &QLineEdit::textEdited, line, [state, r, c](const QString& t) {
      ChangeState(state.get(), [&](WindowState& s) {
        if (!s.grid || !s.grid->editing || s.grid->edit_row != r || s.grid->edit_col != c)
          return false;
        s.grid->edit_text = t.toStdWString();
        return true;
      });
    });
  }
  return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (editor->property("orv_loaded").toBool()) return;
  editor->setProperty("orv_loaded", true);
  QStyledItemDelegate::setEditorData(editor, index);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::FocusOut && object->isWidgetType()) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != static_cast<QWidget*>(object)->window()) return false;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

namespace {

// On the first mouse release in a line edit, selects its whole text, then goes.
class SelectOnFirstClick : public QObject {
 public:
  explicit SelectOnFirstClick(QLineEdit* line) : QObject(line), line_(line) {
    line->setProperty("orv_select_on_click", true);
    line->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      line_->selectAll();
      line_->setProperty("orv_select_on_click", false);
      line_->removeEventFilter(this);
      deleteLater();
      return true;
    }
    return false;
  }

 private:
  QLineEdit* line_;
};

}  // namespace

void GridView::Follow() {
  int cur_row = -1, cur_col = -1, edit_row = -1, edit_col = -1, verdicts = 0;
  bool editing = false, refused = false;
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    if (!s_->grid) return;
    cur_row = s_->grid->cur_row;
    cur_col = s_->grid->cur_col;
    editing = s_->grid->editing;
    edit_row = s_->grid->edit_row;
    edit_col = s_->grid->edit_col;
    verdicts = s_->grid->edit_verdicts;
    refused = s_->grid->edit_refused;
  }
  following_ = true;
  // The editor goes first: a change of the current cell would close it as a commit.
  const QModelIndex edit = editing ? model()->index(edit_row, edit_col) : QModelIndex();
  if (editor_ && (!edit.isValid() || editor_index_ != edit)) CloseQuietly();
  const QModelIndex cur = model()->index(cur_row, cur_col);
  if (cur.isValid() && currentIndex() != cur) setCurrentIndex(cur);
  const bool verdict = awaiting_ && verdicts != awaited_verdicts_;
  if (edit.isValid() && !editor_) {
    setCurrentIndex(edit);
    QAbstractItemView::edit(edit);
    if (auto* line = qobject_cast<QLineEdit*>(editor_.data())) line->selectAll();
  }
  following_ = false;
  if (verdict) TakeVerdict(refused);
}

void GridView::AwaitVerdict() {
  if (awaiting_) return;
  std::lock_guard<std::mutex> lock(s_->mu);
  if (!s_->grid || !s_->grid->editing) return;  // nothing to commit: no verdict will come
  awaiting_ = true;
  awaited_verdicts_ = s_->grid->edit_verdicts;
}

void GridView::Hold(const QKeyEvent& key) {
  held_.push_back({key.key(), key.modifiers(), key.text()});
}

void GridView::TakeVerdict(bool refused) {
  awaiting_ = false;
  std::vector<HeldKey> held;
  held.swap(held_);
  if (refused) {
    SelectRefusedText();
    return;
  }
  // In the order typed, to whatever has the focus now (the next cell's editor, or the table,
  // which opens one); an Enter or a Tab among them waits for its own verdict with the rest.
  for (size_t i = 0; i < held.size(); ++i) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || (target != this && !isAncestorOf(target))) target = this;
    QKeyEvent press(QEvent::KeyPress, held[i].key, held[i].modifiers, held[i].text);
    QApplication::sendEvent(target, &press);
    if (awaiting_) {
      held_.insert(held_.end(), held.begin() + static_cast<std::ptrdiff_t>(i) + 1, held.end());
      return;
    }
  }
}

void GridView::SelectRefusedText() {
  auto* line = qobject_cast<QLineEdit*>(editor_.data());
  if (line == nullptr) return;
  line->setFocus(Qt::OtherFocusReason);
  line->selectAll();
  if (!line->property("orv_select_on_click").toBool()) new SelectOnFirstClick(line);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool opened = QTableView::edit(index, trigger, event);
  if (opened) {
    editor_ = indexWidget(index) ? indexWidget(index) : FindEditor();
    editor_index_ = index;
  }
  return opened;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
  // Only the editor that is open now; one closed before may still report its focus leaving.
  const bool current = editor != nullptr && editor == editor_;
  if (current) editor_ = nullptr;
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (!current || closing_quietly_) return;
  // Qt closed its editor itself (a click on another cell): the grid ends its edit. When the
  // focus has left the table, the focus change ends it on the grid's thread instead.
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == this || isAncestorOf(focus)) && s_->queue)
    s_->queue->Post(s_.get(), kMsgEndEdit, 0, 0);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!current.isValid() || following_) return;
  int r = current.row(), c = current.column();
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    if (!s_->grid || !NearestEditableCell(*s_->grid, &r, &c)) return;
  }
  if (r != current.row() || c != current.column()) {
    setCurrentIndex(model()->index(r, c));
    return;
  }
  ChangeState(s_.get(), [&](WindowState& s) {
    if (!s.grid || (s.grid->cur_row == r && s.grid->cur_col == c)) return false;
    s.grid->cur_row = r;
    s.grid->cur_col = c;
    return true;
  });
}

QWidget* GridView::FindEditor() const {
  for (QLineEdit* e : viewport()->findChildren<QLineEdit*>()) {
    if (e->isVisible()) return e;
  }
  return nullptr;
}

void GridView::CloseQuietly() {
  if (!editor_) return;
  // An editor closed with the focus in it hands the focus to the table; when the grid has left
  // the focus (Tab past its last cell), the focus goes where the model says instead.
  if (editor_->hasFocus() && s_->queue && s_->queue->Focus() != s_.get()) editor_->clearFocus();
  closing_quietly_ = true;
  closeEditor(editor_, QAbstractItemDelegate::NoHint);
  closing_quietly_ = false;
}

}  // namespace orv::ui::qt

namespace orv::ui {

using namespace qt;  // the widgets and helpers of qt_widgets.h

void QtFrontEnd::Impl::Build(WindowState* s, QWidget* parent) {
  if (records_.count(s)) return;
  Record rec;
  rec.state = s->shared_from_this();
  QWidget* w = nullptr;
  switch (s->kind) {
    case WindowKind::kDialog: {
      // A top-level dialog is a window of its own, kept above the window it belongs to.
      QWidget* owner = parent ? nullptr : OwnerOf(s);
      auto* d = new DialogWidget(parent ? parent : owner, s);
      if (owner) {
        d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
      }
      if (!parent) d->setAttribute(Qt::WA_DeleteOnClose, false);
      d->setFont(DialogFont(s->dialog_template ? s->dialog_template->font_points : 9));
      d->setAutoFillBackground(true);
      w = d;
      break;
    }
    case WindowKind::kEdit: {
      auto* e = new QLineEdit(parent);
      connect(e, &QLineEdit::textEdited, this,
              [s](const QString& t) { OperatorType(s, t.toStdWString()); });
      w = e;
      break;
    }
    case WindowKind::kButton: {
      auto* b = new QPushButton(parent);
      b->setAutoDefault(false);
      b->setFocusPolicy(Qt::TabFocus);  // a press moves the focus through PressButton
      connect(b, &QPushButton::clicked, this, [s] { OperatorClickWithFocus(s); });
      w = b;
      break;
    }
    case WindowKind::kCheckBox: {
      auto* b = new QCheckBox(parent);
      b->setFocusPolicy(Qt::TabFocus);
      connect(b, &QCheckBox::clicked, this, [this, s] {
        OperatorClickWithFocus(s);
        MarkDirty(s);
      });
      w = b;
      break;
    }
    case WindowKind::kRadio: {
      auto* b = new QRadioButton(parent);
      b->setAutoExclusive(false);
      b->setFocusPolicy(Qt::TabFocus);
      connect(b, &QRadioButton::clicked, this, [this, s] {
        OperatorClickWithFocus(s);
        MarkDirty(s);
      });
      w = b;
      break;
    }
    case WindowKind::kGroupBox:
      w = new QGroupBox(parent);
      break;
    case WindowKind::kCombo: {
      auto* c = new QComboBox(parent);
      connect(c, QOverload<int>::of(&QComboBox::activated), this,
              [s](int i) { OperatorSelect(s, i); });
      w = c;
      break;
    }
    case WindowKind::kListView:
    case WindowKind::kGrid: {
      auto* t = s->kind == WindowKind::kGrid ? new GridView(parent, rec.state)
                                              : new QTableView(parent);
      rec.table = new TableModel(rec.state);
      rec.table->setParent(t);
      t->setModel(rec.table);
      t->verticalHeader()->hide();
      t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
      if (s->kind == WindowKind::kGrid) {
        t->horizontalHeader()->hide();
        t->setItemDelegate(new CellDelegate(t, rec.state));
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
      } else {
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
      }
      w = t;
      break;
    }
    default:
      w = new ControlLabel(parent, s->kind, [s] { OperatorClick(s); });
      break;
  }
  rec.widget = w;
  widgets_[w] = s;
  records_[s] = rec;
  if (s->kind == WindowKind::kDialog && !parent) {
    // A modal dialog keeps the operator out of the windows below it, as the system does:
    // with a main window, out of its owner's chain only (the main window and the dialogs
    // between), so that the application's other top-level windows stay usable.
    if (s->queue && s->queue->ActiveModal() == s)
      w->setWindowModality(w->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    if (s->dialog_template && s->dialog_template->sysmodal) {
      w->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
  }
  if (s->kind == WindowKind::kDialog) {
    for (auto& c : s->children) Build(c.get(), w);
    for (auto& c : s->children) {
      if (c->kind == WindowKind::kGroupBox) records_[c.get()].widget->lower();
    }
  }
  Sync(records_[s]);
}

QWidget* QtFrontEnd::Impl::OwnerOf(WindowState* s) const {
  if (s->queue) {
    const std::vector<WindowState*> modal = s->queue->ModalDialogs();
    for (size_t i = 1; i < modal.size(); ++i) {
      if (modal[i] != s) continue;
      auto it = records_.find(modal[i - 1]);
      if (it != records_.end() && it->second.widget) return it->second.widget;
    }
  }
  return main_window_.data();
}

void QtFrontEnd::Impl::Place(QWidget* w, QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QRect around = owner ? owner->frameGeometry() : room;
  // The frame the window manager adds is not known before the first show: a caption's
  // height is allowed for.
  const QSize size = w->size() + QSize(0, w->style()->pixelMetric(QStyle::PM_TitleBarHeight));
  QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
  at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())));
  at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - size.height())));
  w->move(at);
}

void QtFrontEnd::Impl::Destroy(WindowState* s) {
  auto it = records_.find(s);
  if (it == records_.end()) return;
  QWidget* w = it->second.widget;
  widgets_.erase(w);
  records_.erase(it);
  if (w) {
    w->hide();
    w->deleteLater();
  }
}

}  // namespace orv::ui
