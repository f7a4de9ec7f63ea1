/*
 * Loads a real fixture library and calls into it, then provokes a failed look-up and failed loads
 * to check the error number and text each leaves behind.
 */
#include "platform/dynlib.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

TEST(DynLib, LoadsAndFindsEntries) {
  orv::LibHandle lib = orv::LoadLibrary(orv::FromUtf8(ORV_DYNLIB_FIXTURE));
  ASSERT_NE(lib, nullptr) << orv::LastDynLibErrorText();
  auto answer = reinterpret_cast<int (*)()>(orv::GetProcAddress(lib, "OrvFixtureAnswer"));
  ASSERT_NE(answer, nullptr);
  // Called before FreeLibrary, as the pointer is only good while the library stays loaded.
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(orv::GetProcAddress(lib, "getCalibCoefs"), nullptr);
  EXPECT_EQ(orv::LastDynLibError(), orv::kDynLibNoEntry);
  EXPECT_NE(orv::LastDynLibErrorText().find("getCalibCoefs"), std::string::npos);
  orv::FreeLibrary(lib);
}

TEST(DynLib, ErrorNumbersOfFailedLoads) {
  orv::testing::TempFolder dir;
  EXPECT_EQ(orv::LoadLibrary(dir.File(L"libGalvoFit.so")), nullptr);
  EXPECT_EQ(orv::LastDynLibError(), orv::kDynLibNotFound);
  EXPECT_FALSE(orv::LastDynLibErrorText().empty());

  // The file exists but holds plain text, which separates a failed load from a missing file.
  orv::testing::WriteBytes(dir.File(L"libBroken.so"), "not a shared library");
  EXPECT_EQ(orv::LoadLibrary(dir.File(L"libBroken.so")), nullptr);
  EXPECT_EQ(orv::LastDynLibError(), orv::kDynLibLoadFailed);

  // The error belongs to the thread that failed.
  int other = -1;
  // A new thread starts with its own error value, kDynLibOk; join makes the result ready to read.
  std::thread([&] { other = orv::LastDynLibError(); }).join();
  EXPECT_EQ(other, orv::kDynLibOk);
  EXPECT_EQ(orv::LastDynLibError(), orv::kDynLibLoadFailed);
}

}  // namespace
