// Window model helpers.
#include "framework/window_state.h"

#include "framework/front_end_spi.h"

namespace orv::ui {

void Image::Resize(int w, int h, uint32_t fill) {
  width = w < 0 ? 0 : w;
  height = h < 0 ? 0 : h;
  // The cast comes before the multiplication, so a large product is not computed in int. A
  // negative size was already cut to 0, which leaves no pixels.
  pixels.assign(static_cast<size_t>(width) * height, fill);
}

WindowState* WindowState::TopLevel() {
  WindowState* w = this;
  while (w->parent) w = w->parent;
  return w;
}

WindowState* WindowState::OwningDialog() {
  // The search starts at this window, so a dialog returns itself; null means no dialog above.
  WindowState* w = this;
  while (w && w->kind != WindowKind::kDialog) w = w->parent;
  return w;
}

WindowState* WindowState::Child(int control_id) const {
  for (const auto& c : children) {
    if (c->id == control_id) return c.get();
  }
  return nullptr;
}

void NotifyChanged(WindowState* state) {
  if (!state) return;
  // Raised first, so a front end comparing versions sees the change.
  state->version.fetch_add(1);
  CurrentFrontEnd().WindowChanged(state);
}

bool IsLiveWindow(HWND hwnd) {
  if (!hwnd) return false;
  std::lock_guard<std::mutex> lock(hwnd->mu);
  return !hwnd->destroyed;
}

}  // namespace orv::ui
