// The vision service's base behaviour (a host without a camera) and the process's instance.
#include <atomic>

#include "hostapi/vision.h"

namespace {

// Adds nothing of its own, so a host without a camera answers with the base class's defaults
// below.
class NoCameraService : public RADUvevez {};

// Null means no service is installed, and GetInstance then hands out the fallback.
std::atomic<RADUvevez*> g_installed{nullptr};

}  // namespace

RADUvevez* RADUvevez::GetInstance() {
  // The acquire load pairs with the release store in SetInstance, so a thread that sees the
  // pointer also sees what was written to the service before it was installed.
  if (RADUvevez* service = g_installed.load(std::memory_order_acquire)) return service;
  static NoCameraService fallback;
  return &fallback;
}

// Only the pointer is stored: the replaced service is not deleted, and nullptr brings the fallback
// back.
void RADUvevez::SetInstance(RADUvevez* service) {
  g_installed.store(service, std::memory_order_release);
}

RADUvevez::RADUvevez() = default;
RADUvevez::~RADUvevez() = default;

bool RADUvevez::GetEnableCCD() {
  return false;
}
float RADUvevez::GetCCDCrossSize() {
  return 4.0f;
}
int RADUvevez::GetLensViews() {
  return 0;
}

float RADUvevez::GetMeasureNoise() {
  return 0.0f;
}
VisionFailure RADUvevez::GetLastFailure() {
  return {};
}
double RADUvevez::GetWaitScale() {
  return wait_scale_.load();
}
void RADUvevez::SetWaitScale(double scale) {
  // Zero, negative, infinite and NaN scales fail this test and leave the earlier scale in force.
  if (scale > 0.0 && scale < 1e300) wait_scale_.store(scale);
}
float RADUvevez::GetCalibSpace() {
  return calib_space_;
}
void RADUvevez::SetCalibSpace(float space) {
  calib_space_ = space;
}
bool RADUvevez::UnInitJPG() {
  return true;
}
bool RADUvevez::InitBMP(void (*)()) {
  return true;
}
bool RADUvevez::UnInitBMP() {
  return true;
}
bool RADUvevez::InitJPG(void (*)()) {
  return true;
}
VisionBitmap* RADUvevez::GetWorkerBmp(bool& bDelete) {
  // There is no bitmap to hand over, so the caller is told to delete nothing.
  bDelete = false;
  return nullptr;
}
int RADUvevez::CompareLibrate() {
  return -1;
}
int RADUvevez::ClearCalibNpoints() {
  return 0;
}
bool RADUvevez::SaveCailCCDBmp(int) {
  return false;
}
VisionBitmap* RADUvevez::GetCailCCDBmp(int) {
  return nullptr;
}
void RADUvevez::GetBmpWH(float& fWidth, float& fHeight) {
  fWidth = 0;
  fHeight = 0;
}
void RADUvevez::SaveParam() {}
int RADUvevez::CalibCCD() {
  return 0;
}
void RADUvevez::ReInitVision() {}
int RADUvevez::CalibGalv(int, std::vector<tagPOINTF>&, int, int) {
  return 0;
}
int RADUvevez::CalibNpoints(int, int, int, int, int) {
  return 0;
}
