#include "apps/host/core/bench_state.h"

#include "apps/host/core/host_camera.h"
#include "apps/host/core/host_texts.h"
#include "hostapi/base_frame.h"
#include "platform/debug_sink.h"
#include "simhost/work_surface.h"

BenchState::BenchState(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera)
    : frame_(frame), surface_(surface), camera_(camera) {
  Apply();
}

void BenchState::SetDoorClosed(bool closed) {
  door_closed_ = closed;
  Apply();
}

void BenchState::SetReady(bool ready) {
  ready_ = ready;
  if (ready) {
    reason_.clear();
  } else if (reason_.empty()) {
    reason_ = orv::host_app::Say(orv::host_app::kWarmingUp);
  }
  Apply();
}

void BenchState::SetReason(const std::wstring& reason) {
  if (ready_ || reason == reason_) return;
  reason_ = reason;
  Apply();
}

// Each change of the bench is said on the debugger output, for what drives the host from
// outside (apps/host/real_window_test.sh): the bench's keys reach the host's window thread, a
// click in a dialog its own thread, so the order of the two is only known from there.
void BenchState::NewSheet() {
  surface_->Clear();
  DebugTrace("bench: new sheet\n");
}

void BenchState::PlaceBoard() {
  if (camera_ != nullptr) camera_->PlaceBoard();
  DebugTrace("bench: board placed\n");
}

void BenchState::RemoveBoard() {
  if (camera_ != nullptr) camera_->RemoveBoard();
  DebugTrace("bench: board removed\n");
}

std::wstring BenchState::BoardText() const {
  return orv::host_app::Say(camera_ != nullptr && camera_->BoardPlaced()
                                ? orv::host_app::kBoardPlaced
                                : orv::host_app::kNoBoard);
}

void BenchState::Apply() { frame_->SetInterlock(door_closed_, ready_, reason_.c_str()); }
