// The CCD wizard's live picture: one tick of timer 1 on the user-interface thread (ask the
// service for its frame, stretch it into the picture control, give the frame back), with a
// display-sized frame of a 5-megapixel camera (1296 x 972, half size) and one of full size.
// Target: at most 30 ms per 150 ms tick. The wizard runs headless on the virtual clock, so its
// 8-second switches cost nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "dialogs/ccd/dlg_ccd_cal.h"
#include "framework/headless.h"
#include "framework/resources.h"
#include "framework/window_state.h"
#include "hostapi/vision.h"
#include "platform/clock.h"
#include "resources/module_resources.h"
#include "resources/resource_ids.h"

namespace {

class FrameService : public RADUvevez {
 public:
  FrameService(int width, int height) {
    frame_.Resize(width, height);
    for (size_t i = 0; i < frame_.pixels.size(); ++i) {
      frame_.pixels[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u & 0xffffffu);
    }
  }
  // A new copy each tick, deleted by the wizard, as a service handing out its frame would.
  VisionBitmap* GetWorkerBmp(bool& bDelete) override {
    bDelete = true;
    return new orv::ui::Image(frame_);
  }

 private:
  orv::ui::Image frame_;
};

void BM_LivePictureTick(benchmark::State& state) {
  orv::VirtualClock clock;
  orv::Clock* previous = orv::SetProcessClock(&clock);
  FrameService service(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RADUvevez::SetInstance(&service);
  auto resources = orv::module_resources::MakeSet("OrvCali");
  orv::ui::ResourceChain::Instance().Register(resources);
  orv::ui::HeadlessOperator op;
  {
    orv::ui::ScopedFrontEnd use(&op);
    CDlgCCDCal wizard(nullptr);
    wizard.m_LmcPar.CalPar.ValSize = 80.0;
    op.WaitUntil([&] { return wizard.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE; }, "opened",
                 20000)
        .Do([&] {
          for (auto _ : state) wizard.OnTimer(CDlgCCDCal::kPictureTimer);
        })
        .Click(IDCANCEL);
    wizard.DoModal();
  }
  orv::ui::ResourceChain::Instance().Unregister(resources.get());
  RADUvevez::SetInstance(nullptr);
  orv::SetProcessClock(previous);
}
BENCHMARK(BM_LivePictureTick)->Args({1296, 972})->Args({2592, 1944})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
