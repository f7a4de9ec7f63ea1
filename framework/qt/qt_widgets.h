// The Qt front end's widgets for the framework's windows (private to framework/qt/): the drawing
// of statics, pictures and icons, the table model of grids and list views read straight from the
// window's state, and the point table's view with its in-place cell editor. GUI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/front_end_spi.h"

namespace orv::ui::qt {

extern const char* const kFace;  // the dialogs' font: "WenQuanYi Micro Hei"

inline QString Q(const std::wstring& s) {
  return QString::fromStdWString(s);
}
inline QColor Color(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
// The template's point size at 96 dots per inch in the dialogs' font.
QFont DialogFont(int points);
bool OnGuiThread();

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
           const Image& surface, bool has_surface);
  const QImage& Surface() const { return surface_; }
  const QPixmap& Picture() const { return pixmap_; }
  const QString& Text() const { return text_; }

 protected:
  void Squeeze();
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent*) override;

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
  void Refresh();
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cols_; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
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
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;

 protected:
  // The focus going to another window (the edit check's message) leaves the editor open, so
  // that the operator comes back to the text the check refused.
  bool eventFilter(QObject* object, QEvent* event) override;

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
  void Follow();

  // Enter or Tab has gone to the grid to commit its edit: the keys typed from now on wait for
  // the edit check's verdict. Taken, they go on to the cell the grid moved to; refused, they are
  // dropped, as they were typed while the check's message came up, and the editor reopens on the
  // refused text, selected, so that typing (or a first click) replaces it.
  void AwaitVerdict();
  bool Awaiting() const { return awaiting_; }
  void Hold(const QKeyEvent& key);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  QWidget* FindEditor() const;
  void CloseQuietly();
  // After a verdict: replays or drops the held keys.
  void TakeVerdict(bool refused);
  // The editor's text selected, and its first click selects it whole again.
  void SelectRefusedText();

  struct HeldKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  bool awaiting_ = false;
  int awaited_verdicts_ = 0;  // the grid's verdict count when the keys began to wait
  std::vector<HeldKey> held_;
  std::shared_ptr<WindowState> s_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex editor_index_;
  bool closing_quietly_ = false;
  bool following_ = false;
};

// The dialog window: its close box asks the dialog instead of closing.
class DialogWidget : public QWidget {
 public:
  DialogWidget(QWidget* parent, WindowState* s) : QWidget(parent), s_(s) {}
  void closeEvent(QCloseEvent* e) override;

 private:
  WindowState* s_;
};

}  // namespace orv::ui::qt
