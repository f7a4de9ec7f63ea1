// Window changes collected from any thread for a front end that draws on one GUI thread (Qt's,
// Win32's): dialogs to build, windows changed, windows destroyed. The first change since the
// last Drain asks the caller to arrange one Drain on the GUI thread; a window changed twice before
// that is drawn once. Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/framework_api.h"
#include "framework/window_state.h"

namespace orv::ui {

class ORV_FRAMEWORK_API ChangeBatch {
 public:
  // Any thread. True when the caller must arrange a Drain on the GUI thread.
  bool Build(WindowState* dialog);
  bool Destroy(WindowState* w);
  bool Changed(WindowState* w);  // false too when w is queued already

  // GUI thread: everything collected so far, handed on in the order builds, changes (of the
  // windows still alive, marked drawn), removals.
  void Drain(const std::function<void(WindowState*)>& build,
             const std::function<void(WindowState*)>& change,
             const std::function<void(WindowState*)>& destroy);

 private:
  bool Queue(std::vector<std::shared_ptr<WindowState>>* list, WindowState* w);

  std::mutex mu_;
  std::vector<std::shared_ptr<WindowState>> builds_, destroys_;
  std::map<WindowState*, std::weak_ptr<WindowState>> changed_;
  bool drain_queued_ = false;
};

}  // namespace orv::ui
