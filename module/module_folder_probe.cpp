// Test helper: a host program linked with the module. Prints the module folder the calibration
// code uses and whether the engine loaded from it; exits 0 when the folder is argv[1] and the
// engine loaded. With OUT.cor it also fits a 3 x 3 grid through that engine and writes the
// correction there, as the module's dialogs save one. module_folder_test.sh (and, for the
// Windows package, windows_zip_test.sh) runs it with the module and the program apart.
#include <cstdio>
#include <string>

#include "calibration/cal_alg.h"
#include "calibration/store_only_mgr.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

// The module's entry, as the host calls it after loading the module.
extern "C" void InitOrvCaliDLL();

namespace {

// A 3 x 3 grid over +-40 mm whose marks landed slightly scaled and shifted.
bool FitAndSave(CCalAlg& alg, const std::wstring& path) {
  tagStack& stack = alg.m_CalPar.Stacks[0];
  stack.Points.clear();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const double x = -40.0 + 40.0 * col, y = 40.0 - 40.0 * row;
      stack.Points.push_back({x, y, x * 1.002 + 0.01, y * 0.998 - 0.02});
    }
  }
  orv::StoreOnlyMarkMgr mgr;
  if (!alg.saveCalData(path.c_str(), &mgr)) return false;
  tagPOINTF out{};
  return alg.CalibPoint({10.0f, 10.0f}, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: module_folder_probe EXPECTED_FOLDER/ [OUT.cor]\n");
    return 2;
  }
  InitOrvCaliDLL();
  CCalAlg alg;
  const std::string folder = orv::ToUtf8(orv::ModuleFolder());
  std::printf("module folder %s\nengine %s\n", folder.c_str(),
              alg.m_hEngine != nullptr ? "loaded" : "not found");
  if (folder != argv[1] || alg.m_hEngine == nullptr) return 1;
  if (argc == 3) {
    const bool saved = FitAndSave(alg, orv::FromUtf8(argv[2]));
    std::printf("fit %s\n", saved ? "written" : "failed");
    if (!saved) return 1;
  }
  return 0;
}
