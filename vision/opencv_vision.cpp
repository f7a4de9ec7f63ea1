/*
 * Calibrates a camera against a board and measures cross marks with it, keeping the results in
 * memory and in files of one folder. The public calls that use this state take the one mutex, and
 * the helpers named Locked expect it to be held already. CalibCCD comes first: it yields the
 * mapping from pixels to board millimetres that CalibGalv, CalibNpoints and PixelToCommand need.
 * CalibNpoints adds a correcting transform on top, which a new board calibration discards.
 * Failures are kept as an English text and as a keyed message for the operator, read afterwards
 * through LastError and GetLastFailure.
 */
#include "vision/opencv_vision.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <opencv2/imgproc.hpp>

#include "framework/window_state.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"
#include "vision/picture_codec.h"
#include "vision/picture_input.h"
#include "vision/saved_shape.h"

namespace orv::vision {

namespace {

// What a board calibration must reach to count as sound.
constexpr double kMaxRmsPx = 0.5;
constexpr double kMinCoverage = 0.25;  // share of the picture inside the corners
constexpr double kMaxTurnRad = 0.035;  // board turned against the camera: laid down askew
constexpr double kMaxPlaneRmsMm = 0.02;
constexpr double kMaxTiltRad = 0.03;  // board not flat on the surface (or the camera askew)
// The same for a lens fitted from the board's one view, which cannot tell a tilt from its own
// intrinsics: the plane's slant, the change of the board's distance per mm across it, which
// needs no intrinsics. 30 mrad at 250 mm; a flat board under a camera a few mrad askew shows a
// tenth of it, a board lifted at one edge by 50 mrad twice as much.
constexpr double kMaxSlantPerMm = 1.2e-4;
// The settings the dialogs can make; a saved figure outside them is damage.
constexpr double kMinSpacingMm = 0.1, kMaxSpacingMm = 1000;
constexpr double kMinCrossMm = 0.1, kMaxCrossMm = 50;
constexpr int kMaxBoardCorners = 100;
// The nine-point marks must fit the transform this well.
constexpr double kMaxNpointResidualMm = 0.05;

// Makes an opaque 32-bit picture with the grey value in all three colours: grey 0x80 becomes
// 0xff808080. The picture is allocated here and passes to the caller, who must delete it.
orv::ui::Image* ToImage(const cv::Mat& gray) {
  auto* img = new orv::ui::Image;
  img->width = gray.cols;
  img->height = gray.rows;
  img->pixels.resize(static_cast<size_t>(gray.cols) * gray.rows);
  for (int y = 0; y < gray.rows; ++y) {
    const uint8_t* row = gray.ptr<uint8_t>(y);
    uint32_t* out = img->pixels.data() + static_cast<size_t>(y) * gray.cols;
    for (int x = 0; x < gray.cols; ++x) {
      const uint32_t g = row[x];
      out[x] = 0xff000000u | (g << 16) | (g << 8) | g;
    }
  }
  return img;
}

// Lists the grid row by row from the top left, with y falling from row to row. GridPoints(3, -10,
// 10, 10, 10) starts (-10, 10), (0, 10), (10, 10), (-10, 0). Measured centres come back in this
// same order, so index k means the same mark in both lists.
std::vector<cv::Point2d> GridPoints(int per_side, double left, double top, double step_x,
                                    double step_y) {
  std::vector<cv::Point2d> out;
  for (int r = 0; r < per_side; ++r)
    for (int c = 0; c < per_side; ++c) out.emplace_back(left + c * step_x, top - r * step_y);
  return out;
}

// The operator's words for a camera without a picture.
VisionFailure NoPictureFailure(const FrameSource& source) {
  return {L"IDS_VISION_NO_PICTURE", {orv::FromUtf8(source.Describe())}};
}

std::wstring Figure(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return orv::FromUtf8(buf);
}

// The marks a measurement refused, for the operator: how many of how many, the first few by
// number, and the fault most of them share (the key that words it), which says what to do.
VisionFailure MarksRefused(const CrossResult& r, size_t total) {
  // Without refused marks there is no fault to count and front() would be invalid. The empty
  // failure makes GetLastFailure fall back on the English text.
  if (r.refused.empty()) return {};
  std::map<MarkFault, size_t> count;
  for (const RefusedMark& m : r.refused) ++count[m.fault];
  MarkFault most = r.refused.front().fault;
  for (const auto& [fault, n] : count) {
    // Only a strictly greater count replaces the choice, so on a tie the first refused mark's
    // fault stays if it is among the most frequent: one faint mark followed by one doubled mark
    // gives kFaint.
    if (n > count[most]) most = fault;
  }
  std::wstring list;
  for (size_t i = 0; i < r.refused.size(); ++i) {
    // Eight refused marks are listed in full; a ninth turns the rest into dots. The numbers shown
    // count from 1, the indexes from 0.
    if (i == 8) {
      list += L", ...";
      break;
    }
    list += (i > 0 ? L", " : L"") + std::to_wstring(r.refused[i].index + 1);
  }
  // Missing arms, smeared arms and arms that do not meet share the last hint.
  const wchar_t* hint = most == MarkFault::kDoubled      ? L"IDS_VISION_HINT_FRESH_SHEET"
                        : most == MarkFault::kOffPicture ? L"IDS_VISION_HINT_OFF_PICTURE"
                        : most == MarkFault::kFaint      ? L"IDS_VISION_HINT_FAINT"
                        : most == MarkFault::kNotFound   ? L"IDS_VISION_HINT_NOT_FOUND"
                        : most == MarkFault::kCrossed    ? L"IDS_VISION_HINT_CLEAN"
                                                         : L"IDS_VISION_HINT_SHARP";
  return {L"IDS_VISION_MARKS_REFUSED",
          {std::to_wstring(r.refused.size()), std::to_wstring(total), list,
           orv::FromUtf8(MarkFaultKey(most)), hint}};
}

}  // namespace

OpenCvVision::OpenCvVision(std::unique_ptr<FrameSource> source, std::wstring folder)
    : source_(std::move(source)), folder_(std::move(folder)) {
  std::lock_guard<std::mutex> lock(mu_);
  LoadLocked();
}

OpenCvVision::~OpenCvVision() = default;

std::wstring OpenCvVision::PathOf(const std::wstring& name) const {
  return orv::JoinPath(folder_, name);
}

// The folder is created first, since on a first run it may not exist. A failed write leaves its
// reason in error_ only; failure_ is not touched, so GetLastFailure words it as a general error
// when no keyed failure is set.
bool OpenCvVision::WriteLocked(const std::wstring& name, const std::string& bytes,
                               const orv::WrittenKind& kind) {
  orv::Fs().CreateFolderPath(folder_);
  return orv::WriteOwnFile(PathOf(name), bytes, kind, &error_);
}

// Reads the three files independently: a fault in one is noted and the next is still read. The
// calibration, the lens and the nine-point transform are dropped first, so nothing of an earlier
// load outlives a file that is gone or refused. The caller holds mu_.
void OpenCvVision::LoadLocked() {
  std::string bytes;
  cal_.reset();
  lens_.reset();
  cal_damaged_ = false;
  load_faults_.clear();
  std::string why;
  Fault unread;
  if (ReadSaved(L"camera.yml", &bytes, &unread)) {
    BoardCalibration cal;
    // A lens of several views is kept for the board stage, with its plane or still without
    // one (camera calibrate stores it so); one view's lens comes only with its plane.
    if (ParseCalibration(bytes, &cal, &why) && (cal.has_plane || cal.MultiViewLens())) {
      // One file can fill both: cal_ serves measuring, lens_ serves the next board stage. A
      // multi-view lens without a plane sets only lens_, so CompareLibrate then answers -1 (not
      // calibrated) and not -2 (damaged).
      if (cal.has_plane) cal_ = cal;
      if (cal.MultiViewLens()) lens_ = cal;
    } else {
      cal_damaged_ = true;
      load_faults_.push_back("camera.yml: " + (why.empty() ? std::string("no plane mapping") : why));
    }
  } else if (unread) {
    // ReadSaved failed with a reason, so the file is there but cannot be read. A file that does
    // not exist gives no reason and counts as not calibrated.
    cal_damaged_ = true;
    load_faults_.push_back("camera.yml: " + EnglishText(unread));
  }
  why.clear();
  unread = Fault();
  if (ReadSaved(L"vision.yml", &bytes, &unread)) {
    // The shape is checked before OpenCV parses the text; a problem found here skips the parse.
    why = SavedShapeProblem(bytes, {"calib_space", "cross_size", "board_cols", "board_rows"});
    try {
      if (why.empty()) {
        cv::FileStorage fs(bytes, cv::FileStorage::READ | cv::FileStorage::MEMORY);
        // The range tests below are written as negated conditions so that a NaN, which fails every
        // comparison, is refused too. The board's counts must be stored as integers, from 3 to
        // 100.
        double space = 0, cross = 0;
        fs["calib_space"] >> space;
        fs["cross_size"] >> cross;
        const cv::FileNode cols = fs["board_cols"], rows = fs["board_rows"];
        // The figures the dialogs can set; a cross of 100 m would make the search run for ever.
        if (!(space >= kMinSpacingMm && space <= kMaxSpacingMm) ||
            !(cross >= kMinCrossMm && cross <= kMaxCrossMm) || !cols.isInt() || !rows.isInt() ||
            int(cols) < 3 || int(rows) < 3 || int(cols) > kMaxBoardCorners ||
            int(rows) > kMaxBoardCorners) {
          why = "a figure out of range";
        } else {
          // The four figures are taken over together, and only once all have passed, so a file
          // with one bad figure changes none of them.
          space_ = static_cast<float>(space);
          cross_size_ = static_cast<float>(cross);
          board_cols_ = cols;
          board_rows_ = rows;
        }
      }
    } catch (const std::exception&) {
      why = "not a settings file";
    }
  }
  if (unread) why = EnglishText(unread);
  if (!why.empty()) load_faults_.push_back("vision.yml: damaged (" + why + "); the defaults hold");
  why.clear();
  unread = Fault();
  npoints_.reset();
  if (ReadSaved(L"npoints.yml", &bytes, &unread)) {
    why = SavedShapeProblem(bytes, {"affine"});
    try {
      cv::Mat a;
      if (why.empty()) {
        cv::FileStorage fs(bytes, cv::FileStorage::READ | cv::FileStorage::MEMORY);
        fs["affine"] >> a;
      }
      // The shape must be tested before the conversion to the fixed 2 x 3 matrix below, which
      // accepts no other size.
      if (why.empty() && (a.rows != 2 || a.cols != 3)) why = "no 2 x 3 transform";
      if (why.empty()) {
        a.convertTo(a, CV_64F);
        const cv::Matx23d m(a);
        // A transform the nine-point step makes: near a unit scale (the camera's mapping is
        // already in mm), a shift within the field.
        const double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
        // The determinant is the factor by which areas grow: 1 for a pure shift or turn, 2.25 for
        // a scale of 1.5 on both axes, which is refused. A mirrored transform has a negative
        // determinant and is refused as well. The loop then bounds the single coefficients, and a
        // NaN among them fails its comparison.
        bool sound = std::isfinite(det) && det > 0.5 && det < 2;
        for (int i = 0; i < 2 && sound; ++i)
          sound = std::fabs(m(i, 0)) <= 2 && std::fabs(m(i, 1)) <= 2 && std::fabs(m(i, 2)) <= 1e3;
        if (sound) {
          npoints_ = m;
        } else {
          why = "a figure out of range";
        }
      }
    } catch (const std::exception&) {
      why = "not a transform file";
    }
  }
  if (unread) why = EnglishText(unread);
  if (!why.empty()) {
    load_faults_.push_back("npoints.yml: damaged (" + why +
                           "); the nine-point transform is not used: make it again");
  }
  // Every damaged file is named: one file's fault never hides another's.
  error_.clear();
  for (const std::string& fault : load_faults_) error_ += (error_.empty() ? "" : "; ") + fault;
}

// Has three outcomes: true with the bytes; false with *why untouched when nothing was saved, which
// is no fault; false after a failed read of something that exists. LoadLocked tells the last two
// apart by *why, so it must pass an empty one each time.
bool OpenCvVision::ReadSaved(const std::wstring& name, std::string* bytes, Fault* why) {
  const std::wstring path = PathOf(name);
  if (orv::Fs().Inspect(path).type == orv::PathType::kNone) return false;  // none saved yet
  return orv::Fs().ReadRegularFile(path, kMaxSavedFileBytes, bytes, why);
}

bool OpenCvVision::GetEnableCCD() {
  return true;
}

float OpenCvVision::GetCCDCrossSize() {
  std::lock_guard<std::mutex> lock(mu_);
  return cross_size_;
}

// Takes effect for the next board search, but reaches vision.yml only through SaveParam. The
// values are not checked here.
void OpenCvVision::SetBoard(int cols, int rows) {
  std::lock_guard<std::mutex> lock(mu_);
  board_cols_ = cols;
  board_rows_ = rows;
}

float OpenCvVision::GetCalibSpace() {
  std::lock_guard<std::mutex> lock(mu_);
  return space_;
}

void OpenCvVision::SetCalibSpace(float space) {
  std::lock_guard<std::mutex> lock(mu_);
  space_ = space;
}

// Between leaving one mode and entering the next the service is in kSwitching, and GetWorkerBmp
// hands out no pictures.
bool OpenCvVision::UnInitJPG() {
  std::lock_guard<std::mutex> lock(mu_);
  mode_ = Mode::kSwitching;
  return true;
}

bool OpenCvVision::InitBMP(void (*callback)()) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    mode_ = Mode::kBmp;
  }
  // Called after the inner block has released mu_: the mutex is not recursive, so a callback that
  // calls this object again would otherwise lock up.
  if (callback != nullptr) callback();
  return true;
}

bool OpenCvVision::UnInitBMP() {
  std::lock_guard<std::mutex> lock(mu_);
  mode_ = Mode::kSwitching;
  return true;
}

bool OpenCvVision::InitJPG(void (*callback)()) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    mode_ = Mode::kJpeg;
  }
  if (callback != nullptr) callback();
  return true;
}

// bDelete is true only together with a picture, which the caller then owns. The lock is held
// during the grab, so the source serves one call at a time, and a slow source delays the other
// calls that need the lock.
VisionBitmap* OpenCvVision::GetWorkerBmp(bool& bDelete) {
  bDelete = false;
  std::lock_guard<std::mutex> lock(mu_);
  if (mode_ == Mode::kSwitching) return nullptr;
  cv::Mat gray;
  if (!source_->GrabPreview(&gray, kPreviewWidth) || gray.empty()) return nullptr;
  bDelete = true;
  return ToImage(gray);
}

// Returns 0 when calibrated and ready, -1 when there is no calibration, -2 when the saved one is
// damaged or the camera gives no picture of the calibrated size, and -3 when the calibration board
// is still in view.
int OpenCvVision::CompareLibrate() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!cal_) return cal_damaged_ ? -2 : -1;
  cv::Mat gray;
  if (!source_->Grab(&gray) || gray.empty()) {
    Fail(NoPicture(), NoPictureFailure(*source_));
    return -2;
  }
  // The calibration maps pixel positions of one picture size; at another resolution the same pixel
  // would mean another place.
  if (gray.size() != cal_->image_size) {
    Fail("the camera's pictures are not the size it was calibrated at", {L"IDS_VISION_PICTURE_SIZE", {}});
    return -2;
  }
  if (BoardVisible(gray, BoardGrid{board_cols_, board_rows_, space_})) return -3;
  return 0;
}

// Returns 1 when no transform is left, also when there was none, and 0 when the file cannot be
// deleted. The file goes first, so after a failure the transform in memory still matches the one
// on disk.
int OpenCvVision::ClearCalibNpoints() {
  std::lock_guard<std::mutex> lock(mu_);
  const std::wstring path = PathOf(L"npoints.yml");
  if (orv::Fs().FileExists(path) && !orv::Fs().DeleteFile(path)) {
    error_ = "cannot delete " + orv::ToUtf8(path);
    return 0;
  }
  npoints_.reset();
  return 1;
}

// Saves the current picture as board_<n>.png and also keeps it in memory for the next CalibCCD,
// which then works on the very picture that was saved. It is kept only after the write succeeded.
bool OpenCvVision::SaveCailCCDBmp(int nIndex) {
  std::lock_guard<std::mutex> lock(mu_);
  cv::Mat gray;
  if (nIndex < 0) return false;
  if (!source_->Grab(&gray) || gray.empty()) {
    Fail(NoPicture(), NoPictureFailure(*source_));
    return false;
  }
  std::vector<uint8_t> png;
  if (!EncodePicture(".png", gray, {}, &png, &error_)) return false;
  wchar_t name[40];
  std::swprintf(name, 40, L"board_%d.png", nIndex);
  if (!WriteLocked(name, std::string(png.begin(), png.end()), orv::kPictureFile)) return false;
  stored_board_ = gray;
  stored_size_ = gray.size();
  return true;
}

// Returns a picture for the caller to delete, or null for a negative index or an unreadable file.
// It updates the size GetBmpWH reports but not stored_board_, so looking at a saved picture does
// not choose it for calibration.
VisionBitmap* OpenCvVision::GetCailCCDBmp(int nIndex) {
  std::lock_guard<std::mutex> lock(mu_);
  wchar_t name[40];
  std::swprintf(name, 40, L"board_%d.png", nIndex);
  // Read as any picture is: its size from its header within the caps, before decoding.
  cv::Mat gray;
  Fault why;
  if (nIndex < 0 || ReadPictureFile(orv::EncodePath(PathOf(name)), &gray, &why) != PictureRead::kOk)
    return nullptr;
  stored_size_ = gray.size();
  return ToImage(gray);
}

// Gives the size of the board picture last saved or loaded through the two calls above, not that
// of the live picture.
void OpenCvVision::GetBmpWH(float& fWidth, float& fHeight) {
  std::lock_guard<std::mutex> lock(mu_);
  fWidth = static_cast<float>(stored_size_.width);
  fHeight = static_cast<float>(stored_size_.height);
}

void OpenCvVision::SaveParam() {
  std::lock_guard<std::mutex> lock(mu_);
  cv::FileStorage fs(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
  fs << "calib_space" << space_ << "cross_size" << cross_size_ << "board_cols" << board_cols_
     << "board_rows" << board_rows_;
  WriteLocked(L"vision.yml", fs.releaseAndGetString(), orv::kCameraFile);  // error_ says why
}

// Finds the board in one picture, fits the calibration, passes it through the limits below and
// only then saves it. Returns 1 on success and 0 otherwise. The calibration in use is replaced at
// the very end, so a refused board leaves the earlier one working.
int OpenCvVision::CalibCCD() {
  std::lock_guard<std::mutex> lock(mu_);
  failure_ = {};
  cv::Mat gray = stored_board_;
  // The kept picture serves one attempt only. Releasing the member does not free the pixels, as
  // gray shares them; the next call without a new SaveCailCCDBmp grabs a fresh picture.
  stored_board_.release();
  if (gray.empty() && (!source_->Grab(&gray) || gray.empty())) {
    Fail(NoPicture(), NoPictureFailure(*source_));
    return 0;
  }
  // SetCalibSpace stores any value, so it is tested here. The negated comparison also catches NaN,
  // and isfinite catches infinity.
  if (!(space_ > 0) || !std::isfinite(space_)) {
    Fail("the board's spacing is not a positive number", {L"IDS_VISION_BOARD_SPACING", {}});
    return 0;
  }
  const BoardGrid grid{board_cols_, board_rows_, space_};
  std::vector<cv::Point2f> corners;
  if (!FindBoard(gray, grid, &corners)) {
    Fail("no whole calibration board in the picture", {L"IDS_VISION_NO_BOARD", {}});
    return 0;
  }
  // The lens of a multi-view calibration is kept and only the board's pose and plane are fitted;
  // without one, the lens comes from this one view.
  BoardCalibration cal;
  std::string why;
  char buf[320];
  if (lens_) {
    // A lens is fitted in pixels of its own picture size, so it cannot be used on pictures of
    // another one.
    if (lens_->image_size != gray.size()) {
      std::snprintf(buf, sizeof buf,
                    "the camera's pictures are %d x %d pixels, its lens in camera.yml was "
                    "calibrated on %d x %d: calibrate the lens again at this resolution "
                    "(orvcali camera calibrate), or remove camera.yml to fit one from the board",
                    gray.cols, gray.rows, lens_->image_size.width, lens_->image_size.height);
      Fail(buf, {L"IDS_VISION_LENS_SIZE",
                 {std::to_wstring(gray.cols), std::to_wstring(gray.rows),
                  std::to_wstring(lens_->image_size.width),
                  std::to_wstring(lens_->image_size.height)}});
      return 0;
    }
    if (!FitPlane(corners, grid, *lens_, &cal, &why)) {
      Fail(why, {L"IDS_VISION_LENS_POOR", {orv::FromUtf8(why)}});
      return 0;
    }
  } else if (!CalibrateBoard({corners}, grid, gray.size(), &cal, &why)) {
    Fail(why);
    return 0;
  }
  // The pixel error is judged only for a lens fitted just now; with a kept lens the fit of the
  // plane in millimetres decides alone.
  if ((!lens_ && cal.rms_px > kMaxRmsPx) || cal.plane_rms_mm > kMaxPlaneRmsMm) {
    std::snprintf(buf, sizeof buf, "the board fits poorly: %.3f px, %.4f mm", cal.rms_px,
                  cal.plane_rms_mm);
    Fail(buf, {L"IDS_VISION_BOARD_POOR",
               {Figure("%.3f", cal.rms_px), Figure("%.4f", cal.plane_rms_mm)}});
    return 0;
  }
  if (cal.coverage < kMinCoverage) {
    std::snprintf(buf, sizeof buf, "the board covers only %.0f %% of the picture",
                  100 * cal.coverage);
    Fail(buf, {L"IDS_VISION_BOARD_SMALL", {Figure("%.0f", 100 * cal.coverage)}});
    return 0;
  }
  // The limit of 0.035 rad is about 2 degrees, in either direction.
  if (std::fabs(cal.turn_rad) > kMaxTurnRad) {
    std::snprintf(buf, sizeof buf, "the board lies turned by %.1f degrees",
                  cal.turn_rad * 180 / M_PI);
    Fail(buf, {L"IDS_VISION_BOARD_TURNED", {Figure("%.1f", cal.turn_rad * 180 / M_PI)}});
    return 0;
  }
  // The angle is used only with a kept lens, whose intrinsics do not come from this view. Its
  // limit of 0.03 rad is about 1.7 degrees.
  if (lens_ && cal.tilt_rad > kMaxTiltRad) {
    std::snprintf(buf, sizeof buf, "the board does not lie flat: tilted by %.1f degrees",
                  cal.tilt_rad * 180 / M_PI);
    Fail(buf, {L"IDS_VISION_BOARD_NOT_FLAT", {}});
    return 0;
  }
  if (!lens_ && cal.Slant() > kMaxSlantPerMm) {
    // The slant is a share per mm: times 100 mm and times 100 for percent, the limit of 1.2e-4
    // reads as 1.20 % per 100 mm.
    std::snprintf(buf, sizeof buf,
                  "the board does not lie flat: its distance from the camera changes by %.2f %% "
                  "per 100 mm across it (at most %.2f %%)",
                  100 * 100 * cal.Slant(), 100 * 100 * kMaxSlantPerMm);
    Fail(buf, {L"IDS_VISION_BOARD_NOT_FLAT", {}});
    return 0;
  }
  // Never a file the service would refuse when it reads it back.
  const std::string unsound = SavedCalibrationProblem(cal);
  if (!unsound.empty()) {
    Fail("the board gives no sound calibration (" + unsound +
             "): calibrate the lens on several views (orvcali camera calibrate --calibration)",
         {L"IDS_VISION_UNSOUND", {orv::FromUtf8(unsound)}});
    return 0;
  }
  // Written before cal_ changes, so a failed write leaves memory and the success state alone.
  // lens_ is not set from this result: a lens fitted from one view is fitted anew with the next
  // board.
  if (!WriteLocked(L"camera.yml", SerializeCalibration(cal), orv::kCameraFile)) return 0;
  cal_ = cal;
  cal_damaged_ = false;
  // A transform measured in the frame of an earlier board no longer holds.
  if (npoints_) {
    orv::Fs().DeleteFile(PathOf(L"npoints.yml"));
    npoints_.reset();
  }
  Fail("");
  return 1;
}

// Opens the source again and goes back to what the files hold. A picture kept for CalibCCD is
// dropped, and figures set but not saved give way to those of a sound vision.yml. A source that
// still fails shows itself at the next grab.
void OpenCvVision::ReInitVision() {
  std::lock_guard<std::mutex> lock(mu_);
  source_->Reopen();
  stored_board_.release();
  LoadLocked();
}

// The common part of CalibGalv and CalibNpoints, called with mu_ held: grabs a new picture and
// measures a cross near each nominal point. *centres and *spread are written only when every mark
// was measured; spread may be null.
bool OpenCvVision::MeasureLocked(const std::vector<cv::Point2d>& nominal,
                                 const std::vector<cv::Point2d>& glyph,
                                 std::vector<cv::Point2d>* centres, double* spread) {
  if (!cal_) {
    Fail("the camera is not calibrated", {L"IDS_VISION_NOT_CALIBRATED", {}});
    return false;
  }
  cv::Mat gray;
  if (!source_->Grab(&gray) || gray.empty()) {
    Fail(NoPicture(), NoPictureFailure(*source_));
    return false;
  }
  if (gray.size() != cal_->image_size) {
    Fail("the camera's pictures are not the size it was calibrated at", {L"IDS_VISION_PICTURE_SIZE", {}});
    return false;
  }
  CrossSearch search;
  search.cross_size = cross_size_;
  // The glyph is passed as one line of the figure, so that its strokes beside a mark are not taken
  // for a second cross.
  search.not_marks = {glyph};
  const CrossResult r = MeasureCrosses(gray, *cal_, nominal, search);
  if (!r.ok) {
    Fail(r.error, MarksRefused(r, nominal.size()));
    return false;
  }
  *centres = r.centres;
  if (spread != nullptr) *spread = r.spread;
  Fail("");
  return true;
}

int OpenCvVision::GetLensViews() {
  std::lock_guard<std::mutex> lock(mu_);
  return cal_ ? cal_->views : 0;
}

// A negative spread_ means no measurement to report and gives 0. Otherwise the value is raised to
// at least kMinMeasureNoise. Only CalibGalv updates spread_; the nine-point step leaves it alone.
float OpenCvVision::GetMeasureNoise() {
  std::lock_guard<std::mutex> lock(mu_);
  if (spread_ < 0) return 0.0f;
  return std::max(static_cast<float>(spread_), kMinMeasureNoise);
}

// Measures a square grid of marks centred on the origin and returns their centres in vPoints, row
// by row from the top left. Returns 1 on success; on failure it returns 0 and vPoints keeps what
// it held.
int OpenCvVision::CalibGalv(int nPoints, std::vector<tagPOINTF>& vPoints, int nHalfX, int nHalfY) {
  std::lock_guard<std::mutex> lock(mu_);
  failure_ = {};
  // Rounding and squaring back finds the square numbers: 25 gives side 5 and passes, 26 also gives
  // 5 but 25 is not 26. At least 2 per side are needed, since the spacing divides by side - 1.
  const int side = static_cast<int>(std::lround(std::sqrt(std::max(0, nPoints))));
  if (side < 2 || side * side != nPoints || nHalfX <= 0 || nHalfY <= 0) {
    Fail("not a square grid of marks");
    return 0;
  }
  CrossSearch search;
  search.cross_size = cross_size_;
  // The shorter half extent counts, as its marks lie closest. Half extents of 50 with 5 per side
  // put them 100 / 4 = 25 mm apart; with 15 per side it is 100 / 14 = 7.14 mm, below the 8.3 mm
  // that 4 mm crosses need.
  const double apart = 2.0 * std::min(nHalfX, nHalfY) / (side - 1), least = MinMarkSpacing(search);
  if (apart < least) {
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "%d x %d marks over %d mm lie %.2f mm apart, too close for crosses of %.1f mm "
                  "with their rings (at least %.2f mm apart)",
                  side, side, 2 * std::min(nHalfX, nHalfY), apart, cross_size_, least);
    Fail(buf);
    return 0;
  }
  const std::vector<cv::Point2d> nominal =
      GridPoints(side, -nHalfX, nHalfY, 2.0 * nHalfX / (side - 1), 2.0 * nHalfY / (side - 1));
  std::vector<cv::Point2d> centres;
  double spread = 0;
  // The correction points' figure carries its glyph with arms of 2 M.
  const std::vector<cv::Point2d> glyph = OrientationGlyph(2.0 * nHalfX, 2.0 * cross_size_);
  if (!MeasureLocked(nominal, glyph, &centres, &spread)) return 0;
  spread_ = spread;
  // Cleared only now that all marks are measured, so the caller never sees a partly filled list.
  vPoints.clear();
  for (const cv::Point2d& c : centres) {
    vPoints.push_back({static_cast<float>(c.x), static_cast<float>(c.y)});
  }
  return 1;
}

// Fits the transform from measured to commanded positions over a 3 x 3 grid, whose first mark lies
// at (a, b), with steps c to the right and d downwards. The marks are measured through the board
// calibration alone, without the transform in use, so repeating the step replaces that transform
// and does not add to it.
int OpenCvVision::CalibNpoints(int a, int b, int c, int d, int e) {
  (void)e;
  std::lock_guard<std::mutex> lock(mu_);
  failure_ = {};
  if (c <= 0 || d <= 0) {
    Fail("not a nine-point pattern");
    return 0;
  }
  const std::vector<cv::Point2d> nominal = GridPoints(3, a, b, c, d);
  std::vector<cv::Point2d> centres;
  // The nine-point figure's glyph has arms of M; its area is twice the marks' step.
  const std::vector<cv::Point2d> glyph = OrientationGlyph(2.0 * c, cross_size_);
  if (!MeasureLocked(nominal, glyph, &centres)) return 0;
  // Least squares: command = A (measured, 1).
  cv::Mat m(18, 6, CV_64F, 0.0), rhs(18, 1, CV_64F);
  // Each mark gives two equations: row 2k for x uses columns 0 to 2, row 2k + 1 for y uses columns
  // 3 to 5. Mark 4 fills rows 8 and 9. Nine marks give 18 equations for 6 unknowns, so the
  // residuals below can reveal a misplaced mark.
  for (int k = 0; k < 9; ++k) {
    const double row[3] = {centres[k].x, centres[k].y, 1.0};
    for (int i = 0; i < 3; ++i) {
      m.at<double>(2 * k, i) = row[i];
      m.at<double>(2 * k + 1, 3 + i) = row[i];
    }
    rhs.at<double>(2 * k) = nominal[k].x;
    rhs.at<double>(2 * k + 1) = nominal[k].y;
  }
  cv::Mat sol;
  if (!cv::solve(m, rhs, sol, cv::DECOMP_SVD)) {
    Fail("the nine marks give no transform");
    return 0;
  }
  const cv::Matx23d affine(sol.at<double>(0), sol.at<double>(1), sol.at<double>(2),
                           sol.at<double>(3), sol.at<double>(4), sol.at<double>(5));
  // Each mark is tested on its own, since an average could hide a single bad one. The distance
  // counts, not the axes: an error of (0.03, 0.05) mm is 0.058 mm and is refused.
  for (int k = 0; k < 9; ++k) {
    const cv::Vec2d got = affine * cv::Vec3d(centres[k].x, centres[k].y, 1.0);
    if (std::hypot(got[0] - nominal[k].x, got[1] - nominal[k].y) > kMaxNpointResidualMm) {
      Fail("the nine marks do not lie on the pattern", {L"IDS_VISION_NPOINTS_OFF", {}});
      return 0;
    }
  }
  cv::FileStorage fs(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
  fs << "affine" << cv::Mat(affine);
  // Saved first, then used: if the write fails, the earlier transform stays in force both here and
  // on disk.
  if (!WriteLocked(L"npoints.yml", fs.releaseAndGetString(), orv::kCameraFile)) return 0;
  npoints_ = affine;
  Fail("");
  return 1;
}

// Maps a pixel to board millimetres and, when there is a nine-point transform, on to the commanded
// position. Returns false without a calibration or for an unusable result, and then leaves *x and
// *y untouched.
bool OpenCvVision::PixelToCommand(double px, double py, double* x, double* y) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!cal_) return false;
  const cv::Point2d s = cal_->PixelToSurface({px, py});
  double cx = s.x, cy = s.y;
  if (npoints_) {
    const cv::Vec2d c = *npoints_ * cv::Vec3d(s.x, s.y, 1.0);
    cx = c[0];
    cy = c[1];
  }
  // Never an answer off any field: a pixel far outside the picture, or a mapping gone wrong.
  if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > 1e4 || std::fabs(cy) > 1e4)
    return false;
  *x = cx;
  *y = cy;
  return true;
}

// With a calibration the answer comes without touching the camera; otherwise a picture is grabbed
// to learn its size. An empty size means the camera gave none.
cv::Size OpenCvVision::FrameSize() {
  std::lock_guard<std::mutex> lock(mu_);
  if (cal_) return cal_->image_size;
  cv::Mat gray;
  if (!source_->Grab(&gray)) return {};
  return gray.size();
}

// Must be called right after the failed grab, while mu_ is still held, because the source tells
// only its latest reason. A file shot.avi that cannot be opened reads "the camera gives no picture
// (shot.avi cannot be opened)".
std::string OpenCvVision::NoPicture() const {
  const std::string why = source_->WhyNoPicture();
  return "the camera gives no picture (" + source_->Describe() + (why.empty() ? "" : " " + why) +
         ")";
}

bool OpenCvVision::CalibrationDamaged() {
  std::lock_guard<std::mutex> lock(mu_);
  return cal_damaged_;
}

// Sets both forms of the last error together, so that they never describe different failures. An
// empty text clears both, which is how a successful step ends.
void OpenCvVision::Fail(const std::string& english, VisionFailure failure) {
  error_ = english;
  failure_ = english.empty() ? VisionFailure{} : std::move(failure);
}

// When only the English text is set, as after a failed write or a damaged file at loading, it is
// wrapped in a general message so that the operator still sees the reason.
VisionFailure OpenCvVision::GetLastFailure() {
  std::lock_guard<std::mutex> lock(mu_);
  if (failure_.key.empty() && !error_.empty()) return {L"IDS_VISION_OTHER", {orv::FromUtf8(error_)}};
  return failure_;
}

std::string OpenCvVision::LastError() {
  std::lock_guard<std::mutex> lock(mu_);
  return error_;
}

std::vector<std::string> OpenCvVision::LoadFaults() {
  std::lock_guard<std::mutex> lock(mu_);
  return load_faults_;
}

// Returned by value, so the caller's copy stays valid after the lock is released and does not
// follow a later calibration.
std::optional<BoardCalibration> OpenCvVision::Calibration() {
  std::lock_guard<std::mutex> lock(mu_);
  return cal_;
}

// May hold a lens while Calibration() is empty: a multi-view lens whose plane has not been fitted
// yet.
std::optional<BoardCalibration> OpenCvVision::Lens() {
  std::lock_guard<std::mutex> lock(mu_);
  return lens_;
}

bool OpenCvVision::HasNpoints() {
  std::lock_guard<std::mutex> lock(mu_);
  return npoints_.has_value();
}

}  // namespace orv::vision
