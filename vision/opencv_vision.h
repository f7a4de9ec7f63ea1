// OpenCvVision: the host's vision service on OpenCV, over a pluggable picture source (a real
// camera, a video file or pictures; the simulated camera of vision/sim/ in the simulated host). It calibrates the camera on the chessboard under the galvo (the board's frame
// becomes the field's), measures the cross marks of a marking run in field millimetres, keeps a
// camera-to-field N-point transform, and hands the live picture to the wizard.
//
// Stored in its folder (created when missing), each file written whole through a temporary file:
// camera.yml (the board calibration: the lens and the board's plane; or a lens alone, as camera
// calibrate stores it, which the board stage keeps and completes with the plane), vision.yml (spacing, cross size, board size), npoints.yml
// (the N-point transform) and board_<index>.png (the stored board pictures). A damaged file is
// refused, never half used.
//
// Owns its source. Every call may come from any thread; one mutex serialises them (the live
// picture waits for a measurement in progress).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "hostapi/vision.h"
#include "platform/write_rule.h"
#include "vision/camera_model.h"
#include "vision/cross_finder.h"
#include "vision/frame_source.h"

namespace orv::vision {

class ORVVISION_API OpenCvVision : public RADUvevez {
 public:
  static constexpr int kPreviewWidth = 640;

  OpenCvVision(std::unique_ptr<FrameSource> source, std::wstring folder);
  ~OpenCvVision() override;

  bool GetEnableCCD() override;
  float GetCCDCrossSize() override;
  float GetCalibSpace() override;
  void SetCalibSpace(float space) override;
  bool UnInitJPG() override;
  bool InitBMP(void (*callback)()) override;
  bool UnInitBMP() override;
  bool InitJPG(void (*callback)()) override;
  VisionBitmap* GetWorkerBmp(bool& bDelete) override;
  int CompareLibrate() override;
  int ClearCalibNpoints() override;
  bool SaveCailCCDBmp(int nIndex) override;
  VisionBitmap* GetCailCCDBmp(int nIndex) override;
  void GetBmpWH(float& fWidth, float& fHeight) override;
  void SaveParam() override;
  int CalibCCD() override;
  void ReInitVision() override;
  int CalibGalv(int nPoints, std::vector<tagPOINTF>& vPoints, int nHalfX, int nHalfY) override;
  // (left x, top y, step x, step y, size) of the nine-point pattern, in whole millimetres.
  int CalibNpoints(int a, int b, int c, int d, int e) override;
  // The spread the cross finder saw in the last CalibGalv, at least kMinMeasureNoise.
  float GetMeasureNoise() override;
  // The last failure of CalibCCD, CalibGalv or CalibNpoints in the language tables' keys; one
  // without a key of its own is IDS_VISION_OTHER with LastError's English words.
  VisionFailure GetLastFailure() override;
  int GetLensViews() override;

  // mm: the floor of GetMeasureNoise. The arms' spread sees the picture's noise only, not the
  // board calibration's error nor the marks' own scatter; below this no picture is trusted.
  // On the simulated camera the spread is 0.8 to 1.4 um on 9 x 9 (3 um on the 3 x 3 figure),
  // and the 9 x 9 round through 3 x 3 over head seeds 1..6 lands at 4.4 um RMS on average
  // with it, 4.5 um with a floor of 2 um, 4.5 um without the figure (GCV at the bound).
  static constexpr float kMinMeasureNoise = 0.001f;

  // The board's inner corners per row and rows of them (stored with SaveParam).
  void SetBoard(int cols, int rows);
  // For the host window: the field position to mark at so that the mark lands where the camera
  // pixel (of a full picture) looks; false without a board calibration.
  bool PixelToCommand(double px, double py, double* x, double* y);
  // Size of the full pictures of the source (0 x 0 when it gives none).
  cv::Size FrameSize();
  // Why the last calibration or measurement failed (empty after a success); after the folder was
  // read, its damaged files' faults (LoadFaults) joined by "; ".
  std::string LastError();
  // Each saved file of the folder found damaged when it was read, named with what is wrong
  // ("camera.yml: ...", "vision.yml: damaged (...); the defaults hold"), in the order read.
  std::vector<std::string> LoadFaults();
  // The saved board calibration (camera.yml) is there but cannot be read or is damaged.
  bool CalibrationDamaged();
  // The board calibration in use, if any.
  std::optional<BoardCalibration> Calibration();
  // The lens of a multi-view calibration that the board stage keeps, with its plane (after a
  // board stage) or without (as camera calibrate stores it), if camera.yml holds one.
  std::optional<BoardCalibration> Lens();
  bool HasNpoints();
  FrameSource& Source() { return *source_; }

 private:
  enum class Mode { kJpeg, kSwitching, kBmp };
  void LoadLocked();
  // Reads a saved file of the service's folder: false with *why empty when there is none, with
  // *why saying what is wrong when it is no regular file or larger than the cap.
  bool ReadSaved(const std::wstring& name, std::string* bytes, Fault* why);
  // Writes a file of the service's folder by the write rule; false with error_ saying why.
  bool WriteLocked(const std::wstring& name, const std::string& bytes,
                   const orv::WrittenKind& kind);
  std::wstring PathOf(const std::wstring& name) const;
  // "the camera gives no picture (SOURCE why)": the source named, with why it failed.
  std::string NoPicture() const;
  // glyph: the figure's orientation glyph (OrientationGlyph), no mark. spread (may be null): the
  // cross finder's spread of the centres, mm.
  bool MeasureLocked(const std::vector<cv::Point2d>& nominal, const std::vector<cv::Point2d>& glyph,
                     std::vector<cv::Point2d>* centres, double* spread = nullptr);

  std::unique_ptr<FrameSource> source_;
  std::wstring folder_;
  std::mutex mu_;
  Mode mode_ = Mode::kJpeg;
  float space_ = 5.0f;
  float cross_size_ = 4.0f;
  int board_cols_ = 22, board_rows_ = 19;
  std::optional<BoardCalibration> cal_;
  std::optional<BoardCalibration> lens_;  // a multi-view lens in camera.yml, kept by CalibCCD
  bool cal_damaged_ = false;
  std::optional<cv::Matx23d> npoints_;
  cv::Mat stored_board_;  // the picture SaveCailCCDBmp stored last, until CalibCCD uses it
  cv::Size stored_size_;
  std::string error_;
  // The operator's words for error_, when it has them (GetLastFailure); set with error_ by Fail.
  VisionFailure failure_;
  // error_ and failure_ at once.
  void Fail(const std::string& english, VisionFailure failure = {});
  std::vector<std::string> load_faults_;
  double spread_ = -1.0;  // of the last successful CalibGalv, mm; < 0: none yet
};

}  // namespace orv::vision
