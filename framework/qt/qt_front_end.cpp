// The Qt front end: widgets for the framework's windows, kept in step with the model on the GUI
// thread, and Qt input turned into operator input.
#include "framework/qt/qt_front_end.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "framework/headless.h"
#include "framework/internal.h"
#include "framework/message_queue.h"
#include "framework/qt/text_fit.h"
#include "framework/resources.h"
#include "framework/window_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/write_rule.h"

namespace orv::ui {
namespace {

const char* kFace = "WenQuanYi Micro Hei";

QString Q(const std::wstring& s) {
  return QString::fromStdWString(s);
}

QColor Color(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

int PixelSizeForPoints(int points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont DialogFont(int points) {
  QFont f(kFace);
  f.setPixelSize(PixelSizeForPoints(points));
  return f;
}

bool OnGuiThread() {
  return QThread::currentThread() == qApp->thread();
}

// Runs f on the GUI thread and waits for it.
template <typename F>
void OnGui(QObject* context, F f) {
  if (OnGuiThread()) {
    f();
  } else {
    QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
  }
}

// The drawing of statics, frames, pictures, bitmaps and icons.
class ControlLabel : public QWidget {
 public:
  ControlLabel(QWidget* parent, WindowKind kind, std::function<void()> clicked)
      : QWidget(parent), kind_(kind), clicked_(std::move(clicked)) {}
  void Set(const std::wstring& text, const ControlTemplate& style, int image_id,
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
  const QImage& Surface() const { return surface_; }
  const QPixmap& Picture() const { return pixmap_; }
  const QString& Text() const { return text_; }

 protected:
  // Our dialog font runs a little wider than the system's, so a short label that its template
  // sizes to the pixel ("mm" beside an edit) would lose its last stem: such a label, over by at
  // most a pixel a character, is drawn with the gaps between its characters one pixel tighter.
  void Squeeze() {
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

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (style_.notify && clicked_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
      clicked_();
    }
    QWidget::mouseReleaseEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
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

 private:
  WindowKind kind_;
  std::function<void()> clicked_;
  QString text_;
  ControlTemplate style_;
  int image_id_ = 0;
  QPixmap pixmap_;
  QImage surface_;
};

// Grid and list rows straight from the model, read under its lock cell by cell, so that only
// the rows in view cost anything.
// The view sees the row and column counts of the last Refresh, so that a worker adding rows
// never changes them under it; a change of the counts resets the view, a change of cells only
// redraws them (and leaves an open cell editor alone).
class TableModel : public QAbstractTableModel {
 public:
  explicit TableModel(std::shared_ptr<WindowState> s) : s_(std::move(s)) {}
  void Refresh() {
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
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cols_; }
  QVariant data(const QModelIndex& index, int role) const override {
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
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    std::lock_guard<std::mutex> lock(s_->mu);
    if (role != Qt::DisplayRole || o != Qt::Horizontal || !s_->list) return QVariant();
    if (section >= static_cast<int>(s_->list->columns.size())) return QVariant();
    return Q(s_->list->columns[section].heading);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    std::lock_guard<std::mutex> lock(s_->mu);
    if (s_->grid && EditableCell(*s_->grid, index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
  }
  // The cell editor's text reaches the grid as its in-place editor's text (CellDelegate), and the
  // grid commits it on its own thread (its edit check first): nothing is written here.
  bool setData(const QModelIndex&, const QVariant&, int role) override {
    return role == Qt::EditRole;
  }

 private:
  std::shared_ptr<WindowState> s_;
  int rows_ = 0, cols_ = 0;  // as the view knows them
};

// The grid's cell editor is the Qt face of the grid's in-place editor: opening it begins the
// grid's edit of that cell, and what is typed becomes the edit's text. It takes the text once,
// when it opens; redraws of the grid while it is open (a worker changing other cells, the focus
// moving) leave what the operator typed.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(QObject* parent, std::shared_ptr<WindowState> s)
      : QStyledItemDelegate(parent), s_(std::move(s)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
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
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (editor->property("orv_loaded").toBool()) return;
    editor->setProperty("orv_loaded", true);
    QStyledItemDelegate::setEditorData(editor, index);
  }

 private:
  std::shared_ptr<WindowState> s_;
};

// The point table's view: its current cell is the grid's focus cell, kept on an editable cell
// (a click on a row number lands on the row's first editable cell, so that typing never goes to
// a cell that cannot take it), and its editor is open exactly while the grid's edit is.
class GridView : public QTableView {
 public:
  GridView(QWidget* parent, std::shared_ptr<WindowState> s) : QTableView(parent), s_(std::move(s)) {}

  // Shows the grid's focus cell and editor (GUI thread, from the model).
  void Follow() {
    int cur_row = -1, cur_col = -1, edit_row = -1, edit_col = -1;
    bool editing = false;
    {
      std::lock_guard<std::mutex> lock(s_->mu);
      if (!s_->grid) return;
      cur_row = s_->grid->cur_row;
      cur_col = s_->grid->cur_col;
      editing = s_->grid->editing;
      edit_row = s_->grid->edit_row;
      edit_col = s_->grid->edit_col;
    }
    following_ = true;
    // The editor goes first: a change of the current cell would close it as a commit.
    const QModelIndex edit = editing ? model()->index(edit_row, edit_col) : QModelIndex();
    if (editor_ && (!edit.isValid() || editor_index_ != edit)) CloseQuietly();
    const QModelIndex cur = model()->index(cur_row, cur_col);
    if (cur.isValid() && currentIndex() != cur) setCurrentIndex(cur);
    if (edit.isValid() && !editor_) {
      setCurrentIndex(edit);
      QAbstractItemView::edit(edit);
      if (auto* line = qobject_cast<QLineEdit*>(editor_.data())) line->selectAll();
    }
    following_ = false;
  }

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened) {
      editor_ = indexWidget(index) ? indexWidget(index) : FindEditor();
      editor_index_ = index;
    }
    return opened;
  }
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) override {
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
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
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

 private:
  QWidget* FindEditor() const {
    for (QLineEdit* e : viewport()->findChildren<QLineEdit*>()) {
      if (e->isVisible()) return e;
    }
    return nullptr;
  }
  void CloseQuietly() {
    if (!editor_) return;
    closing_quietly_ = true;
    closeEditor(editor_, QAbstractItemDelegate::NoHint);
    closing_quietly_ = false;
  }

  std::shared_ptr<WindowState> s_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex editor_index_;
  bool closing_quietly_ = false;
  bool following_ = false;
};

}  // namespace

class QtFrontEnd::Impl : public QObject {
 public:
  struct Record {
    std::shared_ptr<WindowState> state;
    QWidget* widget = nullptr;
    TableModel* table = nullptr;
    uint64_t drawn = ~0ull;
  };

  // The dialog window: its close box asks the dialog instead of closing.
  class DialogWidget : public QWidget {
   public:
    DialogWidget(QWidget* parent, WindowState* s) : QWidget(parent), s_(s) {}
    void closeEvent(QCloseEvent* e) override {
      e->ignore();
      if (IsLiveWindow(s_)) OperatorClose(s_);
    }

   private:
    WindowState* s_;
  };

  explicit Impl(HeadlessOperator* script) : script_(script) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
    QFont app = DialogFont(9);
    QApplication::setFont(app);
  }
  ~Impl() override {
    qApp->removeEventFilter(this);
    std::vector<QWidget*> tops;
    for (auto& [state, r] : records_) {
      if (r.widget && !r.widget->parentWidget()) tops.push_back(r.widget);
    }
    records_.clear();
    for (QWidget* w : tops) delete w;
  }

  // ---- building ----

  void Build(WindowState* s, QWidget* parent) {
    if (records_.count(s)) return;
    Record rec;
    rec.state = s->shared_from_this();
    QWidget* w = nullptr;
    switch (s->kind) {
      case WindowKind::kDialog: {
        // A top-level dialog is a window of its own, kept above the window it belongs to.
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

  // The window a top-level dialog belongs to: the modal dialog below it on its thread, else the
  // main window (nullptr when none was given).
  QWidget* OwnerOf(WindowState* s) const {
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

  // A dialog opens centred on its owner (on the screen without one) and wholly on that screen;
  // one larger than the screen keeps its top left corner, caption included, in view.
  static void Place(QWidget* w, QWidget* owner) {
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

  // ---- model to widget ----

  void Sync(Record& rec) {
    WindowState* s = rec.state.get();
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
      int closed = std::min<int>(rect.Height(), (14 * s->unit_y + 4) / 8);
      w->setGeometry(rect.left, rect.top, rect.Width(), closed);
    } else if (s->kind == WindowKind::kDialog && !s->parent) {
      // Only a template with a resizing frame lets the operator change the window's size.
      if (s->dialog_template && s->dialog_template->resizable) {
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
    if (font.height > 0 && s->kind != WindowKind::kDialog) {
      // A font the dialog code set (CWnd::SetFont); the CJK font stands in for missing glyphs.
      QFont f;
      f.setFamilies({Q(font.face), kFace});
      f.setPixelSize(font.height);
      f.setWeight(font.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
      if (w->font() != f) w->setFont(f);
    }
    switch (s->kind) {
      case WindowKind::kDialog:
        w->setWindowTitle(Q(text));
        break;
      case WindowKind::kEdit: {
        auto* e = static_cast<QLineEdit*>(w);
        if (e->text() != Q(text)) e->setText(Q(text));
        e->setReadOnly(style.readonly);
        // A read-only or disabled edit is drawn on the dialog's face colour, as the system
        // draws it.
        QPalette palette = e->palette();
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
        c->setCurrentIndex(cur_sel);
        break;
      }
      case WindowKind::kListView:
      case WindowKind::kGrid: {
        auto* t = static_cast<QTableView*>(w);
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
          w->setProperty("orv_placed", true);
          QPointer<QWidget> shown(w);
          QTimer::singleShot(50, w, [shown] {
            if (shown) Place(shown, shown->parentWidget());
          });
        }
      }
      if (!visible && w->isVisible()) w->hide();
    } else {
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

  void MarkDirty(WindowState* s) {
    if (s->front_end_dirty.exchange(true)) return;  // already queued: one redraw covers both
    bool queue_flush = false;
    {
      std::lock_guard<std::mutex> lock(dirty_mu_);
      dirty_.emplace(s, s->weak_from_this());
      if (!flush_queued_) flush_queued_ = queue_flush = true;
    }
    if (queue_flush)
      QMetaObject::invokeMethod(
          this, [this] { FlushNow(); }, Qt::QueuedConnection);
  }

  void AddBuild(WindowState* s) {
    QueueWork([&] { builds_.push_back(s->shared_from_this()); });
  }

  void AddDestroy(WindowState* s) {
    QueueWork([&] { destroys_.push_back(s->shared_from_this()); });
  }

  void QueueWork(const std::function<void()>& add) {
    bool queue_flush = false;
    {
      std::lock_guard<std::mutex> lock(dirty_mu_);
      add();
      if (!flush_queued_) flush_queued_ = queue_flush = true;
    }
    if (queue_flush)
      QMetaObject::invokeMethod(
          this, [this] { FlushNow(); }, Qt::QueuedConnection);
  }

  void Destroy(WindowState* s) {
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

  // GUI thread: builds, changes and removals collected from every thread.
  void FlushNow() {
    std::vector<std::shared_ptr<WindowState>> builds, destroys;
    std::map<WindowState*, std::weak_ptr<WindowState>> dirty;
    {
      std::lock_guard<std::mutex> lock(dirty_mu_);
      builds.swap(builds_);
      destroys.swap(destroys_);
      dirty.swap(dirty_);
      flush_queued_ = false;
    }
    for (auto& s : builds) BuildTree(s.get());
    for (auto& [raw, weak] : dirty) {
      std::shared_ptr<WindowState> s = weak.lock();
      if (!s) continue;
      s->front_end_dirty.store(false);
      auto it = records_.find(raw);
      if (it != records_.end()) Sync(it->second);
    }
    for (auto& s : destroys) Destroy(s.get());
  }

  void BuildTree(WindowState* s) {
    if (!IsLiveWindow(s) || records_.count(s)) return;
    QWidget* parent = nullptr;
    if (s->parent) {
      auto it = records_.find(s->parent);
      if (it == records_.end()) return;  // built with its parent
      parent = it->second.widget;
    }
    Build(s, parent);
  }

  // The window a message box or file dialog of owner belongs to: the owner's top-level window,
  // else the main window (nullptr when neither is there).
  QWidget* OwnerWidget(HWND owner) const {
    if (owner) {
      auto it = records_.find(owner->TopLevel());
      if (it != records_.end() && it->second.widget) return it->second.widget;
    }
    return main_window_.data();
  }

  // GUI thread: the widget of a window, drawn up to date, for scripted input.
  QWidget* ForInput(WindowState* s);

  // ---- widget to model ----

  WindowState* StateOf(QWidget* w) const {
    for (; w; w = w->parentWidget()) {
      auto it = widgets_.find(w);
      if (it != widgets_.end()) return it->second;
    }
    return nullptr;
  }

  // A mouse press on a button: the widget takes the focus at once (an open cell editor commits
  // its text before the click), while the model's focus moves with the click itself, so that a
  // message box raised by that focus change can cancel the click (OperatorClickWithFocus).
  void PressButton(QAbstractButton* b) {
    pressing_ = b;
    b->setFocus(Qt::MouseFocusReason);
    pressing_ = nullptr;
  }

  void FocusChanged(QWidget* now) {
    if (now != nullptr && now == pressing_) return;
    WindowState* s = StateOf(now);
    if (!s || s->kind == WindowKind::kDialog || !IsLiveWindow(s)) return;
    if (s->queue && s->queue->Focus() != s) OperatorSetFocus(s);
  }

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && obj->isWidgetType()) {
      auto* b = qobject_cast<QAbstractButton*>(obj);
      if (b && widgets_.count(b) && b->isEnabled()) PressButton(b);
      return false;
    }
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(e);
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
    OperatorKey(s, vk, shift);
    return true;
  }

  HeadlessOperator* script_;
  QPointer<QWidget> main_window_;           // GUI thread only
  QWidget* pressing_ = nullptr;             // GUI thread only
  std::map<WindowState*, Record> records_;  // GUI thread only
  std::map<QWidget*, WindowState*> widgets_;
  std::mutex dirty_mu_;
  std::map<WindowState*, std::weak_ptr<WindowState>> dirty_;
  std::vector<std::shared_ptr<WindowState>> builds_, destroys_;
  bool flush_queued_ = false;

  std::mutex units_mu_;
  std::map<int, BaseUnits> units_;                        // by points
  std::map<int, std::unique_ptr<QFontMetrics>> metrics_;  // by base height
  std::map<int, std::vector<int16_t>> advances_;          // by base height, per character
};

QtFrontEnd::QtFrontEnd(HeadlessOperator* script) : impl_(std::make_unique<Impl>(script)) {}

QtFrontEnd::~QtFrontEnd() = default;

void QtFrontEnd::SetMainWindow(QWidget* window) {
  impl_->main_window_ = window;
}

void QtFrontEnd::Flush() {
  OnGui(impl_.get(), [this] { impl_->FlushNow(); });
}

bool QtFrontEnd::SaveScreenshot(CWnd& dialog, const std::wstring& path) {
  bool ok = false;
  HWND h = dialog.m_hWnd;
  OnGui(impl_.get(), [&] {
    impl_->FlushNow();
    auto it = impl_->records_.find(h);
    if (it == impl_->records_.end()) return;
    QPixmap shot = it->second.widget->grab();
    ok = WritePng(shot, path);
  });
  return ok;
}

std::vector<std::string> QtFrontEnd::TextsThatDoNotFit(CWnd& dialog) {
  std::vector<std::string> misfits;
  HWND h = dialog.m_hWnd;
  OnGui(impl_.get(), [&] {
    impl_->FlushNow();
    std::function<void(WindowState*)> visit = [&](WindowState* window) {
      for (const auto& child : window->children) {
        if (QWidget* w = WidgetOf(child.get())) {
          const std::string misfit = TextMisfit(*child, *w);
          if (!misfit.empty()) misfits.push_back(misfit);
        }
        if (child->kind == WindowKind::kDialog) visit(child.get());
      }
    };
    if (h) visit(h);
  });
  return misfits;
}

QWidget* QtFrontEnd::WidgetOf(HWND hwnd) const {
  auto it = impl_->records_.find(hwnd);
  return it == impl_->records_.end() ? nullptr : it->second.widget;
}

void QtFrontEnd::WaitForWork(ThreadQueue& queue, int64_t deadline_ms) {
  if (!OnGuiThread()) {
    queue.WaitForWork(deadline_ms);
    return;
  }
  // Qt's events first, then a short wait on the queue, so both stay responsive.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (queue.HasWork()) return;
  queue.WaitForWork(std::min<int64_t>(deadline_ms, ProcessClock().NowMs() + 10));
}

bool QtFrontEnd::IdleStep(ThreadQueue& queue) {
  if (!impl_->script_) return false;
  if (OnGuiThread()) {
    // Idle means Qt's events too: what a widget queued in reply to the last step (a cell
    // editor's commit, a redraw) belongs to that step, before the operator acts again.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (queue.HasWork()) return true;
  }
  return impl_->script_->IdleStep(queue);
}

BaseUnits QtFrontEnd::UnitsForFont(int points, const std::wstring& face) {
  (void)face;
  std::lock_guard<std::mutex> lock(impl_->units_mu_);
  auto it = impl_->units_.find(points);
  if (it != impl_->units_.end()) return it->second;
  QFont f = DialogFont(points);
  auto fm = std::make_unique<QFontMetrics>(f);
  int avg =
      fm->horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnits u;
  u.x = (avg / 26 + 1) / 2;
  u.y = fm->height();
  impl_->units_[points] = u;
  impl_->metrics_[u.y] = std::move(fm);
  return u;
}

// Sums cached advances of the characters below U+3000 (numbers and Latin texts, what the grids
// hold by the thousand) instead of shaping every text; other texts are measured whole.
int QtFrontEnd::TextWidth(const std::wstring& text, const BaseUnits& units) {
  std::lock_guard<std::mutex> lock(impl_->units_mu_);
  auto it = impl_->metrics_.find(units.y);
  if (it == impl_->metrics_.end()) return FrontEnd::TextWidth(text, units);
  std::vector<int16_t>& advances = impl_->advances_[units.y];
  if (advances.empty()) advances.assign(0x3000, -1);
  int width = 0;
  for (wchar_t c : text) {
    if (c < 0 || c >= 0x3000) return it->second->horizontalAdvance(Q(text));
    int16_t& a = advances[static_cast<size_t>(c)];
    if (a < 0)
      a = static_cast<int16_t>(it->second->horizontalAdvance(QChar(static_cast<char16_t>(c))));
    width += a;
  }
  return width;
}

void QtFrontEnd::WindowCreated(WindowState* w) {
  (void)w;
}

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

void QtFrontEnd::WindowChanged(WindowState* w) {
  impl_->MarkDirty(w);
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

namespace {

QMessageBox::StandardButton ButtonFor(int answer) {
  switch (answer) {
    case IDOK:
      return QMessageBox::Ok;
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::NoButton;
  }
}

}  // namespace

int QtFrontEnd::ShowMessageBox(const MessageBoxRequest& request) {
  HeadlessOperator* script = impl_->script_;
  // A box from another thread takes the script's answer as it is: the GUI thread may be the
  // one waiting for that thread.
  if (script && !OnGuiThread()) return script->ShowMessageBox(request);
  int answer = IDOK;
  OnGui(impl_.get(), [&] {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.type & MB_ICONMASK) {
      case MB_ICONSTOP:
        icon = QMessageBox::Critical;
        break;
      case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
      case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
      case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
      default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.type & MB_TYPEMASK) {
      case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
      case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
      case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
      default:
        break;
    }
    QWidget* owner = impl_->OwnerWidget(request.owner);
    QMessageBox box(icon, Q(request.caption), Q(request.text), buttons, owner);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.open();
    if (script) {
      // The scripted operator answers with the box's own button.
      int wanted = script->ShowMessageBox(request);
      QAbstractButton* button = box.button(ButtonFor(wanted));
      if (!button) {
        script->Fail("message box \"" + box.text().toStdString() + "\" has no button for answer " +
                     std::to_string(wanted));
        answer = wanted;
        return;
      }
      button->click();
    }
    // While the box is up the thread's own messages and timers keep running, as in the
    // system's message box loop.
    std::shared_ptr<ThreadQueue> queue = ThreadQueue::Current();
    while (box.isVisible()) {
      if (queue->PumpOne()) continue;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (box.isVisible() && !queue->HasWork()) queue->WaitForWork(ProcessClock().NowMs() + 10);
    }
    switch (box.standardButton(box.clickedButton())) {
      case QMessageBox::Yes:
        answer = IDYES;
        break;
      case QMessageBox::No:
        answer = IDNO;
        break;
      case QMessageBox::Cancel:
        answer = IDCANCEL;
        break;
      default:
        answer = IDOK;
        break;
    }
  });
  return answer;
}

bool QtFrontEnd::ShowFileDialog(const FileDialogRequest& request, std::wstring* path) {
  if (impl_->script_) return impl_->script_->ShowFileDialog(request, path);
  QString chosen;
  OnGui(impl_.get(), [&] {
    QStringList filters;
    for (const FileFilter& f : request.filters) filters << FileFilterLabel(f);
    QWidget* owner = impl_->OwnerWidget(request.owner);
    QString start = Q(request.initial_folder);
    if (!request.initial_name.empty())
      start = start.isEmpty() ? Q(request.initial_name) : start + "/" + Q(request.initial_name);
    QFileDialog dialog(owner, Q(request.title), start, filters.join(";;"));
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.open && !(request.flags & OFN_OVERWRITEPROMPT))
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  });
  if (chosen.isEmpty()) return false;
  *path = chosen.toStdWString();
  return true;
}

QString FileFilterLabel(const FileFilter& filter) {
  const QString name = Q(filter.name).trimmed();
  const QString patterns = Q(filter.patterns).replace(';', ' ').simplified();
  // A name that already ends with its patterns in parentheses ("TXT Files (*.txt)") is shown
  // as it stands, not with them a second time.
  const qsizetype open = name.lastIndexOf('(');
  if (open >= 0 && name.endsWith(')')) {
    QStringList named = name.mid(open + 1, name.size() - open - 2)
                            .split(QRegularExpression("[ ;,]+"), Qt::SkipEmptyParts);
    QStringList wanted = patterns.split(' ', Qt::SkipEmptyParts);
    named.sort();
    wanted.sort();
    if (named == wanted) return name;
  }
  return name + " (" + patterns + ")";
}

bool WritePng(const QPixmap& image, const std::wstring& path) {
  if (image.isNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  std::string error;
  return orv::WriteOwnFile(path, std::string(bytes.constData(), bytes.size()), orv::kPictureFile,
                           &error);
}

bool SaveScreenshot(CWnd& dialog, const std::wstring& path) {
  auto* qt = dynamic_cast<QtFrontEnd*>(&CurrentFrontEnd());
  return qt ? qt->SaveScreenshot(dialog, path) : false;
}

std::vector<std::string> TextsThatDoNotFit(CWnd& dialog) {
  auto* qt = dynamic_cast<QtFrontEnd*>(&CurrentFrontEnd());
  return qt ? qt->TextsThatDoNotFit(dialog) : std::vector<std::string>();
}

}  // namespace orv::ui
