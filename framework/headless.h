// The headless front end with a scripted operator, for tests and the command-line tool. The
// script is a list of steps (type into a control, click, press a key, move the focus away, wait
// for a condition, run code) that the operator performs one at a time whenever the modal loop of
// the thread that wrote the script has nothing else to do; message boxes and file dialogs take
// their answers from a queue, in order. Every box shown is recorded. Operator input goes only to
// enabled, visible controls, as a real operator's would; anything the script cannot do, and any
// box without a queued answer, is a failure reported to the failure handler (tests: ADD_FAILURE)
// and kept in Failures(). Each step hands its input to the installed front end
// (FrontEnd::Input*): the headless one acts on the model, the Qt and Win32 ones go through their
// widgets.
//
// Controls are found by id in the innermost modal dialog and then in its child forms, in the
// order they were created; Within(template id) narrows the following steps to one dialog.
// Script calls belong to the thread that runs the dialog (the test); records may be read from
// any thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/framework_api.h"
#include "framework/front_end_spi.h"

namespace orv::ui {

struct MessageBoxRecord {
  MessageBoxRequest request;
  int answer = 0;
};

struct FileDialogRecord {
  FileDialogRequest request;
  bool chosen = false;
  bool overwrite_asked = false;  // a save over an existing file, confirmed by the operator
  std::wstring path;
};

class ORV_FRAMEWORK_API HeadlessOperator : public FrontEnd {
 public:
  HeadlessOperator();
  ~HeadlessOperator() override;

  // Steps, performed in order when the loop is idle.
  HeadlessOperator& Within(int dialog_template_id);  // 0: back to the innermost modal dialog
  HeadlessOperator& Type(int control_id, const std::wstring& text);  // focus, then the text
  HeadlessOperator& Click(int control_id);              // focus, then a click (check boxes toggle)
  HeadlessOperator& Select(int control_id, int index);  // drop-down list selection
  HeadlessOperator& Focus(int control_id);
  HeadlessOperator& MoveFocusAway();             // to the next control of the tab order
  // To the window with the focus; shift: with Shift held (Shift+Tab); ctrl: with Ctrl held
  // (Ctrl+Tab), posted to the window as the front ends post it.
  HeadlessOperator& PressKey(UINT virtual_key, bool shift = false, bool ctrl = false);
  HeadlessOperator& EditCell(int grid_id, int row, int column, const std::wstring& text,
                             bool press_enter = true);
  HeadlessOperator& CloseBox();                        // the title bar's close button
  HeadlessOperator& Do(std::function<void()> action);  // runs on the dialog's thread
  // Waits (the loop keeps running messages and timers) until ready() is true; a failure after
  // real_timeout_ms of real time.
  HeadlessOperator& WaitUntil(std::function<bool()> ready, std::string what,
                              int64_t real_timeout_ms = 5000);

  // Answers, consumed in order by the boxes and file dialogs.
  HeadlessOperator& AnswerMessageBox(int answer, std::wstring expected_text_part = L"");
  HeadlessOperator& ChooseFile(std::wstring path);
  HeadlessOperator& CancelFileDialog();

  // Records.
  std::vector<MessageBoxRecord> MessageBoxes() const;
  std::vector<FileDialogRecord> FileDialogs() const;
  std::vector<std::string> Failures() const;
  void ClearRecords();
  bool ScriptDone() const;
  size_t PendingAnswers() const;

  // Reports a failure of the script (a front end that carries out the script reports its own).
  void Fail(const std::string& text);
  // Called with the text of every failure (default: written to standard error).
  void SetFailureHandler(std::function<void(const std::string&)> handler);
  // A modal loop whose script has ended and that stays open this long (real ms) fails and ends
  // with -1, so that a test never hangs. Default 10000.
  void SetStallTimeout(int64_t real_ms) { stall_ms_ = real_ms; }

  // FrontEnd.
  bool IdleStep(ThreadQueue& queue) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  bool ShowFileDialog(const FileDialogRequest& request, std::wstring* path) override;

 private:
  struct Step {
    std::string what;
    std::function<bool()> run;  // true: done; false: try again later
    int64_t deadline_real_ms = 0;
  };
  struct Answer {
    enum Kind { kMessageBox, kFile, kCancelFile } kind;
    int button = 0;
    std::wstring text;
  };

  HeadlessOperator& Add(std::string what, std::function<bool()> run, int64_t timeout = 0);
  WindowState* FindControl(int control_id, int scope) const;
  WindowState* UsableControl(int control_id, int scope, const std::string& what);

  mutable std::mutex mu_;
  std::deque<Step> steps_;
  std::deque<Answer> answers_;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<FileDialogRecord> files_;
  std::vector<std::string> failures_;
  std::function<void(const std::string&)> on_failure_;
  std::thread::id script_thread_;
  int scope_ = 0;
  int64_t stall_ms_ = 10000;
  int64_t idle_since_real_ms_ = -1;
};

}  // namespace orv::ui
