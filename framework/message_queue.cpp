// Per-thread message queues, timers and modal loops.
#include "framework/message_queue.h"

#include <algorithm>
#include <climits>

#include "framework/front_end_spi.h"
#include "framework/window_state.h"
#include "framework/wnd.h"
#include "platform/clock.h"
#include "platform/thread_exit.h"

namespace orv::ui {

// Gives each thread a queue of sent and posted messages, paint requests and timers, and the loop
// that runs its modal dialogs. Any thread may add work under mu_ and then wake the owner; the
// owner takes one item at a time with PumpOne and dispatches it after releasing the lock, so
// handlers can post, send or open another loop. A send from another thread shares a Sent record
// with the receiver, which fills in the result under the sender's mutex and wakes the sender.
// ForgetWindow withdraws what is queued for a window, or closes the queue when its thread ends.
struct ThreadQueue::Sent {
  std::shared_ptr<ThreadQueue> sender;
  bool done = false;  // guarded by sender->mu_
  LRESULT result = 0;
};

namespace {

// The thread's queue, closed when the thread ends (platform/thread_exit.h), so that senders
// waiting on it are released and later posts are dropped. A plain pointer: no thread_local
// destructor, which the MinGW runtime may run on storage it has already freed.
thread_local std::shared_ptr<ThreadQueue>* t_queue = nullptr;

// Closing comes before the delete because other threads may hold their own references to the
// queue. They then find it closed, while this only drops the thread's reference.
void CloseThreadQueue(void* holder) {
  auto* queue = static_cast<std::shared_ptr<ThreadQueue>*>(holder);
  (*queue)->ForgetWindow(nullptr);
  delete queue;
}

int64_t Now() {
  return ProcessClock().NowMs();
}

}  // namespace

ThreadQueue::ThreadQueue() : owner_(std::this_thread::get_id()) {}

ThreadQueue::~ThreadQueue() = default;

// Creates the queue on a thread's first call and registers its cleanup once. Returning a shared
// pointer lets another thread keep the queue valid after its owner has ended.
std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (t_queue == nullptr) {
    t_queue = new std::shared_ptr<ThreadQueue>(std::make_shared<ThreadQueue>());
    AtThreadExit(&CloseThreadQueue, t_queue);
  }
  return *t_queue;
}

// Taking and releasing mu_ closes a gap: a waiter that has just found nothing to do holds the
// mutex until it sleeps, so the notification cannot fall between its check and its sleep.
void ThreadQueue::Wake() {
  { std::lock_guard<std::mutex> lock(mu_); }
  cv_.notify_all();
  CurrentFrontEnd().Woken(*this);
}

void ThreadQueue::Post(WindowState* target, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!target) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return;
    Item item;
    // The queued item shares ownership of the window state, so the pointer in the message stays
    // valid until dispatch even if the window is destroyed meanwhile.
    item.target = target->shared_from_this();
    item.msg.hwnd = target;
    item.msg.message = message;
    item.msg.wParam = wparam;
    item.msg.lParam = lparam;
    item.msg.time = static_cast<DWORD>(Now());
    posted_.push_back(std::move(item));
  }
  cv_.notify_all();
  CurrentFrontEnd().Woken(*this);
}

LRESULT ThreadQueue::Send(WindowState* target, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!target || !IsLiveWindow(target)) return 0;
  // On the owner thread the window procedure is called directly. Queueing would block the thread
  // on a reply that only it could give.
  if (IsOwnerThread()) {
    CWnd* wnd = target->wnd;
    return wnd ? wnd->WindowProc(message, wparam, lparam) : 0;
  }
  std::shared_ptr<ThreadQueue> me = Current();
  auto sent = std::make_shared<Sent>();
  sent->sender = me;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return 0;
    Item item;
    item.target = target->shared_from_this();
    item.msg.hwnd = target;
    item.msg.message = message;
    item.msg.wParam = wparam;
    item.msg.lParam = lparam;
    item.sent = sent;
    sent_.push_back(std::move(item));
  }
  cv_.notify_all();
  CurrentFrontEnd().Woken(*this);
  // Wait for the reply, handling what other threads send to this one meanwhile.
  while (true) {
    Item incoming;
    {
      std::unique_lock<std::mutex> lock(me->mu_);
      // There is no time limit. The wait ends when the receiver replies, when ForgetWindow drops
      // the message, or when a message is sent to this thread; serving that one is what keeps two
      // threads sending to each other from blocking for good.
      ProcessClock().WaitFor(me->cv_, lock, -1, [&] { return sent->done || !me->sent_.empty(); });
      if (sent->done) return sent->result;
      incoming = std::move(me->sent_.front());
      me->sent_.pop_front();
    }
    me->Dispatch(incoming);
  }
}

void ThreadQueue::SetTimer(WindowState* target, UINT_PTR id, int64_t period_ms) {
  if (!target) return;
  // A period of 0 would leave the timer due again the moment it was taken, and the loop would
  // never become idle.
  if (period_ms < 1) period_ms = 1;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return;
    int64_t due = Now() + period_ms;
    for (Timer& t : timers_) {
      if (t.target.get() == target && t.id == id) {
        t.period_ms = period_ms;
        t.due_ms = due;
        // -1 marks that an existing timer with this window and id was restarted, so none is added
        // below. Setting a timer twice therefore leaves one, with the new period counted from now.
        due = -1;
        break;
      }
    }
    if (due >= 0) timers_.push_back(Timer{target->shared_from_this(), id, period_ms, due});
  }
  cv_.notify_all();
  CurrentFrontEnd().Woken(*this);
}

bool ThreadQueue::KillTimer(WindowState* target, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.target.get() == target && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

void ThreadQueue::KillTimers(WindowState* target) {
  std::lock_guard<std::mutex> lock(mu_);
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.target.get() == target; }),
                timers_.end());
}

bool ThreadQueue::HasTimer(WindowState* target, UINT_PTR id) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const Timer& t : timers_) {
    if (t.target.get() == target && t.id == id) return true;
  }
  return false;
}

void ThreadQueue::InvalidateWindow(WindowState* target) {
  if (!target) return;
  // The flag merges requests: while one paint is queued, further calls return here, so ten
  // invalidations in a row give one WM_PAINT.
  if (target->paint_pending.exchange(1) == 1) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return;
    paints_.push_back(target->shared_from_this());
  }
  cv_.notify_all();
  CurrentFrontEnd().Woken(*this);
}

// The caller holds mu_. Sent messages come first, then posted ones, then paints, then timers, so a
// timer fires only when nothing else is waiting.
bool ThreadQueue::TakeLocked(Item* out) {
  if (!sent_.empty()) {
    *out = std::move(sent_.front());
    sent_.pop_front();
    return true;
  }
  if (!posted_.empty()) {
    *out = std::move(posted_.front());
    posted_.pop_front();
    return true;
  }
  if (!paints_.empty()) {
    Item item;
    item.target = std::move(paints_.front());
    paints_.erase(paints_.begin());
    // Cleared before WM_PAINT is delivered, so an invalidation made while painting queues a new
    // paint instead of being lost.
    item.target->paint_pending.store(0);
    item.msg.hwnd = item.target.get();
    item.msg.message = WM_PAINT;
    *out = std::move(item);
    return true;
  }
  if (!timers_.empty()) {
    int64_t now = Now();
    Timer* best = nullptr;
    for (Timer& t : timers_) {
      if (t.due_ms <= now && (!best || t.due_ms < best->due_ms)) best = &t;
    }
    if (best) {
      // The next due time counts from now, not from the missed one, so ticks do not pile up: a 100
      // ms timer due at 1000 but taken at 1350 fires once and is next due at 1450.
      best->due_ms = now + best->period_ms;
      Item item;
      item.target = best->target;
      item.msg.hwnd = best->target.get();
      item.msg.message = WM_TIMER;
      item.msg.wParam = best->id;
      item.msg.time = static_cast<DWORD>(now);
      *out = std::move(item);
      return true;
    }
  }
  return false;
}

// Sent messages go straight to the window procedure, while the rest pass through the
// PreTranslateMessage chain first. A dead target handles nothing, yet a waiting sender is still
// released, with result 0.
void ThreadQueue::Dispatch(Item& item) {
  LRESULT result = 0;
  if (IsLiveWindow(item.target.get())) {
    if (item.sent) {
      CWnd* wnd = item.target->wnd;
      if (wnd) result = wnd->WindowProc(item.msg.message, item.msg.wParam, item.msg.lParam);
    } else {
      DispatchToWindow(item.msg);
    }
  }
  if (item.sent) {
    std::shared_ptr<ThreadQueue> sender = item.sent->sender;
    {
      // The sender tests done under its own mutex, so result and done are written under that one
      // and not under this queue's.
      std::lock_guard<std::mutex> lock(sender->mu_);
      item.sent->result = result;
      item.sent->done = true;
    }
    sender->cv_.notify_all();
  }
}

bool ThreadQueue::PumpOne() {
  Item item;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!TakeLocked(&item)) return false;
  }
  Dispatch(item);
  return true;
}

bool ThreadQueue::HasWork() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!sent_.empty() || !posted_.empty() || !paints_.empty()) return true;
  int64_t now = Now();
  for (const Timer& t : timers_) {
    if (t.due_ms <= now) return true;
  }
  return false;
}

// INT64_MAX stands for no timer at all, and WaitForWork reads it as a wait without limit.
int64_t ThreadQueue::NextTimerDueMs() {
  std::lock_guard<std::mutex> lock(mu_);
  int64_t next = INT64_MAX;
  for (const Timer& t : timers_) next = std::min(next, t.due_ms);
  return next;
}

void ThreadQueue::WaitForWork(int64_t deadline_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  auto ready = [&] {
    if (!sent_.empty() || !posted_.empty() || !paints_.empty()) return true;
    int64_t now = Now();
    for (const Timer& t : timers_) {
      if (t.due_ms <= now) return true;
    }
    return false;
  };
  // A deadline already past gives 0, so the conditions are checked without sleeping.
  int64_t timeout = deadline_ms == INT64_MAX ? -1 : std::max<int64_t>(0, deadline_ms - Now());
  ProcessClock().WaitFor(cv_, lock, timeout, ready);
}

void ThreadQueue::Run(const std::function<bool()>& done) {
  // Without a timer due soon the thread wakes every kIdlePollMs, so that scripted waits and
  // the stall guard see their conditions; with one, it sleeps until the timer (on a virtual
  // clock that costs one short real grace instead of many polls).
  constexpr int64_t kIdlePollMs = 25;
  constexpr int64_t kSoonMs = 1000;
  // done() is asked again after each stage, because a handler or an operator step may have ended
  // the dialog; without that the thread could sleep although the loop is over.
  while (!done()) {
    if (PumpOne()) continue;
    if (done()) break;
    if (CurrentFrontEnd().IdleStep(*this)) continue;
    if (done()) break;
    int64_t now = Now();
    int64_t next = NextTimerDueMs();
    // At 5000, a timer due at 5600 gives a sleep until 5600, while one due at 9000, or none, gives
    // 5025.
    int64_t deadline = next - now <= kSoonMs ? next : now + kIdlePollMs;
    CurrentFrontEnd().WaitForWork(*this, deadline);
  }
}

WindowState* ThreadQueue::Focus() const {
  std::lock_guard<std::mutex> lock(mu_);
  return focus_;
}

void ThreadQueue::SetFocusState(WindowState* w) {
  std::lock_guard<std::mutex> lock(mu_);
  focus_ = w;
}

void ThreadQueue::EnterModal(WindowState* dialog) {
  std::lock_guard<std::mutex> lock(mu_);
  modal_stack_.push_back(dialog);
  modal_depth_ = static_cast<int>(modal_stack_.size());
}

// The dialog is removed wherever it stands in the stack, not only from the top, and one that is
// not there changes nothing. The depth is taken from the stack again, so the two stay in step.
void ThreadQueue::LeaveModal(WindowState* dialog) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = std::find(modal_stack_.begin(), modal_stack_.end(), dialog);
  if (it != modal_stack_.end()) modal_stack_.erase(it);
  modal_depth_ = static_cast<int>(modal_stack_.size());
}

WindowState* ThreadQueue::ActiveModal() const {
  std::lock_guard<std::mutex> lock(mu_);
  return modal_stack_.empty() ? nullptr : modal_stack_.back();
}

std::vector<WindowState*> ThreadQueue::ModalDialogs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return modal_stack_;
}

void ThreadQueue::ForgetWindow(WindowState* target) {
  // target nullptr: the thread ends; everything goes.
  std::vector<Item> released;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!target) closed_ = true;
    auto drop = [&](std::deque<Item>& q) {
      for (auto it = q.begin(); it != q.end();) {
        if (!target || it->target.get() == target) {
          // Dropped items are moved out, so window references are let go and senders answered
          // after mu_ is released. No two queue mutexes are then held at once.
          released.push_back(std::move(*it));
          it = q.erase(it);
        } else {
          ++it;
        }
      }
    };
    drop(sent_);
    drop(posted_);
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !target || t.target.get() == target; }),
        timers_.end());
    paints_.erase(std::remove_if(paints_.begin(), paints_.end(),
                                 [&](const std::shared_ptr<WindowState>& p) {
                                   return !target || p.get() == target;
                                 }),
                  paints_.end());
    if (!target || focus_ == target) focus_ = nullptr;
    if (!target) modal_stack_.clear();
  }
  for (Item& item : released) {
    if (!item.sent) continue;
    std::shared_ptr<ThreadQueue> sender = item.sent->sender;
    {
      std::lock_guard<std::mutex> lock(sender->mu_);
      // The result keeps its initial 0, which the blocked Send returns as if the window had not
      // handled the message.
      item.sent->done = true;
    }
    sender->cv_.notify_all();
  }
}

void DispatchToWindow(const MSG& msg) {
  CWnd* target = msg.hwnd ? msg.hwnd->wnd : nullptr;
  if (!target) return;
  MSG m = msg;
  // The window and then each of its parents may consume the message or alter the copy. What
  // remains goes to the original target, with any changes made on the way.
  for (WindowState* w = msg.hwnd; w; w = w->parent) {
    if (w->wnd && w->wnd->PreTranslateMessage(&m)) return;
    // A PreTranslateMessage handler can destroy the window; stopping here keeps target from being
    // used after that.
    if (!IsLiveWindow(msg.hwnd)) return;
  }
  target->WindowProc(m.message, m.wParam, m.lParam);
}

}  // namespace orv::ui
