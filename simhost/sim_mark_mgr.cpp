#include "simhost/sim_mark_mgr.h"

#include <cmath>
#include <cwchar>

#include "calibration/ini_file.h"
#include "calibration/util.h"
#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sim/beam_path.h"

namespace {

using orv::host::PointMm;
using orv::sim::Point2;

// Waits shorter than this are left for later, so that a run of many short lines costs a few
// clock waits, not one per line; StopMark still ends a wait at once.
constexpr int64_t kMinWaitMs = 40;

double SpeedOr(double speed, double fallback) {
  return std::isfinite(speed) && speed > 0.0 ? speed : fallback;
}

double Distance(Point2 a, Point2 b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

CSimMarkMgr::CSimMarkMgr(uint64_t seed) : rng_(seed) {
  m_pLmcPars = &cards_;
}

CSimMarkMgr::~CSimMarkMgr() {
  std::unique_lock<std::mutex> lock(mu_);
  for (ActiveRun& run : active_) run.stop = true;
  cv_.notify_all();
  // The runs leave the list as their MarkPathsSDK returns; this is a real wait, not a clock one.
  cv_.wait(lock, [this] { return active_.empty(); });
}

CString CSimMarkMgr::AddCard(const tagLmcPar& card, uint64_t head_seed) {
  cards_.push_back(card);
  heads_.push_back(std::make_unique<orv::sim::ScanHead>(card.dFieldSize, head_seed));
  CString device;
  device.Format(L"%d", static_cast<int>(cards_.size() - 1));
  return device;
}

void CSimMarkMgr::AddDefaultCards() {
  tagLmcPar first;
  first.strName = L"Card1";
  first.dFieldSize = 100.0;
  first.CalPar.WorkSize = 100.0;
  AddCard(first, orv::sim::ScanHead::kNominalSeed);
  tagLmcPar second;
  second.strName = L"Card2";
  second.dFieldSize = 160.0;
  second.CalPar.WorkSize = 160.0;
  second.CalPar.ValSize = 120.0;
  AddCard(second, 7);
}

void CSimMarkMgr::SetTimeFactor(double factor) {
  std::lock_guard<std::mutex> lock(mu_);
  if (std::isfinite(factor) && factor > 0.0) time_factor_ = factor;
}

double CSimMarkMgr::TimeFactor() const {
  std::lock_guard<std::mutex> lock(mu_);
  return time_factor_;
}

int CSimMarkMgr::LastRun() const {
  std::lock_guard<std::mutex> lock(mu_);
  return last_run_;
}

bool CSimMarkMgr::IsMarking() const {
  std::lock_guard<std::mutex> lock(mu_);
  return !active_.empty();
}

int CSimMarkMgr::DeviceIndex(const wchar_t* device) const {
  if (device == nullptr || *device == L'\0') return -1;
  int index = 0;
  for (const wchar_t* p = device; *p != L'\0'; ++p) {
    if (*p < L'0' || *p > L'9' || index > 1000) return -1;
    index = index * 10 + (*p - L'0');
  }
  return index < static_cast<int>(cards_.size()) ? index : -1;
}

CString CSimMarkMgr::GetFirstValidDevNoByDocId(wchar_t* /*docId*/) {
  // Every document of the simulated host marks with every card: the first usable one serves.
  for (size_t i = 0; i < cards_.size(); ++i) {
    const double field = cards_[i].dFieldSize;
    if (std::isfinite(field) && field > 0.0) {
      CString device;
      device.Format(L"%d", static_cast<int>(i));
      return device;
    }
  }
  return CString();
}

bool CSimMarkMgr::StopMark(wchar_t* device, int /*mode*/) {
  const bool all = device == nullptr || *device == L'\0';
  const int index = all ? -1 : DeviceIndex(device);
  std::lock_guard<std::mutex> lock(mu_);
  bool stopped = false;
  for (ActiveRun& run : active_) {
    if (all || run.device == index) {
      run.stop = true;
      stopped = true;
    }
  }
  cv_.notify_all();
  return stopped;
}

bool CSimMarkMgr::WaitUntil(int64_t deadline_ms, ActiveRun& run) {
  orv::Clock& clock = orv::ProcessClock();
  std::unique_lock<std::mutex> lock(mu_);
  while (!run.stop) {
    const int64_t left = deadline_ms - clock.NowMs();
    if (left <= 0) break;
    clock.WaitFor(cv_, lock, left, [&run] { return run.stop.load(); });
  }
  return !run.stop;
}

bool CSimMarkMgr::MarkPathsSDK(wchar_t* device, const std::vector<tagPathData>& paths,
                               tagMarkCtlData* /*ctl*/, tagLmcPar& card, wchar_t* /*reserved*/) {
  const int index = DeviceIndex(device);
  if (index < 0) return false;
  const orv::sim::ScanHead& head = *heads_[index];
  const double mark_speed = SpeedOr(card.dMarkSpeed, kDefaultMarkSpeed);
  const double jump_speed = SpeedOr(card.dJumpSpeed, kDefaultJumpSpeed);

  std::list<ActiveRun>::iterator run;
  int run_no = 0;
  double factor = 1.0;
  std::mt19937_64 rng;
  {
    std::lock_guard<std::mutex> lock(mu_);
    run = active_.emplace(active_.end(), index);
    run_no = ++last_run_;
    factor = time_factor_;
    rng.seed(rng_());
  }
  // On the debugger output, for what drives the host from outside (apps/host/real_window_test.sh).
  DebugTrace("marking run %d: %d paths on device %d\n", run_no, static_cast<int>(paths.size()),
             index);

  orv::Clock& clock = orv::ProcessClock();
  const int64_t start_ms = clock.NowMs();
  double sim_ms = 0.0;    // simulated time of the run so far
  Point2 beam{0.0, 0.0};  // commanded position of the beam, mm; a run starts at the centre
  bool completed = true;
  std::vector<orv::host::LandedLine> landed_lines;  // of every line burnt, for the overlay

  for (const tagPathData& path : paths) {
    for (const std::vector<tagPOINTF>& line : path.vLines) {
      if (line.empty()) continue;
      // Vertices in galvo units through the card's correction, then as commanded mm.
      std::vector<Point2> galvo, commanded;
      for (const tagPOINTF& vertex : line) {
        tagPOINTF g{};
        orv::CalibPointClamped(card, vertex, g);
        galvo.push_back(Point2{g.x, g.y});
        commanded.push_back(head.FromGalvo(g.x, g.y));
      }
      sim_ms += Distance(beam, commanded[0]) / jump_speed * 1000.0;

      // Each segment is straight in galvo units (sim/beam_path.h); every point of the beam lands.
      std::vector<PointMm> burnt;
      const auto to_mm = [&head](Point2 g) { return head.FromGalvo(g.x, g.y); };
      for (const Point2& c : orv::sim::BeamPoints(galvo, to_mm)) {
        const Point2 landed = head.Mark(c, rng);
        burnt.push_back(PointMm{landed.x, landed.y});
      }
      for (size_t i = 1; i < commanded.size(); ++i)
        sim_ms += Distance(commanded[i - 1], commanded[i]) / mark_speed * 1000.0;
      beam = commanded.back();

      // The line is burnt once its time has come; a stop before that leaves it unmarked.
      const int64_t due_ms = start_ms + static_cast<int64_t>(sim_ms / factor);
      if (due_ms - clock.NowMs() >= kMinWaitMs && !WaitUntil(due_ms, *run)) {
        completed = false;
        break;
      }
      if (run->stop) {
        completed = false;
        break;
      }
      surface_.Burn(run_no, std::move(burnt));
      orv::host::LandedLine& landed_line = landed_lines.emplace_back();
      for (size_t i = 0; i < line.size(); ++i) {
        const Point2 at = head.Landed(commanded[i].x, commanded[i].y);
        landed_line.nominal.push_back({line[i].x, line[i].y});
        landed_line.landed.push_back({at.x, at.y});
      }
    }
    if (!completed) break;
  }
  surface_.SetLandingErrors(run_no, orv::host::MarkLandingErrors(landed_lines));
  if (completed) completed = WaitUntil(start_ms + static_cast<int64_t>(sim_ms / factor), *run);

  DebugTrace("marking run %d %s\n", run_no, completed ? "done" : "stopped");
  std::lock_guard<std::mutex> lock(mu_);
  active_.erase(run);
  cv_.notify_all();
  return completed;
}

CIniFile& CSimMarkMgr::InstanceOfIni(CString path, int reload, int /*flags*/) {
  const std::wstring file = orv::IniRegistry::Resolve(path);
  const bool configuration = file == orv::IniRegistry::Resolve(kConfigurationFile);
  // A first write of the configuration goes straight to its file, whose folder must be there.
  if (configuration) orv::Fs().CreateFolderPath(orv::FolderOf(file));
  CIniFile& store = stores_.Instance(path, reload == 1);
  if (!configuration) return store;
  std::lock_guard<std::mutex> lock(config_mu_);
  if (config_store_ != &store) {
    config_store_ = &store;
    store.SetChangeObserver([this, &store] {
      store.Save();  // a store in the direct mode has written already
      std::function<void(CIniFile&)> observer;
      {
        std::lock_guard<std::mutex> observer_lock(config_mu_);
        observer = config_observer_;
      }
      if (observer) observer(store);
    });
  }
  return store;
}

void CSimMarkMgr::SetConfigurationObserver(std::function<void(CIniFile&)> observer) {
  std::lock_guard<std::mutex> lock(config_mu_);
  config_observer_ = std::move(observer);
}
