// CSimMarkMgr: the host's marking manager on the simulated laser. Each card (a tagLmcPar with its
// name, field size, use-correction flag and correction file) drives its own simulated scan head;
// a run maps every vertex through the card's correction to galvo units, moves the beam straight
// in galvo units (so lines land curved, as on a real head; the one sampling, sim/beam_path.h)
// and burns the landed lines onto the work surface, taking the time the card's marking and jump
// speeds give. Each run leaves on the surface where its vertices landed against where they were
// meant to (its landing errors).
// Simulated time runs on the process clock at a chosen multiple of real time.
//
// The manager owns its cards, heads, surface and keyed text stores. Set the cards up from the
// host's thread before marking starts; MarkPathsSDK runs on a marking worker while any thread may
// call StopMark, which ends a pending run within a few milliseconds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "calibration/ini_registry.h"
#include "hostapi/mark_mgr.h"
#include "hostapi/orvbase_api.h"
#include "sim/scan_head.h"
#include "simhost/work_surface.h"

class ORVBASE_API CSimMarkMgr : public CBaseMarkMgr {
 public:
  static constexpr double kDefaultMarkSpeed = 2000.0;  // mm/s
  static constexpr double kDefaultJumpSpeed = 5000.0;  // mm/s

  // No cards yet; AddDefaultCards or AddCard give it some.
  explicit CSimMarkMgr(uint64_t seed = orv::sim::ScanHead::kDefaultToolSeed);
  // Stops every run and waits until each pending MarkPathsSDK has returned.
  ~CSimMarkMgr() override;

  // Adds a card whose head is seeded with head_seed (0: the nominal head); its device number is
  // its position in the card list ("0", "1", ...). Returns that device number.
  CString AddCard(const tagLmcPar& card, uint64_t head_seed);
  // The simulated laser's two cards: "Card1" (100 mm field, nominal head) and "Card2" (160 mm,
  // head seed 7), neither using a correction file.
  void AddDefaultCards();

  orv::host::WorkSurface& Surface() { return surface_; }
  const orv::sim::ScanHead& HeadOf(int device) const { return *heads_.at(device); }
  // Simulated seconds per real second (> 0); 1 marks in real time.
  void SetTimeFactor(double factor);
  double TimeFactor() const;
  // Number of the last run started (0 before the first); marks carry it.
  int LastRun() const;
  bool IsMarking() const;

  // CBaseMarkMgr.
  CString GetFirstValidDevNoByDocId(wchar_t* docId) override;
  bool StopMark(wchar_t* device, int mode) override;
  // False for an unknown device, or when the run was stopped before its end.
  bool MarkPathsSDK(wchar_t* device, const std::vector<tagPathData>& paths, tagMarkCtlData* ctl,
                    tagLmcPar& card, wchar_t* reserved) override;
  // One store per file until the manager goes; reload 1 re-reads the file (IniRegistry's rules).
  // The host's configuration (config/KmtCAD.cfg) reaches its file at each change, whatever the
  // integers say: a crash never loses the correction file last recorded there.
  CIniFile& InstanceOfIni(CString path, int reload, int flags) override;
  // Called after each change of the configuration's store, saved by then, on the changing
  // thread with the store in hand (read what is needed there; the store is not to be kept).
  // Set it before dialogs run.
  void SetConfigurationObserver(std::function<void(CIniFile& configuration)> observer);
  static constexpr const wchar_t* kConfigurationFile = L"config/KmtCAD.cfg";

 private:
  struct ActiveRun {
    explicit ActiveRun(int d) : device(d) {}
    int device;
    // Set under mu_ (so that a waiting run cannot miss it); read without it between waits.
    std::atomic<bool> stop{false};
  };
  int DeviceIndex(const wchar_t* device) const;
  // Waits until the clock reaches deadline_ms or run is stopped; false when stopped.
  bool WaitUntil(int64_t deadline_ms, ActiveRun& run);

  std::vector<tagLmcPar> cards_;
  std::vector<std::unique_ptr<orv::sim::ScanHead>> heads_;
  orv::host::WorkSurface surface_;
  orv::IniRegistry stores_;
  std::mutex config_mu_;
  CIniFile* config_store_ = nullptr;  // guarded by config_mu_: the store being followed
  std::function<void(CIniFile&)> config_observer_;  // guarded by config_mu_

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::list<ActiveRun> active_;  // guarded by mu_
  int last_run_ = 0;             // guarded by mu_
  double time_factor_ = 1.0;     // guarded by mu_
  std::mt19937_64 rng_;          // guarded by mu_: the marks' jitter
};
