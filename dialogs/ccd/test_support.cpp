/*
 * Replaces the vision service and the process clock for the wizard's tests. CcdBench installs both
 * for the whole process and takes them out in its destructor, so a wizard has to be created after
 * the bench and destroyed before it. Calls made by the wizard and its switching threads run
 * through Record into one list under mu_, from which the tests read names, times and arguments.
 */
#include "dialogs/ccd/test_support.h"

#include "framework/window_state.h"
#include "resources/resource_ids.h"

namespace orvcali_testing {

void FakeVision::Record(const std::string& name, std::vector<int> args) {
  // The callback runs before the lock is taken, so it may call Calls or Release without a
  // deadlock. The call it is told about is not in the list yet.
  if (on_call) on_call(name);
  std::lock_guard<std::mutex> lock(mu_);
  calls_.push_back({name, orv::ProcessClock().NowMs(), std::move(args)});
}

void FakeVision::Release() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = false;
  }
  cv_.notify_all();
}

std::vector<FakeVision::Call> FakeVision::Calls() const {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_;
}

std::vector<std::string> FakeVision::Names() const {
  std::vector<std::string> names;
  for (const Call& c : Calls()) names.push_back(c.name);
  return names;
}

// The pointer leads into calls_ and is good only until the next recorded call, which may move the
// list's storage.
const FakeVision::Call* FakeVision::Find(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const Call& c : calls_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

bool FakeVision::UnInitJPG() {
  // Recorded before the wait, so a test can see that the switch has begun while it is still held.
  // A held switch needs Release, since the wizard's destructor joins the thread that waits here.
  Record("UnInitJPG");
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return !hold_; });
  return true;
}
bool FakeVision::InitBMP(void (*)()) {
  Record("InitBMP");
  return true;
}
bool FakeVision::UnInitBMP() {
  Record("UnInitBMP");
  return true;
}
bool FakeVision::InitJPG(void (*)()) {
  Record("InitJPG");
  return true;
}
VisionBitmap* FakeVision::GetWorkerBmp(bool& bDelete) {
  ++frames_asked;
  // Without a frame bDelete keeps the caller's value; otherwise true passes the new image to the
  // caller.
  if (no_frame) return nullptr;
  auto* frame = new orv::ui::Image;
  frame->Resize(64, 48, 0xff3060a0u);
  bDelete = true;
  return frame;
}
int FakeVision::CompareLibrate() {
  Record("CompareLibrate");
  return compare;
}
int FakeVision::ClearCalibNpoints() {
  Record("ClearCalibNpoints");
  return clear_npoints;
}
bool FakeVision::SaveCailCCDBmp(int nIndex) {
  Record("SaveCailCCDBmp", {nIndex});
  return true;
}
VisionBitmap* FakeVision::GetCailCCDBmp(int nIndex) {
  Record("GetCailCCDBmp", {nIndex});
  // A new image on each call, which the caller must delete; DrawCalibPicture does so through a
  // unique_ptr.
  auto* picture = new orv::ui::Image;
  picture->Resize(80, 60, 0xffffffffu);
  return picture;
}
void FakeVision::SaveParam() {
  Record("SaveParam");
}
void FakeVision::SetCalibSpace(float space) {
  Record("SetCalibSpace");
  last_space = space;
  RADUvevez::SetCalibSpace(space);
}
int FakeVision::CalibCCD() {
  Record("CalibCCD");
  return calib_ccd;
}
void FakeVision::ReInitVision() {
  Record("ReInitVision");
}
int FakeVision::CalibGalv(int nPoints, std::vector<tagPOINTF>& vPoints, int nHalfX, int nHalfY) {
  Record("CalibGalv", {nPoints, nHalfX, nHalfY});
  // Without a script the answer is 0 and vPoints stays untouched.
  return calib_galv ? calib_galv(nPoints, vPoints, nHalfX, nHalfY) : 0;
}
int FakeVision::CalibNpoints(int a, int b, int c, int d, int e) {
  Record("CalibNpoints", {a, b, c, d, e});
  return npoints;
}

CcdBench::CcdBench(bool gated) : op(bench.op), gated_(gated) {
  // SetProcessClock hands back the clock it replaces, which is kept so that the destructor can
  // restore it.
  previous_clock_ = orv::SetProcessClock(gated ? static_cast<orv::Clock*>(&gate) : &clock);
  RADUvevez::SetInstance(&vision);
}

CcdBench::~CcdBench() {
  RADUvevez::SetInstance(nullptr);
  orv::SetProcessClock(previous_clock_);
}

std::unique_ptr<CDlgCCDCal> CcdBench::NewWizard() {
  auto wizard = std::make_unique<CDlgCCDCal>(nullptr);
  wizard->m_LmcPar = (*bench.mgr.m_pLmcPars)[0];
  wizard->m_LmcPar.CalPar.ValSize = 80.0;
  return wizard;
}

void CcdBench::WaitOpened(CDlgCCDCal& wizard) {
  op.WaitUntil(
      [this, &wizard] {
        // On the gated clock the switch's sleeps end only when time is moved here. One 8 s
        // settling takes 16 advances of 500 ms.
        if (gated_) gate.Advance(500);
        return wizard.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE;
      },
      "the opening switch frees the buttons", 20000);
}

void CcdBench::Destroy(std::unique_ptr<CDlgCCDCal>& wizard) {
  // The gate opens first: the destructor waits for the closing switch, whose sleeps would not end
  // on a gated clock that nobody moves.
  gate.Open();
  wizard.reset();
}

unsigned BannerOf(CDlgCCDCal& wizard) {
  auto* banner = static_cast<CStatic*>(wizard.GetDlgItem(IDC_STEP_BANNER));
  return ImageResourceId(banner->GetBitmap());
}

}  // namespace orvcali_testing
