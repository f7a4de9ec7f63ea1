/*
 * Collects window changes from other threads under one mutex and hands them to the front end's
 * callbacks in batches. Builds and removals go through Queue and changes through a map, but they
 * share the drain_queued_ flag, so only the call that raises it tells its caller to arrange a
 * Drain.
 */
#include "framework/change_batch.h"

namespace orv::ui {

bool ChangeBatch::Queue(std::vector<std::shared_ptr<WindowState>>* list, WindowState* w) {
  std::lock_guard<std::mutex> lock(mu_);
  // The shared_ptr keeps the window alive until Drain has handed it on.
  list->push_back(w->shared_from_this());
  if (drain_queued_) return false;
  drain_queued_ = true;
  return true;
}

bool ChangeBatch::Build(WindowState* dialog) {
  return Queue(&builds_, dialog);
}

bool ChangeBatch::Destroy(WindowState* w) {
  return Queue(&destroys_, w);
}

bool ChangeBatch::Changed(WindowState* w) {
  if (w->front_end_dirty.exchange(true)) return false;  // queued: one redraw covers both
  std::lock_guard<std::mutex> lock(mu_);
  changed_.emplace(w, w->weak_from_this());
  if (drain_queued_) return false;
  drain_queued_ = true;
  return true;
}

void ChangeBatch::Drain(const std::function<void(WindowState*)>& build,
                        const std::function<void(WindowState*)>& change,
                        const std::function<void(WindowState*)>& destroy) {
  std::vector<std::shared_ptr<WindowState>> builds, destroys;
  std::map<WindowState*, std::weak_ptr<WindowState>> changed;
  {
    // Swapping the collections out lets the callbacks run unlocked, so they may queue further
    // changes for the next Drain.
    std::lock_guard<std::mutex> lock(mu_);
    builds.swap(builds_);
    destroys.swap(destroys_);
    changed.swap(changed_);
    drain_queued_ = false;
  }
  for (auto& s : builds) build(s.get());
  for (auto& [raw, weak] : changed) {
    std::shared_ptr<WindowState> s = weak.lock();
    if (!s) continue;
    // Cleared before change runs, so a change made during the drawing queues the window again.
    s->front_end_dirty.store(false);
    change(s.get());
  }
  for (auto& s : destroys) destroy(s.get());
}

}  // namespace orv::ui
