// RADUvevez: the host's camera and vision service, one object per process (GetInstance). The
// module reaches it only through GetInstance() and never keeps the pointer. The CCD wizard
// switches its picture mode, draws its live frame, calibrates the camera on a calibration board,
// measures the cross marks of a marking run and keeps a camera-to-field N-point calibration.
//
// The operations are virtual so that a host (and tests) can install another service with
// SetInstance; vision/ implements the default one on OpenCV over the simulated or a real camera.
// Threads: the picture-mode switches run on the wizard's switching threads, everything else on
// the user-interface thread; the three public fields are plain fields, as the wizard expects
// (its 8-second settle keeps two switches apart). The implementation guards its own state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/orvbase_api.h"
#include "record/galvo_cal_record.h"

namespace orv::ui {
struct Image;
}

// A picture handed to the module: pixels 0xAARRGGBB, rows from the top. When an operation says
// the caller deletes it, the caller owns it and frees it with delete.
using VisionBitmap = orv::ui::Image;

// Why the last board calibration, mark measurement or N-point calibration failed, for the
// operator: a key of the host's language table ("IDS_VISION_...") and the texts of its %1, %2,
// ...; an argument that is itself a key ("IDS_...") is worded from the table too. An empty key:
// the service cannot say.
struct VisionFailure {
  std::wstring key;
  std::vector<std::wstring> args;
};

class ORVBASE_API RADUvevez {
 public:
  // The process's service; created on first use unless a host installed its own.
  static RADUvevez* GetInstance();
  // Installs service as the process's one (nullptr restores the default). The caller keeps
  // ownership and must keep it alive while it is installed. For hosts and tests.
  static void SetInstance(RADUvevez* service);

  virtual ~RADUvevez();

  // True when a camera is enabled.
  virtual bool GetEnableCCD();
  // Size in mm of the cross marks marked for the camera to measure.
  virtual float GetCCDCrossSize();
  // Spacing in mm of the calibration board's pattern.
  virtual float GetCalibSpace();
  virtual void SetCalibSpace(float space);

  // Picture modes: the wizard switches into bitmap mode while it is open and back afterwards.
  // The callbacks may be null. Results are informative only.
  virtual bool UnInitJPG();
  virtual bool InitBMP(void (*callback)());
  virtual bool UnInitBMP();
  virtual bool InitJPG(void (*callback)());

  // The current frame scaled for display, or nullptr. Sets bDelete to true when the caller must
  // delete the returned picture after drawing it.
  virtual VisionBitmap* GetWorkerBmp(bool& bDelete);

  // -1 or -2: no board calibration stored, or it no longer fits the camera; -3: the calibration
  // board still lies under the galvo; any other value: ready to measure marks.
  virtual int CompareLibrate();
  // Deletes the stored N-point calibration; nonzero on success.
  virtual int ClearCalibNpoints();

  // Stores the current board picture under nIndex; the result is informative only.
  virtual bool SaveCailCCDBmp(int nIndex);
  // A new picture of the one stored under nIndex, or nullptr; the caller deletes it.
  virtual VisionBitmap* GetCailCCDBmp(int nIndex);
  // Width and height in pixels of the stored board picture.
  virtual void GetBmpWH(float& fWidth, float& fHeight);
  // Stores the service's parameters (the board spacing included).
  virtual void SaveParam();
  // Calibrates the camera on the board under the galvo; nonzero on success.
  virtual int CalibCCD();
  // Restarts the vision processing (after a failed CalibCCD).
  virtual void ReInitVision();

  // Measures the nPoints cross marks of the last marking run (9 or 81, a square grid over
  // +-nHalfX x +-nHalfY mm). Nonzero: vPoints holds at least nPoints positions in mm, in the
  // order of the nominal point list. 0 when any mark is missing, smeared or ambiguous.
  virtual int CalibGalv(int nPoints, std::vector<tagPOINTF>& vPoints, int nHalfX, int nHalfY);
  // Computes and keeps the camera-to-field N-point calibration from the nine-point pattern just
  // marked; the arguments come from the calibration area (see the CCD galvo form). Nonzero on
  // success.
  virtual int CalibNpoints(int a, int b, int c, int d, int e);
  // mm: how well the last successful CalibGalv measured a mark, the standard deviation per
  // axis of one measured position, for the fit to choose its smoothing by; 0 when unknown (no
  // measurement yet; the base class).
  virtual float GetMeasureNoise();
  // Why the last CalibCCD, CalibGalv or CalibNpoints failed (after a failure; empty key after a
  // success, and in the base class).
  virtual VisionFailure GetLastFailure();
  // How long the module's waits for this camera last, as a fraction of their written length:
  // the picture-format switch's 8-second settle and the pause between a marking run and its
  // measurement. 1 for a real camera (the base class); a simulated camera whose world runs F
  // times faster than real time waits 1/F of it. Any thread.
  virtual double GetWaitScale();
  // Sets GetWaitScale (a host simulating its camera); a value that is not positive and finite
  // keeps the scale. Any thread.
  void SetWaitScale(double scale);
  // The views of the lens the last successful CalibCCD measured through: 1 when it fitted the
  // lens from the board's one view, more when it kept the lens of a multi-view calibration; 0
  // when unknown (the base class). The camera form tells the operator what that lens costs.
  virtual int GetLensViews();

  // Millisecond tick (GetTickCount) when the last picture-mode switch ended; 0xFFFFFFFF: none.
  uint32_t m_dwLastSwitchTick = 0xFFFFFFFFu;
  // 1 while the calibration wizard holds the camera in bitmap mode, else 0.
  int32_t m_nPicMode = 0;
  // Index under which the next calibration-board picture is stored.
  int32_t m_nCalibPicIndex = 0;

 protected:
  // The base class is a service without a camera: nothing enabled, every measurement fails.
  RADUvevez();

 private:
  float calib_space_ = 5.0f;
  std::atomic<double> wait_scale_{1.0};
};
