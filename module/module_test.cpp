// The module library as the host sees it: the exported classes link, InitOrvCaliDLL is found by
// name, and the internal symbols stay hidden.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "calibration/cal_alg.h"
#include "calibration/ini_registry.h"
#include "calibration/util.h"

namespace {

TEST(ModuleTest, ExportsItsInterfaceOnly) {
  void* self = dlopen(ORVCALI_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(self, nullptr) << "the test is not linked with the module";
  auto init = reinterpret_cast<void (*)()>(dlsym(self, "InitOrvCaliDLL"));
  ASSERT_NE(init, nullptr);
  init();  // without the dialog framework there is nothing to link; it must not fail
  init();
  EXPECT_EQ(dlsym(self, "_Z20ResetCUtilForTestingv"), nullptr);
  EXPECT_EQ(dlsym(self, "_ZN3orv12LoadGalvoFitEv"), nullptr);
  // The dialogs the host opens, by their exported names (constructor, destructor, and the CCD
  // wizard's operations).
  for (const char* name :
       {"_ZN10CDlgCalLsmC1EP4CWnd", "_ZN10CDlgCCDCalC1EP4CWnd", "_ZN10CDlgCCDCalD1Ev",
        "_ZN10CDlgCCDCal13ExitCalibrateEv", "_ZN10CDlgCCDCal12ShowStepTipsEi",
        "_ZN10CDlgCCDCal13ShowChildFormEi", "_ZN10CDlgCCDCal12OnInitDialogEv"}) {
    EXPECT_NE(dlsym(self, name), nullptr) << name;
  }
  // Shared helpers of the dialogs stay inside the module.
  EXPECT_EQ(dlsym(self, "_ZN7orvcali10MaxFigureEd"), nullptr);
  dlclose(self);
}

TEST(ModuleTest, ExportedClassesWorkThroughTheLibrary) {
  CCalAlg alg;  // the engine may or may not lie beside the module; both are fine here
  CCalAlg copy(alg);
  EXPECT_EQ(copy.m_CalPar.WorkSize, 100.0);
  tagLmcPar card;
  tagPOINTF out{};
  EXPECT_TRUE(CalibPointClamped(card, {0.0f, 0.0f}, out));
  EXPECT_NEAR(out.x, 32768.0f, 1.0f);
  IniRegistry registry;
  (void)registry;
}

}  // namespace
