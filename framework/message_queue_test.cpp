/*
 * Exercises one thread's message queue from other threads through a small modal dialog: timers set
 * and killed by workers, sends that block until handled, sends to windows that are gone or whose
 * thread has ended, and control state changed by a worker. Where a test scripts the operator, it
 * queues the steps on op_ first and then calls DoModal, whose modal loop runs them on the dialog's
 * thread. The dialog's handlers record threads, ticks and times for the tests to compare.
 */
#include "framework/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/dialog.h"
#include "framework/test_support.h"

namespace orv::ui {
namespace {

const char* kWorkerDialog =
    "DIALOG 9400 \"worker\" 200 100\n"
    "STYLE modal caption sysmenu\n"
    "CONTROL combo 18029 \"\" 10 10 60 60 items=\"3X3|5x5|9x9\"\n"
    "CONTROL button 18008 \"mark\" 10 30 40 14 disabled\n"
    "CONTROL button 2 \"关闭\" 150 80 40 14\n";

constexpr UINT WM_TEST_SEND = WM_USER + 251;

class WorkerDlg : public CDialogEx {
 public:
  WorkerDlg() : CDialogEx(9400) {}
  // Not atomic: the scripted step writes it before it starts the worker, and OnSend reads it on
  // the dialog's own thread.
  std::thread::id dialog_thread;
  std::thread::id timer_thread;
  std::atomic<int> ticks{0};
  std::atomic<bool> handled{false};
  int64_t first_tick_ms = -1;

  void OnTimer(UINT_PTR id) {
    timer_thread = std::this_thread::get_id();
    if (id == 2) {
      KillTimer(2);
      EndDialog(IDOK);
    }
    // The post-increment makes only the first tick store its time; later ticks just count.
    if (id == 1 && ticks++ == 0) first_tick_ms = ProcessClock().NowMs();
  }
  LRESULT OnSend(WPARAM wp, LPARAM) {
    EXPECT_EQ(std::this_thread::get_id(), dialog_thread);
    handled = true;
    // The doubled wparam shows that the handler's own result travels back to the sender: 21 sent
    // gives 42.
    return static_cast<LRESULT>(wp * 2);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WorkerDlg, CDialogEx)
ON_WM_TIMER()
ON_MESSAGE(WM_TEST_SEND, &WorkerDlg::OnSend)
END_MESSAGE_MAP()

class MessageQueueTest : public FrameworkTest {
 protected:
  MessageQueueTest() { AddDialog(9400, kWorkerDialog); }
};

TEST_P(MessageQueueTest, TimerSetFromAWorkerFiresOnTheDialogsThread) {
  WorkerDlg dlg;
  std::thread worker;
  op_.Select(18029, 1).Do([&] {
    dlg.dialog_thread = std::this_thread::get_id();
    worker = std::thread([&] {
      // A marking worker: enables a button, reads the selection, then sets the follow-up timer.
      dlg.GetDlgItem(18008)->EnableWindow(TRUE);
      EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(18029))->GetCurSel(), 1);
      dlg.SetTimer(2, 10);
    });
  });
  op_.Do([&] { worker.join(); });  // the worker waits for nothing of the dialog's thread
  int64_t start = ProcessClock().NowMs();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The scripted step has normally joined already; this covers a run where DoModal returned first,
  // since destroying a joinable std::thread ends the process.
  if (worker.joinable()) worker.join();
  EXPECT_EQ(dlg.timer_thread, dlg.dialog_thread);
  EXPECT_GE(ProcessClock().NowMs() - start, 10);
}

TEST_P(MessageQueueTest, PeriodicTimerRunsOnTheVirtualClockAndStopsWhenKilled) {
  WorkerDlg dlg;
  int64_t start = 0;
  op_.Do([&] {
       start = ProcessClock().NowMs();
       dlg.SetTimer(1, 150);
     })
      .WaitUntil([&] { return dlg.ticks >= 3; }, "three ticks")
      .Do([&] {
        // start was read before SetTimer, so a first tick under 150 ms could only mean that the
        // timer fired early.
        EXPECT_GE(dlg.first_tick_ms - start, 150);
        std::thread killer([&] { dlg.KillTimer(1); });
        // The join blocks the dialog's thread, so KillTimer has to finish without any message
        // being handled there.
        killer.join();
        EXPECT_FALSE(dlg.State()->queue->HasTimer(dlg.m_hWnd, 1));
      })
      .Click(IDCANCEL);
  dlg.DoModal();
  EXPECT_GE(dlg.ticks, 3);
}

TEST_P(MessageQueueTest, SendFromAnotherThreadWaitsUntilTheDialogHandledIt) {
  WorkerDlg dlg;
  std::thread worker;
  LRESULT result = 0;
  bool handled_when_returned = false;
  op_.Do([&] {
    dlg.dialog_thread = std::this_thread::get_id();
    worker = std::thread([&] {
      result = ::SendMessage(dlg.m_hWnd, WM_TEST_SEND, 21, 0);
      // Copied before the post below closes the dialog, so it shows what was true at the moment
      // SendMessage returned.
      handled_when_returned = dlg.handled;
      dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // result and handled_when_returned are plain variables; the join is what makes reading them here
  // well defined.
  worker.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(handled_when_returned);
}

TEST_P(MessageQueueTest, ATipDialogOnItsOwnThreadIsClosedByASendFromAnother) {
  struct Tip : public WorkerDlg {
    std::atomic<HWND> shown{nullptr};
    BOOL OnInitDialog() override {
      WorkerDlg::OnInitDialog();
      shown.store(m_hWnd);
      return TRUE;
    }
  } tip;
  std::thread tip_thread([&] { EXPECT_EQ(tip.DoModal(), IDCANCEL); });
  while (!tip.shown.load()) std::this_thread::yield();
  std::thread closer(
      [&] { ::SendMessage(tip.shown.load(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  closer.join();
  tip_thread.join();
  EXPECT_FALSE(::IsWindow(tip.shown.load()));
  EXPECT_EQ(::SendMessage(tip.shown.load(), WM_TEST_SEND, 1, 0), 0);  // destroyed: no hang
}

TEST_P(MessageQueueTest, SendToAWindowWhoseThreadEndedReturnsAtOnce) {
  WorkerDlg dlg;
  std::thread maker([&] { dlg.Create(9400); });
  maker.join();
  // The window outlives the thread that made it, so the 0 below comes from the ended queue and not
  // from a missing window.
  ASSERT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(dlg.SendMessage(WM_TEST_SEND, 1, 0), 0);
  EXPECT_FALSE(dlg.handled);
}

TEST_P(MessageQueueTest, StateChangedByAWorkerIsSeenAtOnce) {
  WorkerDlg dlg;
  op_.Do([&] {
       std::thread worker([&] {
         dlg.GetDlgItem(18008)->EnableWindow(TRUE);
         dlg.GetDlgItem(18029)->ShowWindow(SW_HIDE);
         dlg.SetDlgItemText(18008, L"标刻");
       });
       worker.join();
       // Checked in the same step, before the modal loop handles another message, so the worker's
       // changes must already be in the shared state.
       EXPECT_TRUE(dlg.GetDlgItem(18008)->IsWindowEnabled());
       EXPECT_FALSE(dlg.GetDlgItem(18029)->IsWindowVisible());
       CString t;
       dlg.GetDlgItemText(18008, t);
       EXPECT_EQ(t, L"标刻");
     })
      .Click(IDCANCEL);
  dlg.DoModal();
}

ORV_ON_EVERY_FRONT_END(MessageQueueTest);

}  // namespace
}  // namespace orv::ui
