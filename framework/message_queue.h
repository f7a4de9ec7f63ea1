// The message queue of one thread: posted messages, messages sent from other threads, timers and
// the modal loops that run them. Each thread that creates windows gets its own queue; a window
// belongs to the queue of the thread that created it and its messages run only there.
// Post, Send and the timer calls are thread-safe; Run and PumpOne belong to the queue's thread.
// Time is the process clock (platform/clock.h), so timers on a virtual clock cost no real time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/framework_api.h"
#include "framework/win_types.h"

namespace orv::ui {

struct WindowState;

class ORV_FRAMEWORK_API ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  ThreadQueue();
  ~ThreadQueue();

  // The calling thread's queue, created on first use.
  static std::shared_ptr<ThreadQueue> Current();

  bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }
  std::thread::id Owner() const { return owner_; }

  // Any thread. A message for a window that is gone by the time it is due is dropped.
  void Post(WindowState* target, UINT message, WPARAM wparam, LPARAM lparam);
  // Any thread. On the queue's thread the window procedure runs at once; from another thread the
  // message waits in the queue and the caller blocks (handling messages sent to its own thread
  // meanwhile) until the queue's thread handled it. 0 when the window is gone or the queue's
  // thread has ended.
  LRESULT Send(WindowState* target, UINT message, WPARAM wparam, LPARAM lparam);

  // Any thread. A timer fires WM_TIMER on the window's thread every period_ms, never more than
  // once per due time; setting an existing id restarts it with the new period.
  void SetTimer(WindowState* target, UINT_PTR id, int64_t period_ms);
  bool KillTimer(WindowState* target, UINT_PTR id);
  void KillTimers(WindowState* target);  // all of a window's timers (on destruction)
  bool HasTimer(WindowState* target, UINT_PTR id) const;

  // Marks a window for painting: WM_PAINT is generated once the queue has nothing else to do.
  void InvalidateWindow(WindowState* target);

  // Queue's thread: runs messages until done() is true. Nested calls form nested modal loops.
  // While nothing is due, the front end's idle step runs (the scripted operator) and then the
  // thread waits through the front end.
  void Run(const std::function<bool()>& done);
  // Queue's thread: handles one message if one is ready; false when there was none.
  bool PumpOne();

  // The window with the keyboard focus on this thread (nullptr for none).
  WindowState* Focus() const;
  void SetFocusState(WindowState* w);

  // For front ends: wakes the queue's thread from its wait; the front end's wait functions use
  // these to sleep until something arrives or the next timer is due.
  void Wake();
  bool HasWork();            // any message or due timer or pending paint
  int64_t NextTimerDueMs();  // INT64_MAX for none
  // Waits on the process clock until HasWork() or deadline_ms (process clock) passes.
  void WaitForWork(int64_t deadline_ms);

  // The modal loop depth on this thread (nested DoModal calls).
  int ModalDepth() const { return modal_depth_; }
  void EnterModal(WindowState* dialog);
  void LeaveModal(WindowState* dialog);
  WindowState* ActiveModal() const;                // innermost modal dialog, nullptr for none
  std::vector<WindowState*> ModalDialogs() const;  // outermost first

  // Drops every message and timer of a destroyed window and releases senders waiting on it.
  void ForgetWindow(WindowState* target);

 private:
  struct Sent;
  struct Item {
    std::shared_ptr<WindowState> target;
    MSG msg;
    std::shared_ptr<Sent> sent;  // set for messages sent from another thread
  };
  struct Timer {
    std::shared_ptr<WindowState> target;
    UINT_PTR id;
    int64_t period_ms;
    int64_t due_ms;
  };

  bool TakeLocked(Item* out);
  void Dispatch(Item& item);
  void CloseQueue();

  const std::thread::id owner_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Item> sent_;  // from other threads, handled first
  std::deque<Item> posted_;
  std::vector<Timer> timers_;
  std::vector<std::shared_ptr<WindowState>> paints_;
  bool closed_ = false;
  WindowState* focus_ = nullptr;
  int modal_depth_ = 0;
  std::vector<WindowState*> modal_stack_;
};

// Runs one message through the window's facade: PreTranslateMessage along the parent chain for
// key messages, then the window procedure. Queue's thread only.
ORV_FRAMEWORK_API void DispatchToWindow(const MSG& msg);

}  // namespace orv::ui
