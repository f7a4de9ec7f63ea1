// The headless front end and its scripted operator.
#include "framework/headless.h"

#include <chrono>
#include <cstdio>

#include "framework/dialog.h"
#include "framework/grid_ctrl.h"
#include "framework/internal.h"
#include "framework/message_queue.h"
#include "framework/window_state.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv::ui {

// Runs a written script against modal dialogs. Calls such as Type and Click append steps, and the
// modal loop calls IdleStep when it has nothing to dispatch, which runs the front step and removes
// it once it reports done. A step looks up its control, checks it and hands the input to the
// installed front end; the Operator functions apply input to the window model and post the
// notification the dialog handles later. Message boxes and file dialogs draw on a separate answer
// queue. mu_ guards steps, answers and records, and is released before a step or failure handler
// runs, because both may call back into the operator.
FrontEnd* DefaultFrontEnd() {
  static HeadlessOperator* headless = new HeadlessOperator();  // lives until the process ends
  return headless;
}

namespace {

// Reads the steady clock and not the process clock, so script timeouts and the stall guard still
// expire when the process clock is virtual or standing still.
int64_t RealNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Narrow(const std::wstring& s) {
  return ToUtf8(s);
}

// Walks from the control up to its outermost window. Each level must be alive and visible, but
// only the control itself must be enabled, unlike TakesClicks, which asks that of each level. One
// state is locked at a time, so no two window locks are held together.
bool Usable(WindowState* w) {
  for (WindowState* s = w; s; s = s->parent) {
    std::lock_guard<std::mutex> lock(s->mu);
    if (s->destroyed || !s->visible) return false;
    if (s == w && !s->enabled) return false;
  }
  return true;
}

// Depth first, testing root before its children, so the outermost match on a branch wins. Only
// dialog children are entered; other controls are skipped with whatever they contain.
WindowState* FindDialog(WindowState* root, int template_id) {
  if (root->kind == WindowKind::kDialog && root->dialog_template &&
      root->dialog_template->id == template_id) {
    return root;
  }
  for (auto& c : root->children) {
    if (c->kind != WindowKind::kDialog) continue;
    if (WindowState* d = FindDialog(c.get(), template_id)) return d;
  }
  return nullptr;
}

// Posts to the parent instead of calling it, so the dialog's handler runs from the message loop
// after the current step has returned. The id goes in the low word and the code in the high one:
// id 1044 (0x0414) with EN_CHANGE (0x0300) gives 0x03000414. A control without a parent or a queue
// notifies nobody.
void PostCommand(WindowState* control, UINT code) {
  WindowState* parent = control->parent;
  if (!parent || !parent->queue) return;
  parent->queue->Post(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control->id), code),
                      reinterpret_cast<LPARAM>(control));
}

int DefaultAnswer(UINT type) {
  // The mask strips icon and default-button flags before the comparison: MB_YESNO | MB_ICONWARNING
  // is 0x34, masked to 0x4, and so answers IDNO.
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

}  // namespace

void OperatorSetFocus(WindowState* control) {
  if (control && control->wnd) control->wnd->SetFocus();
}

void OperatorClick(WindowState* control) {
  if (!control) return;
  if (control->kind == WindowKind::kCheckBox || control->kind == WindowKind::kRadio) {
    bool automatic = control->style.automatic;
    if (automatic) {
      // The check state changes before BN_CLICKED is posted, so the handler reads the new value. A
      // radio button ends up at 1 however often it is clicked; a check box goes from 0 to 1 and
      // from any other value to 0. Controls that are not automatic keep their state and leave the
      // change to the handler.
      ChangeState(control, [](WindowState& s) {
        s.check = s.kind == WindowKind::kRadio ? 1 : (s.check ? 0 : 1);
        return true;
      });
    }
  }
  PostCommand(control, BN_CLICKED);
}

namespace {

// A window that takes the mouse: it and every window it lies in are enabled and shown.
bool TakesClicks(WindowState* w) {
  for (; w; w = w->parent) {
    std::lock_guard<std::mutex> lock(w->mu);
    if (!w->enabled || !w->visible || w->destroyed) return false;
  }
  return true;
}

}  // namespace

// On a foreign thread the click is posted to the control's own queue as kMsgClick, because the
// focus change and the checks below belong on the owner thread.
void OperatorClickWithFocus(WindowState* control) {
  if (!control || !control->queue) return;
  if (!control->queue->IsOwnerThread()) {
    control->queue->Post(control, kMsgClick, 0, 0);
    return;
  }
  // A click reaches only a control that takes it when the click comes to be handled: one made
  // on a button that its dialog has disabled since (a marking button pressed again while its run
  // is being prepared) is lost, as on the system the dialogs come from.
  if (!TakesClicks(control)) return;
  // Moving the focus can run handlers, such as a check of the field being left, that show a
  // message box. The count taken before and after tells whether that happened; if so the click is
  // dropped, as the box came between press and release.
  const uint64_t boxes = MessageBoxesShownOnThisThread();
  OperatorSetFocus(control);
  if (MessageBoxesShownOnThisThread() != boxes) return;
  // Focus handlers may also have destroyed the control, so it is checked again before it is
  // touched.
  if (IsLiveWindow(control)) OperatorClick(control);
}

// Replaces the whole text rather than inserting at a caret. The state is set first and EN_CHANGE
// posted afterwards, for edit boxes only, so the handler finds the new text in place.
void OperatorType(WindowState* control, const std::wstring& text) {
  if (!control) return;
  ChangeState(control, [&](WindowState& s) {
    s.text = text;
    return true;
  });
  if (control->kind == WindowKind::kEdit) PostCommand(control, EN_CHANGE);
}

void OperatorSelect(WindowState* control, int index) {
  if (!control) return;
  ChangeState(control, [&](WindowState& s) {
    // An index outside the list clears the selection: with three items, 0 to 2 are kept while 3 or
    // -5 becomes -1. The notification below is posted either way.
    s.cur_sel = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
    return true;
  });
  PostCommand(control, CBN_SELCHANGE);
}

// The modifiers travel in lParam as flags that can be combined, so the receiver reads them from
// the message and needs no keyboard state.
void OperatorKey(WindowState* target, UINT virtual_key, bool shift, bool ctrl) {
  if (target && target->queue)
    target->queue->Post(target, WM_KEYDOWN, virtual_key,
                        (shift ? kKeyShift : 0) | (ctrl ? kKeyCtrl : 0));
}

void OperatorClose(WindowState* dialog) {
  if (dialog && dialog->queue) dialog->queue->Post(dialog, WM_CLOSE, 0, 0);
}

HeadlessOperator::HeadlessOperator() = default;
HeadlessOperator::~HeadlessOperator() = default;

HeadlessOperator& HeadlessOperator::Add(std::string what, std::function<bool()> run,
                                        int64_t timeout) {
  std::lock_guard<std::mutex> lock(mu_);
  // The latest caller becomes the script's thread, and IdleStep serves no other. Adding steps from
  // a second thread therefore moves the whole script there. A timeout of 0 means the step has no
  // deadline.
  script_thread_ = std::this_thread::get_id();
  steps_.push_back(Step{std::move(what), std::move(run), timeout});
  return *this;
}

void HeadlessOperator::Fail(const std::string& text) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(mu_);
    failures_.push_back(text);
    // The handler is copied under the lock and called after it is released, so it may itself call
    // Failures() or SetFailureHandler(), which take the same non-recursive mutex.
    handler = on_failure_;
  }
  if (handler)
    handler(text);
  else
    std::fprintf(stderr, "headless operator: %s\n", text.c_str());
}

// Must run on the dialog's thread, since it reads that thread's modal stack. Scope 0 searches from
// the innermost modal dialog; any other value is a template id, and nullptr comes back when no
// open modal dialog is or contains it.
WindowState* HeadlessOperator::FindControl(int control_id, int scope) const {
  std::vector<WindowState*> modal = ThreadQueue::Current()->ModalDialogs();
  if (modal.empty()) return nullptr;
  WindowState* root = modal.back();
  if (scope) {
    // The named dialog: a modal one of this thread (innermost first) or a child form of one.
    root = nullptr;
    for (auto it = modal.rbegin(); it != modal.rend() && !root; ++it) root = FindDialog(*it, scope);
    if (!root) return nullptr;
  }
  // Breadth first: the dialog's own controls, then its child forms' controls.
  std::vector<WindowState*> level{root};
  // Each pass handles one nesting level, so a control placed directly on the dialog wins over one
  // with the same id in a child form, whatever their creation order.
  while (!level.empty()) {
    std::vector<WindowState*> next;
    for (WindowState* d : level) {
      for (auto& c : d->children) {
        // A child form is queued for the next level and never matched by its own id.
        if (c->kind == WindowKind::kDialog)
          next.push_back(c.get());
        else if (c->id == control_id && IsLiveWindow(c.get()))
          return c.get();
      }
    }
    level = std::move(next);
  }
  return nullptr;
}

// Reports the failure itself, so callers only test for nullptr. They still return true from their
// step, which lets the script go on after a failure instead of retrying it.
WindowState* HeadlessOperator::UsableControl(int control_id, int scope, const std::string& what) {
  WindowState* c = FindControl(control_id, scope);
  if (!c) {
    Fail(what + ": no control " + std::to_string(control_id) + " in the open dialog");
    return nullptr;
  }
  if (!Usable(c)) {
    Fail(what + ": control " + std::to_string(control_id) + " is disabled or hidden");
    return nullptr;
  }
  return c;
}

// The scope changes when this step runs, not when the script is written, so it affects only the
// steps queued after it. The other steps read scope_ at run time for the same reason.
HeadlessOperator& HeadlessOperator::Within(int dialog_template_id) {
  return Add("within", [this, dialog_template_id] {
    scope_ = dialog_template_id;
    return true;
  });
}

HeadlessOperator& HeadlessOperator::Type(int control_id, const std::wstring& text) {
  std::string what = "type \"" + Narrow(text) + "\" into " + std::to_string(control_id);
  return Add(what, [this, control_id, text, what] {
    if (WindowState* c = UsableControl(control_id, scope_, what)) {
      if (c->kind != WindowKind::kEdit || c->style.readonly) {
        Fail(what + ": not an editable edit box");
        // True means finished, not succeeded: the failure is already recorded and a retry would
        // only repeat it.
        return true;
      }
      CurrentFrontEnd().InputType(c, text);
    }
    return true;
  });
}

HeadlessOperator& HeadlessOperator::Click(int control_id) {
  std::string what = "click " + std::to_string(control_id);
  return Add(what, [this, control_id, what] {
    if (WindowState* c = UsableControl(control_id, scope_, what)) CurrentFrontEnd().InputClick(c);
    return true;
  });
}

HeadlessOperator& HeadlessOperator::Select(int control_id, int index) {
  std::string what = "select item " + std::to_string(index) + " of " + std::to_string(control_id);
  return Add(what, [this, control_id, index, what] {
    if (WindowState* c = UsableControl(control_id, scope_, what)) {
      size_t count;
      {
        // The item count is copied under the control's lock, which is released before the front
        // end is called, as changing the selection works on the same state.
        std::lock_guard<std::mutex> lock(c->mu);
        count = c->items.size();
      }
      // An index past the end is a script failure here, although OperatorSelect would accept it
      // and clear the selection.
      if (c->kind != WindowKind::kCombo || index < 0 || static_cast<size_t>(index) >= count) {
        Fail(what + ": no such item");
        return true;
      }
      CurrentFrontEnd().InputSelect(c, index);
    }
    return true;
  });
}

HeadlessOperator& HeadlessOperator::Focus(int control_id) {
  std::string what = "focus " + std::to_string(control_id);
  return Add(what, [this, control_id, what] {
    if (WindowState* c = UsableControl(control_id, scope_, what)) CurrentFrontEnd().InputFocus(c);
    return true;
  });
}

HeadlessOperator& HeadlessOperator::MoveFocusAway() {
  return Add("move the focus away", [] {
    // Without an open modal dialog the step does nothing and reports no failure.
    if (WindowState* dialog = ThreadQueue::Current()->ActiveModal())
      CurrentFrontEnd().InputNextControl(dialog);
    return true;
  });
}

HeadlessOperator& HeadlessOperator::PressKey(UINT virtual_key, bool shift, bool ctrl) {
  return Add("press key " + std::to_string(virtual_key), [virtual_key, shift, ctrl] {
    std::shared_ptr<ThreadQueue> q = ThreadQueue::Current();
    // The key goes to the focus window, or to the innermost modal dialog when nothing has the
    // focus. With neither, the step ends silently. No check for a disabled or hidden target is
    // made.
    WindowState* target = q->Focus();
    if (!target) target = q->ActiveModal();
    if (!target) return true;
    if (ctrl) {
      OperatorKey(target, virtual_key, shift, true);
    } else {
      CurrentFrontEnd().InputKey(target, virtual_key, shift);
    }
    return true;
  });
}

HeadlessOperator& HeadlessOperator::EditCell(int grid_id, int row, int column,
                                             const std::wstring& text, bool press_enter) {
  std::string what = "edit cell (" + std::to_string(row) + ", " + std::to_string(column) + ") of " +
                     std::to_string(grid_id);
  return Add(what, [this, grid_id, row, column, text, press_enter, what] {
    WindowState* c = UsableControl(grid_id, scope_, what);
    if (!c) return true;
    // The grid is recognised by its window class, not by its kind, so any control with another
    // class behind it is refused before the front end is asked to edit.
    if (!dynamic_cast<CGridCtrl*>(c->wnd)) {
      Fail(what + ": not a grid");
      return true;
    }
    if (!CurrentFrontEnd().InputEditCell(c, row, column, text, press_enter))
      Fail(what + ": the cell is fixed or the grid is not editable");
    return true;
  });
}

HeadlessOperator& HeadlessOperator::CloseBox() {
  return Add("close box", [this] {
    WindowState* d = ThreadQueue::Current()->ActiveModal();
    if (scope_) {
      d = nullptr;
      std::vector<WindowState*> modal = ThreadQueue::Current()->ModalDialogs();
      // With a scope set, the named dialog is looked for from the innermost modal outwards. It may
      // be a child form, which is why the close goes to its TopLevel() window.
      for (auto it = modal.rbegin(); it != modal.rend() && !d; ++it) d = FindDialog(*it, scope_);
    }
    if (!d)
      Fail("close box: no open dialog");
    else
      CurrentFrontEnd().InputClose(d->TopLevel());
    return true;
  });
}

HeadlessOperator& HeadlessOperator::Do(std::function<void()> action) {
  return Add("action", [action] {
    action();
    return true;
  });
}

// The only kind of step that may return false, and the only one given a timeout; the others finish
// on their first run. ready() is called again on each idle pass, on the script's thread, so it
// should be quick and free of side effects.
HeadlessOperator& HeadlessOperator::WaitUntil(std::function<bool()> ready, std::string what,
                                              int64_t real_timeout_ms) {
  return Add("wait until " + what, std::move(ready), real_timeout_ms);
}

// Takes effect at once rather than as a step, so answers can be queued before or after the steps
// that need them. Only their order counts, and file dialog answers share the same queue.
HeadlessOperator& HeadlessOperator::AnswerMessageBox(int answer, std::wstring expected_text_part) {
  std::lock_guard<std::mutex> lock(mu_);
  answers_.push_back(Answer{Answer::kMessageBox, answer, std::move(expected_text_part)});
  return *this;
}

HeadlessOperator& HeadlessOperator::ChooseFile(std::wstring path) {
  std::lock_guard<std::mutex> lock(mu_);
  answers_.push_back(Answer{Answer::kFile, IDOK, std::move(path)});
  return *this;
}

HeadlessOperator& HeadlessOperator::CancelFileDialog() {
  std::lock_guard<std::mutex> lock(mu_);
  answers_.push_back(Answer{Answer::kCancelFile, IDCANCEL, L""});
  return *this;
}

std::vector<MessageBoxRecord> HeadlessOperator::MessageBoxes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return boxes_;
}

std::vector<FileDialogRecord> HeadlessOperator::FileDialogs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return files_;
}

std::vector<std::string> HeadlessOperator::Failures() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failures_;
}

// Clears what has been recorded; steps and answers still waiting stay queued.
void HeadlessOperator::ClearRecords() {
  std::lock_guard<std::mutex> lock(mu_);
  boxes_.clear();
  files_.clear();
  failures_.clear();
}

// A step is removed only after it has run, so this is still false while the last step is
// executing.
bool HeadlessOperator::ScriptDone() const {
  std::lock_guard<std::mutex> lock(mu_);
  return steps_.empty();
}

size_t HeadlessOperator::PendingAnswers() const {
  std::lock_guard<std::mutex> lock(mu_);
  return answers_.size();
}

void HeadlessOperator::SetFailureHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(mu_);
  on_failure_ = std::move(handler);
}

bool HeadlessOperator::IdleStep(ThreadQueue& queue) {
  Step step;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Both tests matter: the script must have been written on this thread, and the queue must be
    // this thread's own. A modal loop on another thread gets false and leaves the script alone.
    if (std::this_thread::get_id() != script_thread_ || !queue.IsOwnerThread()) return false;
    if (steps_.empty()) {
      // The stall clock starts at the first idle pass with no steps left, and any pass that finds
      // a step resets it.
      if (idle_since_real_ms_ < 0) idle_since_real_ms_ = RealNowMs();
      if (RealNowMs() - idle_since_real_ms_ < stall_ms_) return false;
    } else {
      idle_since_real_ms_ = -1;
      step = steps_.front();
      // The sign tells the two meanings of the field apart: positive is a timeout still to start,
      // negative an absolute deadline. With 5000 ms at clock 20000 it becomes -25000, and the wait
      // fails once the clock passes 25000. Later tries see the negative value and leave it.
      if (step.deadline_real_ms > 0) {
        // The first try of a wait fixes its deadline.
        steps_.front().deadline_real_ms = -(RealNowMs() + step.deadline_real_ms);
        step.deadline_real_ms = steps_.front().deadline_real_ms;
      }
    }
  }
  // An empty run function means no step was taken above, so this is the stall case.
  if (!step.run) {
    // The script ended long ago and the dialog is still open.
    WindowState* d = queue.ActiveModal();
    // Restarting the clock gives an enclosing dialog its own full stall period after this one is
    // ended.
    idle_since_real_ms_ = -1;
    if (!d) return false;
    Fail("dialog " + std::to_string(d->dialog_template ? d->dialog_template->id : 0) +
         " is still open after the operator's script ended");
    if (CDialog* dialog = dynamic_cast<CDialog*>(d->wnd)) dialog->EndDialog(-1);
    return true;
  }
  bool done = step.run();
  // The deadline is looked at only after a try that was not done, so a condition that comes true
  // late still passes. A timed-out step counts as done and the script continues.
  if (!done && step.deadline_real_ms < 0 && RealNowMs() > -step.deadline_real_ms) {
    Fail("timed out: " + step.what);
    done = true;
  }
  if (done) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!steps_.empty()) steps_.pop_front();
  }
  // True sends the loop back to its messages at once, so what this step posted is handled before
  // the next step runs. False lets the loop sleep before the next try.
  return done;
}

int HeadlessOperator::ShowMessageBox(const MessageBoxRequest& request) {
  std::string problem;
  int answer;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Only an answer at the front counts. If a file answer is there, it stays queued and the box
    // gets the default answer and a failure.
    if (!answers_.empty() && answers_.front().kind == Answer::kMessageBox) {
      Answer a = answers_.front();
      answers_.pop_front();
      answer = a.button;
      // A text mismatch is reported, but the answer has been used up and is still returned, which
      // keeps later answers in line with later boxes.
      if (!a.text.empty() && request.text.find(a.text) == std::wstring::npos) {
        problem = "message box \"" + Narrow(request.text) + "\" where one with \"" +
                  Narrow(a.text) + "\" was expected";
      }
    } else {
      answer = DefaultAnswer(request.type);
      problem = "unexpected message box \"" + Narrow(request.text) + "\" (caption \"" +
                Narrow(request.caption) + "\")";
    }
    boxes_.push_back(MessageBoxRecord{request, answer});
  }
  // Fail locks mu_ itself, so it can be called only after the block above has released it.
  if (!problem.empty()) Fail(problem);
  return answer;
}

bool HeadlessOperator::ShowFileDialog(const FileDialogRequest& request, std::wstring* path) {
  std::string problem;
  FileDialogRecord record;
  record.request = request;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!answers_.empty() && answers_.front().kind != Answer::kMessageBox) {
      Answer a = answers_.front();
      answers_.pop_front();
      // A cancel answer leaves chosen false and sets no problem, so it is an expected outcome and
      // not a failure.
      if (a.kind == Answer::kFile) {
        record.chosen = true;
        record.path = a.text;
      }
    } else {
      problem = std::string("unexpected ") + (request.open ? "open" : "save") + " file dialog";
    }
  }
  if (record.chosen) {
    bool exists = Fs().FileExists(record.path);
    if (request.open && (request.flags & OFN_FILEMUSTEXIST) && !exists) {
      problem = "the open dialog accepts only existing files, not " + Narrow(record.path);
      // A missing file turns the choice into a cancel: the caller gets false, and the record keeps
      // the refused path.
      record.chosen = false;
    } else if (!request.open && (request.flags & OFN_OVERWRITEPROMPT) && exists) {
      record.overwrite_asked = true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    files_.push_back(record);
  }
  if (!problem.empty()) Fail(problem);
  // On false the caller's path is left untouched.
  if (!record.chosen) return false;
  *path = record.path;
  return true;
}

}  // namespace orv::ui
