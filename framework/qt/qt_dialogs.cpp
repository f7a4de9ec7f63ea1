// The Qt front end asks the operator: Qt's message boxes (a script's answer pressed on the box's
// own button) and file dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include "framework/message_queue.h"
#include "framework/qt/qt_impl.h"
#include "platform/clock.h"

namespace orv::ui {

using namespace qt;  // the widgets and helpers of qt_widgets.h

QWidget* QtFrontEnd::Impl::OwnerWidget(HWND owner) const {
  if (owner) {
    auto it = records_.find(owner->TopLevel());
    if (it != records_.end() && it->second.widget) return it->second.widget;
  }
  return main_window_.data();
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

}  // namespace orv::ui
