// The module library as the host sees it: the exported classes link, InitOrvCaliDLL is found by
// name, and the internal symbols stay hidden.
#include <gtest/gtest.h>

#include <string>

#include "calibration/cal_alg.h"
#include "calibration/ini_registry.h"
#include "calibration/util.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

orv::LibHandle OpenModule() {
  return orv::LoadLibrary(orv::FromUtf8(ORVCALI_MODULE_FILE));
}

void* Symbol(orv::LibHandle lib, const char* name) {
  return orv::GetProcAddress(lib, name);
}

#if defined(_WIN32)
// Whether the module itself defines name: GetProcAddress reads the module's own export table.
bool ModuleDefines(orv::LibHandle module, const char* name) {
  return Symbol(module, name) != nullptr;
}

// UINT_PTR is unsigned long long on 64-bit Windows.
const char* const kOnTimer =
    sizeof(void*) == 8 ? "_ZN10CDlgCCDCal7OnTimerEy" : "_ZN10CDlgCCDCal7OnTimerEj";

// One copy of the calibration code per process: neither the module nor the host's base library
// exports one of its own; both import the run log, the store registry, the keyed text store and
// the card loader from OrvCalibration.dll beside them.
TEST(ModuleTest, ModuleAndHostShareOneCalibrationLibrary) {
  orv::LibHandle module = OpenModule();
  const std::wstring folder = orv::FolderOfAddress(reinterpret_cast<const void*>(&OpenModule));
  orv::LibHandle host = orv::LoadLibrary(folder + orv::LibraryFileName(L"OrvBase"));
  orv::LibHandle calibration = orv::LoadLibrary(folder + orv::LibraryFileName(L"OrvCalibration"));
  ASSERT_NE(module, nullptr);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(calibration, nullptr);
  for (const char* name : {"_ZN6RunLog8InstanceEv", "_ZN3orv11IniRegistry8InstanceERK7CStringb",
                           "_ZN8CIniFileC1E7CStringb", "_ZN5CUtil11InitCalParaER9tagLmcPar",
                           "_ZN3orv11ReadCorFileER8CIniFileR14GalvoCalRecord"}) {
    EXPECT_NE(Symbol(calibration, name), nullptr) << name;
    EXPECT_FALSE(ModuleDefines(module, name)) << name;
    EXPECT_EQ(Symbol(host, name), nullptr) << name;
  }
  orv::FreeLibrary(calibration);
  orv::FreeLibrary(host);
  orv::FreeLibrary(module);
}
#else
// The file of the library that defines the symbol at address, "" for none.
std::string LibraryOf(void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

// Whether the module itself defines name: dlsym searches the module's dependencies too.
bool ModuleDefines(orv::LibHandle module, const char* name) {
  return LibraryOf(Symbol(module, name)) == ORVCALI_MODULE_FILE;
}

const char* const kOnTimer =
    sizeof(void*) == 8 ? "_ZN10CDlgCCDCal7OnTimerEm" : "_ZN10CDlgCCDCal7OnTimerEj";

// One copy of the calibration code per process: the module and the host's base library each find
// the run log, the store registry, the keyed text store and the card loader in
// libOrvCalibration.so, at one address, so that both hold one run log and one engine hold and
// read each other's stores with the same code.
TEST(ModuleTest, ModuleAndHostShareOneCalibrationLibrary) {
  void* module = dlopen(ORVCALI_MODULE_FILE, RTLD_NOW);
  // Loaded under its versioned name (the module's DT_NEEDED); the plain name finds it only where
  // the search path reaches the development link.
  void* host = dlopen("libOrvBase.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (host == nullptr) host = dlopen("libOrvBase.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(host, nullptr) << "the module no longer links the host's base library";
  for (const char* name : {"_ZN6RunLog8InstanceEv", "_ZN3orv11IniRegistry8InstanceERK7CStringb",
                           "_ZN8CIniFileC1E7CStringb", "_ZN5CUtil11InitCalParaER9tagLmcPar",
                           "_ZN3orv11ReadCorFileER8CIniFileR14GalvoCalRecord"}) {
    void* in_module = dlsym(module, name);
    ASSERT_NE(in_module, nullptr) << name;
    EXPECT_EQ(dlsym(host, name), in_module) << name;
    // libOrvCalibration.so, under its versioned name where the platform has one (.so.0).
    const std::string file = LibraryOf(in_module);
    const std::string base = file.substr(file.rfind('/') + 1);
    EXPECT_EQ(base.substr(0, base.find(".so") + 3), "libOrvCalibration.so") << name;
  }
  dlclose(host);
  dlclose(module);
}
#endif

TEST(ModuleTest, ExportsItsInterfaceOnly) {
  orv::LibHandle self = OpenModule();
  ASSERT_NE(self, nullptr);
  auto init = reinterpret_cast<void (*)()>(Symbol(self, "InitOrvCaliDLL"));
  ASSERT_NE(init, nullptr);
  init();  // without the dialog framework there is nothing to link; it must not fail
  init();
  // The calibration library's helpers are its own, not the module's.
  for (const char* name : {"_Z20ResetCUtilForTestingv", "_ZN3orv12LoadGalvoFitEv"}) {
    EXPECT_FALSE(ModuleDefines(self, name)) << name;
  }
  // The dialogs the host opens, by their exported names (constructor, destructor, and the CCD
  // wizard's operations).
  for (const char* name :
       {"_ZN10CDlgCalLsmC1EP4CWnd", "_ZN10CDlgCalLsm10SetMarkMgrEP12CBaseMarkMgr",
        "_ZN10CDlgCCDCalC1EP4CWnd", "_ZN10CDlgCCDCalD1Ev",
        "_ZN10CDlgCCDCal13ExitCalibrateEv", "_ZN10CDlgCCDCal12ShowStepTipsEi",
        "_ZN10CDlgCCDCal13ShowChildFormEi", "_ZN10CDlgCCDCal12OnInitDialogEv"}) {
    EXPECT_NE(Symbol(self, name), nullptr) << name;
  }
  // Shared helpers of the dialogs stay inside the module.
  EXPECT_EQ(Symbol(self, "_ZN7orvcali10MaxFigureEd"), nullptr);
  orv::FreeLibrary(self);
}

// The manual correction dialog as the host links it: constructor, destructor, the overridden
// members, the message map, the run-time class information and the public handlers.
TEST(ModuleTest, ExportsTheManualDialog) {
  orv::LibHandle self = OpenModule();
  ASSERT_NE(self, nullptr);
  const char* names[] = {
      "_ZN10CDlgCalManC1E9tagLmcParP12CBaseMarkMgr9tagPenParP4CWnd",
      "_ZN10CDlgCalManD1Ev",
      "_ZN10CDlgCalMan14DoDataExchangeEP13CDataExchange",
      "_ZN10CDlgCalMan12OnInitDialogEv",
      "_ZNK10CDlgCalMan13GetMessageMapEv",
      "_ZN10CDlgCalMan15classCDlgCalManE",
      "_ZNK10CDlgCalMan15GetRuntimeClassEv",
      "_ZN10CDlgCalMan12GetThisClassEv",
      "_ZN10CDlgCalMan7GetDataEv",
      "_ZN10CDlgCalMan12LoadCaliFileE7CString",
      "_ZN10CDlgCalMan15OnBnClickedLoadEv",
      "_ZN10CDlgCalMan15OnBnClickedSaveEv",
      "_ZN10CDlgCalMan17OnBnClickedSaveAsEv",
      "_ZN10CDlgCalMan20OnBnClickedBtnMarkRxEv",
      "_ZN10CDlgCalMan20OnBnClickedBtnMarkRyEv",
      "_ZN10CDlgCalMan21OnBnClickedBtnMarkEdxEv",
      "_ZN10CDlgCalMan21OnBnClickedBtnMarkEdyEv",
      "_ZN10CDlgCalMan22OnBnClickedBtnMarkGridEv",
      "_ZN10CDlgCalMan22OnBnClickedBtnMarkRectEv",
      "_ZN10CDlgCalMan19OnBnClickedBtnParRxEv",
      "_ZN10CDlgCalMan19OnBnClickedBtnParRyEv",
      "_ZN10CDlgCalMan20OnBnClickedBtnScale1Ev",
      "_ZN10CDlgCalMan20OnBnClickedBtnScale2Ev",
  };
  for (const char* name : names) EXPECT_NE(Symbol(self, name), nullptr) << name;
  orv::FreeLibrary(self);
}

// The CCD wizard as the host links it: constructor, destructor, the overridden members, the
// message map, the run-time class information, its operations and the public handlers.
TEST(ModuleTest, ExportsTheCcdWizard) {
  orv::LibHandle self = OpenModule();
  ASSERT_NE(self, nullptr);
  const char* names[] = {
      "_ZN10CDlgCCDCalC1EP4CWnd",
      "_ZN10CDlgCCDCalD1Ev",
      "_ZN10CDlgCCDCal14DoDataExchangeEP13CDataExchange",
      "_ZN10CDlgCCDCal12OnInitDialogEv",
      "_ZNK10CDlgCCDCal13GetMessageMapEv",
      "_ZN10CDlgCCDCal15classCDlgCCDCalE",
      "_ZNK10CDlgCCDCal15GetRuntimeClassEv",
      "_ZN10CDlgCCDCal12GetThisClassEv",
      "_ZN10CDlgCCDCal12ShowStepTipsEi",
      "_ZN10CDlgCCDCal13ShowChildFormEi",
      "_ZN10CDlgCCDCal13ExitCalibrateEv",
      kOnTimer,
      "_ZN10CDlgCCDCal7OnCloseEv",
      "_ZN10CDlgCCDCal17OnBnClickedCancelEv",
      "_ZN10CDlgCCDCal24OnBnClickedMarkCcdButtonEv",
      "_ZN10CDlgCCDCal21OnBnClickedNextButtonEv",
      "_ZN10CDlgCCDCal25OnBnClickedPreviousButtonEv",
      "_ZN10CDlgCCDCal28OnBnClickedBtnCcdcailbCancleEv",
      "_ZN10CDlgCCDCal21OnBnClickedCallsmHelpEv",
  };
  for (const char* name : names) EXPECT_NE(Symbol(self, name), nullptr) << name;
  orv::FreeLibrary(self);
}

TEST(ModuleTest, ExportedClassesWorkThroughTheLibrary) {
  CCalAlg alg;  // the engine may or may not lie beside the module; both are fine here
  CCalAlg copy(alg);
  EXPECT_EQ(copy.m_CalPar.WorkSize, 100.0);
  tagLmcPar card;
  tagPOINTF out{};
  EXPECT_TRUE(orv::CalibPointClamped(card, {0.0f, 0.0f}, out));
  EXPECT_NEAR(out.x, 32768.0f, 1.0f);
  orv::IniRegistry registry;
  (void)registry;
}

}  // namespace
