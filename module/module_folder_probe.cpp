// Test helper: a host program linked with the module. Prints the module folder the calibration
// code uses and whether the engine loaded from it; exits 0 when the folder is argv[1] and the
// engine loaded. module_folder_test.sh runs it with the module and the platform library apart.
#include <cstdio>
#include <string>

#include "calibration/cal_alg.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

// The module's entry, as the host calls it after loading the module.
extern "C" void InitOrvCaliDLL();

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: module_folder_probe EXPECTED_FOLDER/\n");
    return 2;
  }
  InitOrvCaliDLL();
  CCalAlg alg;
  const std::string folder = orv::ToUtf8(orv::ModuleFolder());
  std::printf("module folder %s\nengine %s\n", folder.c_str(),
              alg.m_hEngine != nullptr ? "loaded" : "not found");
  return folder == argv[1] && alg.m_hEngine != nullptr ? 0 : 1;
}
