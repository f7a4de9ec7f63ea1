/*
 * Runs framework dialogs on real Qt widgets and checks both directions: model changes must show in
 * the widgets, and Qt input must arrive as messages. A test first queues its steps on the scripted
 * operator, then calls DoModal, whose loop runs a step when the queue is idle; most checks
 * therefore sit inside the steps. Such a script has to end its dialog, usually by clicking
 * IDCANCEL, or DoModal does not return. The fixture holds the operator, the front end and the
 * resources they share, while the later plain tests cover picture files, an unscripted message box
 * and file filter labels.
 */
#include "framework/qt/qt_front_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "framework/afx.h"
#include "framework/headless.h"
#include "framework/internal.h"
#include "platform/testing/fault_fs.h"

namespace orv::ui {
namespace {

// One application serves the whole process. QApplication keeps references to argc and argv, so
// these are static and outlive the call.
QApplication& App() {
  static int argc = 1;
  static char name[] = "framework_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
  return *app;
}

// Rectangles are in dialog units. Button 2 is IDCANCEL, which the scripts click to end the dialog,
// and icon 20 takes image 9601 from the resources that the fixture registers.
const char* kAllKinds =
    "DIALOG 9500 \"所有控件\" 300 200\n"
    "FONT 9 \"MS Shell Dlg\"\n"
    "STYLE modal caption sysmenu\n"
    "CONTROL groupbox 10 \"组\" 5 5 140 60\n"
    "CONTROL static 11 \"标签\" 10 15 60 10 right\n"
    "CONTROL edit 12 \"\" 10 30 60 14\n"
    "CONTROL button 13 \"按钮\" 80 30 50 14\n"
    "CONTROL checkbox 14 \"选项\" 10 48 60 10 auto\n"
    "CONTROL combo 15 \"\" 150 10 60 80 items=\"3X3|5x5|9x9\"\n"
    "CONTROL listview 16 \"\" 150 30 140 60\n"
    "CONTROL grid 17 \"\" 5 100 140 80 class=\"MFCGridCtrl\"\n"
    "CONTROL static 18 \"\" 150 100 60 40 blackframe\n"
    "CONTROL bitmap 19 \"\" 220 100 20 20\n"
    "CONTROL icon 20 \"\" 250 100 20 20 image=9601\n"
    "CONTROL button 2 \"关闭\" 240 180 50 14\n";

// Installs a scripted Qt front end for one test and puts the earlier front end back afterwards.
// The operator is declared before the front end that points to it, so it is also destroyed after
// it.
class QtTest : public ::testing::Test {
 protected:
  QtTest() : resources_(std::make_shared<MemoryResources>("qt test")) {
    // The front end's constructor installs an event filter and a font on the application, so the
    // application has to exist first.
    App();
    qt_ = std::make_unique<QtFrontEnd>(&op_);
    previous_ = SetFrontEnd(qt_.get());
    // A step the operator cannot carry out is reported as a failure of the running test.
    op_.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
    op_.SetStallTimeout(5000);
    resources_->AddDialog(9500, kAllKinds);
    // The process id keeps the folders of test processes running at the same time apart.
    dir_ = std::filesystem::temp_directory_path() / ("orv_qt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Two images of one plain colour each, so that a single pixel tells which one a control shows:
    // 9600 is red, 9601 is blue.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    red.save(QString::fromStdWString((dir_ / "9600.png").wstring()));
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    blue.save(QString::fromStdWString((dir_ / "9601.png").wstring()));
    // The resources take encoded image files, so the pictures go through the disk and are read
    // back as raw bytes.
    auto bytes = [](const std::filesystem::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    resources_->AddImage(9600, bytes(dir_ / "9600.png"));
    resources_->AddImage(9601, bytes(dir_ / "9601.png"));
    ResourceChain::Instance().Register(resources_);
  }
  ~QtTest() override {
    ResourceChain::Instance().Unregister(resources_.get());
    // The earlier front end is put back before this one is destroyed, so the installed pointer
    // does not outlast its object.
    SetFrontEnd(previous_);
    qt_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Gives nullptr for a missing control, for one without a widget and for a widget of another
  // class, so a successful lookup also proves the widget's type.
  template <typename T>
  T* W(CWnd& dlg, int id) {
    CWnd* c = dlg.GetDlgItem(id);
    return c ? dynamic_cast<T*>(qt_->WidgetOf(c->m_hWnd)) : nullptr;
  }
  // Has no null checks: the dialog must be running and the control must have a widget.
  QImage Grab(CWnd& dlg, int id) {
    QWidget* w = qt_->WidgetOf(dlg.GetDlgItem(id)->m_hWnd);
    return w->grab().toImage();
  }

  HeadlessOperator op_;
  std::unique_ptr<QtFrontEnd> qt_;
  FrontEnd* previous_ = nullptr;
  std::shared_ptr<MemoryResources> resources_;
  std::filesystem::path dir_;
};

TEST_F(QtTest, ControlsAreDrawnAtTheirTemplateRectangles) {
  CDialogEx dlg(9500);
  op_.Do([&] {
       BaseUnits u = qt_->UnitsForFont(9, L"MS Shell Dlg");
       // Loose bounds, because the exact units depend on the metrics of the installed font.
       EXPECT_GT(u.x, 3);
       EXPECT_GT(u.y, 8);
       QWidget* edit = W<QLineEdit>(dlg, 12);
       ASSERT_TRUE(edit);
       CRect r = DialogUnitsToPixels(10, 30, 60, 14, u.x, u.y);
       EXPECT_EQ(edit->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));
       // Adding 2 before dividing by 4 rounds to the nearest pixel: with a base width of 7, 10
       // units are 72 / 4 = 18 pixels, for an exact 17.5.
       EXPECT_EQ(r.left, (10 * u.x + 2) / 4);
       QWidget* dialog = qt_->WidgetOf(dlg.m_hWnd);
       CRect d = DialogUnitsToPixels(0, 0, 300, 200, u.x, u.y);
       EXPECT_EQ(dialog->size(), QSize(d.Width(), d.Height()));
       EXPECT_EQ(dialog->windowTitle(), QString::fromStdWString(L"所有控件"));
     })
      .Click(IDCANCEL);
  dlg.DoModal();
}

TEST_F(QtTest, EveryKindDrawsAModelChange) {
  CDialogEx dlg(9500);
  QImage label_before, frame_before;
  op_.Do([&] {
       // Applies the pending changes first, so the picture taken for comparison shows the
       // template's own text.
       qt_->Flush();
       label_before = Grab(dlg, 11);
       QImage icon = Grab(dlg, 20);
       EXPECT_EQ(QColor(icon.pixel(2, 2)), QColor(0, 0, 255));  // the icon's own image
       dlg.SetDlgItemText(11, L"新的标签文字");
       dlg.SetDlgItemText(12, L"3.1416");
       dlg.SetDlgItemText(13, L"标刻");
       dlg.GetDlgItem(13)->EnableWindow(FALSE);
       dlg.GetDlgItem(13)->SetToolTipText(L"仅用于3X3");  // why it is greyed
       dlg.CheckDlgButton(14, 1);
       dlg.SetDlgItemText(10, L"多点校正");
       // The index counts from 0, so 2 picks "9x9", the third of the template's items.
       static_cast<CComboBox*>(dlg.GetDlgItem(15))->SetCurSel(2);
       auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(16));
       list->InsertColumn(0, L"序号", LVCFMT_LEFT, 38);
       list->InsertColumn(1, L"X", LVCFMT_LEFT, 88);
       list->InsertItem(0, L"1");
       list->SetItemText(0, 1, L"-40.000");
       list->SetBkColor(RGB(255, 255, 224));  // the CCD form's point list
       list->SetTextBkColor(RGB(160, 160, 160));
       list->SetTextColor(RGB(0, 0, 255));
       auto* grid = static_cast<CGridCtrl*>(dlg.GetDlgItem(17));
       // The grid starts with its heading row alone; InsertRow then adds row 1, which gives the
       // two model rows expected below.
       grid->SetColumnCount(5);
       grid->SetRowCount(1);
       grid->SetFixedRowCount(1);
       grid->SetFixedColumnCount(1);
       // Changes the default of the cells outside the fixed row and column, so cells without a
       // colour of their own follow it.
       grid->GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(255, 255, 224));
       grid->InsertRow(L"1");
       grid->SetItemText(1, 1, L"-40.0000");
       grid->AutoSize();
       // Draws on the static through a device context; the fill has to survive until the widget is
       // grabbed further down.
       CDC* dc = dlg.GetDlgItem(18)->GetDC();
       CRect r;
       dlg.GetDlgItem(18)->GetClientRect(&r);
       dc->FillSolidRect(r, RGB(0, 128, 0));
       dlg.GetDlgItem(18)->ReleaseDC(dc);
       dlg.GetDlgItem(19)->SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                                       reinterpret_cast<LPARAM>(ImageHandle(9600)));
       dlg.GetDlgItem(20)->ShowWindow(SW_HIDE);
       // The calls above changed only the model. Without this flush the grabs below could still
       // see the old widgets.
       qt_->Flush();

       // Compares pictures, which shows that the new text was really painted and not merely
       // stored.
       EXPECT_NE(Grab(dlg, 11), label_before);
       EXPECT_EQ(W<QLineEdit>(dlg, 12)->text(), "3.1416");
       EXPECT_EQ(W<QPushButton>(dlg, 13)->text(), QString::fromStdWString(L"标刻"));
       EXPECT_FALSE(W<QPushButton>(dlg, 13)->isEnabled());
       EXPECT_EQ(W<QPushButton>(dlg, 13)->toolTip(), QString::fromStdWString(L"仅用于3X3"));
       EXPECT_TRUE(W<QCheckBox>(dlg, 14)->isChecked());
       EXPECT_EQ(W<QGroupBox>(dlg, 10)->title(), QString::fromStdWString(L"多点校正"));
       EXPECT_EQ(W<QComboBox>(dlg, 15)->currentText(), "9x9");
       QTableView* lv = W<QTableView>(dlg, 16);
       ASSERT_TRUE(lv);
       EXPECT_EQ(lv->model()->rowCount(), 1);
       EXPECT_EQ(lv->model()->index(0, 1).data().toString(), "-40.000");
       EXPECT_EQ(lv->columnWidth(1), 88);
       // The rows on the text background in the text colour, the rest of the list on its own
       // background, a selected row in the selection colour.
       EXPECT_EQ(lv->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0, 0, 255));
       // Two pixels right of the row's left edge keeps clear of the text, and 8 pixels below the
       // only row lies on the empty part of the list.
       const QRect row = lv->visualRect(lv->model()->index(0, 0));
       QImage rows = lv->viewport()->grab().toImage();
       EXPECT_EQ(QColor(rows.pixel(row.left() + 2, row.center().y())), QColor(160, 160, 160));
       EXPECT_EQ(QColor(rows.pixel(row.left() + 2, row.bottom() + 8)), QColor(255, 255, 224));
       // Selects through the widget alone; the same pixel as before must now change from the text
       // background to the highlight colour.
       lv->selectRow(0);
       rows = lv->viewport()->grab().toImage();
       EXPECT_EQ(QColor(rows.pixel(row.left() + 2, row.center().y())),
                 lv->palette().color(QPalette::Active, QPalette::Highlight).rgb())
           << "the selection";
       QTableView* gv = W<QTableView>(dlg, 17);
       ASSERT_TRUE(gv);
       EXPECT_EQ(gv->model()->rowCount(), 2);
       EXPECT_EQ(gv->model()->index(1, 1).data().toString(), "-40.0000");
       EXPECT_EQ(gv->model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 224));
       QImage cells = gv->viewport()->grab().toImage();
       // Cell (1, 2) was given no text, so its centre shows the bare default background.
       QRect cell = gv->visualRect(gv->model()->index(1, 2));
       EXPECT_EQ(QColor(cells.pixel(cell.center())), QColor(255, 255, 224));
       QImage frame = Grab(dlg, 18);
       // The centre keeps clear of the black frame that the template draws around this static.
       EXPECT_EQ(QColor(frame.pixel(frame.width() / 2, frame.height() / 2)), QColor(0, 128, 0));
       QImage bitmap = Grab(dlg, 19);
       EXPECT_EQ(QColor(bitmap.pixel(2, 2)), QColor(255, 0, 0));
       EXPECT_FALSE(qt_->WidgetOf(dlg.GetDlgItem(20)->m_hWnd)->isVisible());
     })
      .Click(IDCANCEL);
  dlg.DoModal();
}

// Read-only and disabled edits draw on the dialog's face colour, editable ones on the edit colour;
// only a template with a resizing frame gives a window the operator can resize.
TEST_F(QtTest, ReadOnlyEditsLookGreyedAndFixedFramesKeepTheirSize) {
  struct Case {
    int id;
    const char* style;
    bool resizable;
  } const cases[] = {{9510, "modal caption sysmenu", false},
                     {9511, "modal caption sysmenu resizable", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Both templates have the same controls and differ only in id and style, so a difference in
    // resizing comes from the style.
    resources_->AddDialog(c.id, "DIALOG " + std::to_string(c.id) + " \"edits\" 120 70\nSTYLE " +
                                    c.style +
                                    "\nCONTROL edit 12 \"\" 10 10 60 14 readonly\n"
                                    "CONTROL edit 13 \"\" 10 30 60 14\n"
                                    "CONTROL edit 14 \"\" 10 45 60 14 disabled\n"
                                    "CONTROL button 2 \"关闭\" 80 40 30 14\n");
    CDialogEx dlg(c.id);
    op_.Do([&] {
         qt_->Flush();
         const QImage read_only = Grab(dlg, 12), editable = Grab(dlg, 13);
         // The three edits have the same size and no text, so one centre point serves them all and
         // hits plain background.
         const QPoint centre(read_only.width() / 2, read_only.height() / 2);
         EXPECT_EQ(QColor(read_only.pixel(centre)), App().palette().color(QPalette::Window));
         EXPECT_EQ(QColor(editable.pixel(centre)), App().palette().color(QPalette::Base));
         EXPECT_EQ(QColor(Grab(dlg, 14).pixel(centre)), App().palette().color(QPalette::Window));
         QWidget* window = qt_->WidgetOf(dlg.m_hWnd);
         // A window with equal minimum and maximum sizes cannot be resized. The comparison must be
         // true for the fixed frame and false for the resizable one.
         EXPECT_EQ(window->minimumSize() == window->maximumSize(), !c.resizable);
         EXPECT_EQ(window->minimumSize() == window->size(), !c.resizable);
       })
        .Click(IDCANCEL);
    dlg.DoModal();
  }
}

TEST_F(QtTest, WorkerThreadChangesShowUpWithoutAnExplicitFlush) {
  CDialogEx dlg(9500);
  op_.Do([&] {
       // The step runs on the GUI thread and blocks in join, so a model change that waited for the
       // GUI thread would hang here. The changes have to be collected and drawn after the step
       // returns, which the WaitUntil checks without a Flush.
       std::thread worker([&] {
         dlg.GetDlgItem(13)->EnableWindow(FALSE);
         dlg.SetDlgItemText(12, L"来自线程");
       });
       worker.join();
     })
      .WaitUntil(
          [&] {
            return !W<QPushButton>(dlg, 13)->isEnabled() &&
                   W<QLineEdit>(dlg, 12)->text() == QString::fromStdWString(L"来自线程");
          },
          "the worker's changes drawn")
      .Click(IDCANCEL);
  dlg.DoModal();
}

// Counts the clicks on button 13 that arrive through the message map, which shows that a widget's
// signal became a framework message.
class InputDlg : public CDialogEx {
 public:
  InputDlg() : CDialogEx(9500) {}
  int clicks = 0;
  void OnButton() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(InputDlg, CDialogEx)
ON_BN_CLICKED(13, &InputDlg::OnButton)
END_MESSAGE_MAP()

TEST_F(QtTest, QtInputBecomesMessages) {
  InputDlg dlg;
  // Clicks the Qt button itself, not through the operator, so the path from widget to message is
  // what is tested. The handler may run after this step, hence the wait.
  op_.Do([&] { W<QPushButton>(dlg, 13)->click(); })
      .WaitUntil([&] { return dlg.clicks == 1; }, "the click handled")
      .Do([&] {
        dlg.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
        // The check that the dialog is still open is a step of its own: the operator acts again
        // only once the queue is idle, so a message caused by the close has been handled by then.
        qt_->WidgetOf(dlg.m_hWnd)->close();  // the close box, ignored while cancel is disabled
      })
      .Do([&] { EXPECT_FALSE(dlg.IsEnded()); })
      .Do([&] {
        dlg.GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
        // Brings the enabled state of the cancel button to its widget before the Escape is sent.
        qt_->Flush();
        QLineEdit* edit = W<QLineEdit>(dlg, 12);
        edit->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(edit, &esc);
      });
  // No step clicks IDCANCEL here, so the dialog ends only if the Escape sent to the edit became a
  // cancel.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.clicks, 1);
}

// Template 9500's edit 12 refuses a value above 100 with a box when it loses the focus; its
// button 13 counts clicks.
class ClampDlg : public InputDlg {
 public:
  // Objects to exactly the text the tests type. Once the edit holds "100", losing the focus again
  // raises no box, which is why the tests expect a single one.
  void OnKill() {
    CString text;
    GetDlgItemText(12, text);
    if (text != L"130") return;
    AfxMessageBox(L"at most 100");
    SetDlgItemText(12, L"100");
  }
  DECLARE_MESSAGE_MAP()
};
// InputDlg is the base map, so button 13 is still counted by its handler.
BEGIN_MESSAGE_MAP(ClampDlg, InputDlg)
ON_EN_KILLFOCUS(12, &ClampDlg::OnKill)
END_MESSAGE_MAP()

void MouseClick(QWidget* w) {
  // Sends press and release to the widget's centre. sendEvent returns only after the event was
  // handled, so whatever the press sets off, such as a focus change, comes before the release.
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // The release names the left button as its cause but reports no button as still held.
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A mouse click on a static with the notify style reaches the message map (STN_CLICKED, which
// is BN_CLICKED's code); a plain static stays silent.
class NotifyDlg : public CDialogEx {
 public:
  NotifyDlg() : CDialogEx(9502) {}
  // Separate counters, so a click reported for the wrong static would show.
  int notified = 0, plain = 0;
  void OnNotify() { ++notified; }
  void OnPlain() { ++plain; }
  DECLARE_MESSAGE_MAP()
};
// Both statics have a handler, so a zero for the plain one means that it sent nothing, not that
// nobody listened.
BEGIN_MESSAGE_MAP(NotifyDlg, CDialogEx)
ON_BN_CLICKED(31, &NotifyDlg::OnNotify)
ON_BN_CLICKED(32, &NotifyDlg::OnPlain)
END_MESSAGE_MAP()

TEST_F(QtTest, ANotifyStaticReportsMouseClicks) {
  resources_->AddDialog(
      9502,
      "DIALOG 9502 \"notify\" 200 80\nFONT 9 \"MS Shell Dlg\"\nSTYLE modal caption\n"
      "CONTROL static 31 \"click me\" 10 10 80 12 notify\n"
      "CONTROL static 32 \"not me\" 10 30 80 12\n"
      "CONTROL button 2 \"close\" 140 60 50 14\n");
  NotifyDlg dlg;
  // Flushes first so that the centre is taken from the widget's current size.
  auto click = [&](int id) {
    qt_->Flush();
    MouseClick(qt_->WidgetOf(dlg.GetDlgItem(id)->m_hWnd));
  };
  // The plain static's counter is read one step after its click. A message from that click would
  // have been handled before the operator's next step.
  op_.Do([&] { click(31); })
      .WaitUntil([&] { return dlg.notified == 1; }, "the static's click handled")
      .Do([&] { click(32); })
      .Do([&] { EXPECT_EQ(dlg.plain, 0); })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.notified, 1);
}

// The mouse on the real button: a box raised by the focus change of its press cancels the click.
TEST_F(QtTest, AMouseClickIsCancelledByTheBoxOfItsFocusChange) {
  ClampDlg dlg;
  // Pressing the button takes the focus from edit 12, whose handler raises the box and then sets
  // "100". The click must be lost, so the count stays 0. With the focus back in the edit, the
  // second click meets a valid value and counts.
  op_.Type(12, L"130")
      .AnswerMessageBox(IDOK, L"at most 100")
      .Do([&] { MouseClick(W<QPushButton>(dlg, 13)); })
      .Do([&] { EXPECT_EQ(dlg.clicks, 0); })
      .Focus(12)
      .Do([&] { MouseClick(W<QPushButton>(dlg, 13)); })
      .WaitUntil([&] { return dlg.clicks == 1; }, "the second click handled")
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(op_.MessageBoxes().size(), 1u);
}

// As the host runs the module's dialogs: the dialog on a thread of its own, the widgets on the
// GUI thread; the focus change and the click reach the dialog's thread as one step.
TEST_F(QtTest, AClickOnADialogOfAnotherThreadIsCancelledByTheBoxOfItsFocusChange) {
  std::atomic<bool> done{false};
  // Starts at -1 so that the final 0 also proves that the step which reads the counter ran.
  int clicks_after_box = -1;
  INT_PTR result = 0;
  // The dialog is built and run on this thread, so its messages go through this thread's queue
  // while its widgets live on the GUI thread.
  std::thread dialog_thread([&] {
    ClampDlg dlg;
    op_.Type(12, L"130")
        .AnswerMessageBox(IDOK, L"at most 100")
        .Click(13)
        .Do([&] { clicks_after_box = dlg.clicks; })
        .Focus(12)
        .Click(13)
        .WaitUntil([&] { return dlg.clicks == 1; }, "the second click handled")
        .Click(IDCANCEL);
    result = dlg.DoModal();
    // Set last, after the result is stored. The GUI thread reads the plain variables only after
    // the join.
    done = true;
  });
  // The GUI thread has to keep handling events, because the dialog's widgets live here. Joining at
  // once could leave the dialog waiting for this thread and this thread for the dialog.
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  dialog_thread.join();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(clicks_after_box, 0);
  EXPECT_EQ(op_.MessageBoxes().size(), 1u);
}

// A worker changing the grid while the operator types in a cell: the editor stays open with the
// operator's text, Enter commits it and Escape drops it.
TEST_F(QtTest, AnOpenCellEditorOutlivesGridChanges) {
  CDialogEx dlg(9500);
  // Looks the grid up at each use, because the steps run inside DoModal, when the control exists.
  auto grid = [&] { return static_cast<CGridCtrl*>(dlg.GetDlgItem(17)); };
  // Writes to row 3, which is not the cell being edited. The join makes sure the change is in the
  // model before the flush draws it.
  auto worker_changes_the_grid = [&](const wchar_t* text) {
    std::thread worker([&] { grid()->SetItemText(3, 1, text); });
    worker.join();
    qt_->Flush();  // drawn while the editor is open
  };
  // With one fixed row and column, rows 1 to 3 of columns 1 and 2 can be edited. EditCell's final
  // false leaves the editor open, so the worker's change falls between typing and key: Enter then
  // stores "2.5" in row 1, Escape discards the "7" of row 2.
  op_.Do([&] {
       grid()->SetEditable(TRUE);
       grid()->SetColumnCount(3);
       grid()->SetRowCount(4);
       grid()->SetFixedRowCount(1);
       grid()->SetFixedColumnCount(1);
     })
      .EditCell(17, 1, 1, L"2.5", false)
      .Do([&] { worker_changes_the_grid(L"-40.0000"); })
      .PressKey(VK_RETURN)
      .EditCell(17, 2, 1, L"7", false)
      .Do([&] { worker_changes_the_grid(L"-20.0000"); })
      .PressKey(VK_ESCAPE)
      .Do([&] {
        EXPECT_FALSE(dlg.IsEnded());  // the editor took the Escape
        EXPECT_EQ(std::wstring(grid()->GetItemText(1, 1).GetString()), L"2.5");
        EXPECT_EQ(std::wstring(grid()->GetItemText(2, 1).GetString()), L"");
        // The second worker text replaced the first, so this also shows that changes are still
        // drawn after an editor was open.
        EXPECT_EQ(W<QTableView>(dlg, 17)->model()->index(3, 1).data().toString(), "-20.0000");
      })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A click on a row number lands on the row's first editable cell, so that what the operator types
// next is never lost in a cell that cannot take it.
TEST_F(QtTest, TypingAfterAClickOnARowNumberFillsTheRowsFirstEditableCell) {
  CDialogEx dlg(9500);
  auto grid = [&] { return static_cast<CGridCtrl*>(dlg.GetDlgItem(17)); };
  op_.Do([&] {
       grid()->SetEditable(TRUE);
       grid()->SetColumnCount(3);
       grid()->SetRowCount(4);
       grid()->SetFixedRowCount(1);
       grid()->SetFixedColumnCount(1);
       // Column 0 is fixed and holds the row number; it must come through the typing unchanged.
       grid()->SetItemText(2, 0, L"2");
     })
      .Do([&] {
        auto* t = W<QTableView>(dlg, 17);
        ASSERT_TRUE(t);
        t->setFocus(Qt::MouseFocusReason);
        // visualRect is in viewport coordinates, so the mouse events go to the viewport and not to
        // the table widget.
        const QPoint at = t->visualRect(t->model()->index(2, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, t->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &release);
        // The click hit column 0, but the current cell must be column 1, the first one outside the
        // fixed column.
        EXPECT_EQ(t->currentIndex(), t->model()->index(2, 1));
        QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
        // Goes to whichever widget has the focus, as a real key would, and carries the text "7"
        // that the cell is to receive.
        QApplication::sendEvent(QApplication::focusWidget(), &seven);
      })
      .PressKey(VK_RETURN)
      .Do([&] {
        EXPECT_EQ(std::wstring(grid()->GetItemText(2, 1).GetString()), L"7");
        EXPECT_EQ(std::wstring(grid()->GetItemText(2, 0).GetString()), L"2");
        // The Enter must be used up by the cell editor and not reach the dialog, which it could
        // end.
        EXPECT_FALSE(dlg.IsEnded());
      })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Keys typed after Enter wait for the edit check's verdict: refused, they never reach a cell
// (they were typed while its message came up) and the editor holds the refused text selected,
// so that typing, or a first click, replaces it; taken, they go on to the next row's cell.
TEST_F(QtTest, KeysTypedAheadWaitForTheEditChecksVerdict) {
  CDialogEx dlg(9500);
  auto grid = [&] { return static_cast<CGridCtrl*>(dlg.GetDlgItem(17)); };
  // Sends one key press per character, with '\r' as the Return key without text. The code point
  // doubles as the key code, which holds for the digits and the comma used here. The focus widget
  // is fetched for each key, since editors open and close between them.
  auto type = [](const QString& keys) {
    for (QChar c : keys) {
      const int key = c == '\r' ? static_cast<int>(Qt::Key_Return) : static_cast<int>(c.unicode());
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == '\r' ? QString() : QString(c));
      ASSERT_TRUE(QApplication::focusWidget());
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
  };
  auto cell = [&](int row) { return QString::fromStdWString(grid()->GetItemText(row, 1).str()); };
  op_.Do([&] {
       grid()->SetEditable(TRUE);
       grid()->SetColumnCount(3);
       grid()->SetRowCount(4);
       grid()->SetFixedRowCount(1);
       grid()->SetFixedColumnCount(1);
       // Refuses text with a comma and shows a box before it answers, so the verdict is delayed
       // while messages keep running. That is the gap in which typed-ahead keys could go astray.
       grid()->SetEditCheck([](int, int, const CString& text) {
         if (text.Find(L',') < 0) return true;
         MessageBox(nullptr, L"refused", nullptr, MB_OK);
         return false;
       });
       grid()->SetFocus();
       grid()->SetFocusCell(1, 1);
     })
      .Do([&] {
        qt_->Flush();
        // "1,5" fills the editor of row 1 and Enter starts the check. The 9 has to be held back
        // and then dropped, because the check refuses.
        type("1,5\r9");  // the 9 typed before the verdict came
      })
      .AnswerMessageBox(IDOK, L"refused")
      .WaitUntil([&] { return !op_.MessageBoxes().empty(); }, "the refusal")
      .Do([&] {
        qt_->Flush();
        QLineEdit* line = nullptr;
        // The table may own more than one line edit; the visible one is the open editor.
        for (QLineEdit* e : W<QTableView>(dlg, 17)->findChildren<QLineEdit*>()) {
          if (e->isVisible()) line = e;
        }
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), "1,5");
        // The whole text is selected, so the next key replaces it and is not appended.
        EXPECT_EQ(line->selectedText(), "1,5");
        EXPECT_TRUE(line->hasFocus() || QApplication::focusWidget() == nullptr);
        // An offscreen window is not activated again after the box, as a window manager does.
        qt_->WidgetOf(dlg.m_hWnd)->activateWindow();
        // Lets Qt handle the activation before the editor is given the focus.
        QCoreApplication::processEvents();
        line->setFocus();
        // The 2 replaces the selected "1,5" and is accepted for row 1; the 3, typed before that
        // verdict, must open row 2, where the last Enter stores it.
        type("2\r3\r");  // replaces the refused text; the 3 goes on to row 2
      })
      .WaitUntil([&] { return cell(2) == "3"; }, "the typed-ahead value in row 2")
      .Do([&] {
        EXPECT_EQ(cell(1), "2");
        // Row 3 stays empty, so neither the dropped 9 nor a repeated key moved on that far.
        EXPECT_EQ(cell(3), "");
      })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Only "1,5" was refused; "2" and "3" passed the check without a box.
  EXPECT_EQ(op_.MessageBoxes().size(), 1u);
}

TEST_F(QtTest, ScreenshotIsWrittenAsPng) {
  CDialogEx dlg(9500);
  std::wstring path = (dir_ / "shot.png").wstring();
  op_.Do([&] { EXPECT_TRUE(SaveScreenshot(dlg, path)); }).Click(IDCANCEL);
  dlg.DoModal();
  // Loading the file again proves that it is a complete picture, not just that something was
  // written.
  QImage shot(QString::fromStdWString(path));
  ASSERT_FALSE(shot.isNull());
  // The Qt front end ignores the face name, so an empty one gives the same units as the template's
  // font.
  BaseUnits u = qt_->UnitsForFont(9, L"");
  EXPECT_EQ(shot.width(), DialogUnitsToPixels(0, 0, 300, 200, u.x, u.y).Width());
}

// A screenshot is written whole or not at all: a write that fails leaves neither an empty nor a
// cut file, and an older picture at the path stays as it was.
TEST(QtPngTest, FailedWriteLeavesNoFile) {
  // A QPixmap needs a running application, and this test has no fixture to create one.
  App();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orv_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  QPixmap image(64, 48);
  image.fill(Qt::red);
  const std::wstring path = (dir / "shot.png").wstring();
  // A missing folder makes the write fail and is not created on the way.
  EXPECT_FALSE(WritePng(image, (dir / "none" / "shot.png").wstring()));
  EXPECT_FALSE(std::filesystem::exists(dir / "none"));
  {
    orv::testing::FaultyFileSystem full;
    orv::testing::ScopedFileSystem use(&full);
    // The limit is reached partway through the picture, so this is the case in which a cut file
    // could remain.
    full.FailWritesAfterBytes(100);  // a disk with room for the first 100 bytes
    EXPECT_FALSE(WritePng(image, path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  // With the faulty file system out of scope the same call succeeds and leaves the older picture
  // for the next case.
  ASSERT_TRUE(WritePng(image, path));
  EXPECT_EQ(QImage(QString::fromStdWString(path)).size(), QSize(64, 48));
  {
    orv::testing::FaultyFileSystem failing;
    orv::testing::ScopedFileSystem use(&failing);
    failing.FailNextWrites(1);
    // Another size than the first picture, so the size read back tells which of the two is at the
    // path.
    QPixmap other(10, 10);
    other.fill(Qt::blue);
    EXPECT_FALSE(WritePng(other, path));
  }
  EXPECT_EQ(QImage(QString::fromStdWString(path)).size(), QSize(64, 48));
  std::filesystem::remove_all(dir);
}

TEST(QtBoxesTest, RealMessageBoxTakesTheOperatorsAnswer) {
  App();
  // Made without a script, so the box is answered only by a click on its own button.
  QtFrontEnd qt;
  ScopedFrontEnd use(&qt);
  // Must be set before MessageBox, which blocks. The timer fires inside the box's own loop, and
  // the box can be found as the active modal widget.
  QTimer::singleShot(30, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QString::fromStdWString(L"覆盖原有5x5数据?"));
    EXPECT_EQ(box->windowTitle(), QString::fromStdWString(L"警告"));
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(MessageBox(nullptr, L"覆盖原有5x5数据?", L"警告", MB_YESNO | MB_ICONQUESTION), IDYES);
}

TEST(QtFileDialogTest, FilterLabelsNameTheirPatternsOnce) {
  // Patterns are compared sorted and split at spaces, semicolons and commas. "Images
  // (*.bmp;*.png)" thus matches "*.png;*.bmp" and keeps its name, while "Old (*.dat)" does not
  // match "*.cor" and gets the real pattern added.
  const struct {
    FileFilter filter;
    const char* label;
  } cases[] = {
      {{L"TXT Files (*.txt)", L"*.txt"}, "TXT Files (*.txt)"},
      {{L"Cal FILE(*.cor)", L"*.cor"}, "Cal FILE(*.cor)"},
      {{L"Pictures", L"*.png;*.bmp"}, "Pictures (*.png *.bmp)"},
      {{L"Images (*.bmp;*.png)", L"*.png;*.bmp"}, "Images (*.bmp;*.png)"},
      // A name whose parentheses say something else keeps the real patterns last, where Qt
      // reads them.
      {{L"Old (*.dat)", L"*.cor"}, "Old (*.dat) (*.cor)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFilterLabel(c.filter).toStdString(), c.label);
}

// With a main window, a modal dialog belongs to it and blocks it alone: the application's other
// top-level windows (the simulated bench) stay usable.
TEST_F(QtTest, AModalDialogBelongsToTheMainWindowAndCentresOnIt) {
  QWidget main;
  main.setGeometry(100, 100, 900, 700);
  main.show();
  qt_->SetMainWindow(&main);
  CDialogEx dlg(9500);
  op_.Do([&] {
       QWidget* w = qt_->WidgetOf(dlg.m_hWnd);
       ASSERT_TRUE(w);
       // The dialog is a child of the main window and still a window of its own; being window
       // modal, it blocks just its parent.
       EXPECT_EQ(w->parentWidget(), &main);
       EXPECT_TRUE(w->isWindow());
       EXPECT_EQ(w->windowModality(), Qt::WindowModal);
     })
      .WaitUntil(
          [&] {
            // Polled, because the final position may come only after the window is shown. The
            // distance adds both directions: 20 pixels across and 15 down make 35 and pass, 25 and
            // 15 make 40 and do not.
            const QPoint centre = qt_->WidgetOf(dlg.m_hWnd)->frameGeometry().center();
            return (centre - main.frameGeometry().center()).manhattanLength() < 40;
          },
          "the dialog is centred on the main window", 3000)
      .Click(IDCANCEL);
  dlg.DoModal();
  // The front end belongs to the fixture and outlives the local main window, so it is detached
  // here while the window still exists.
  qt_->SetMainWindow(nullptr);
}

}  // namespace
}  // namespace orv::ui
