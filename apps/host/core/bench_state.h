// BenchState: what the simulated bench window shows and sets, whichever toolkit draws it: the
// safety door, the laser's ready state and its reason (handed to the frame's interlock), a new
// sheet on the work surface and the simulated camera's calibration board. A ready laser has no
// reason; an unready one says it is warming up unless another reason is typed.
// GUI thread; the frame, surface and camera outlive it.
#pragma once

#include <string>

class CBaseFrame;
class HostCamera;
namespace orv::host {
class WorkSurface;
}

class BenchState {
 public:
  // camera: the simulated camera, or null (a real camera or none: no board to place).
  BenchState(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera);

  bool DoorClosed() const { return door_closed_; }
  bool Ready() const { return ready_; }
  // The reason the frame gives while the laser is not ready; empty while it is.
  const std::wstring& Reason() const { return reason_; }

  void SetDoorClosed(bool closed);
  void SetReady(bool ready);
  // A typed reason; taken only while the laser is not ready.
  void SetReason(const std::wstring& reason);
  void NewSheet();

  // Whether there is a board to place (the simulated camera).
  bool HasBoard() const { return camera_ != nullptr; }
  void PlaceBoard();
  void RemoveBoard();
  // "标定板在相机下 (board placed)" or "无标定板 (no board)".
  std::wstring BoardText() const;

 private:
  void Apply();

  CBaseFrame* frame_;
  orv::host::WorkSurface* surface_;
  HostCamera* camera_;
  bool door_closed_ = true;
  bool ready_ = true;
  std::wstring reason_;
};
