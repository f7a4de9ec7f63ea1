/*
 * Installs a capturing sink, sends plain, formatted and overlong text through it, then restores
 * the previous sink.
 */
#include "platform/debug_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DebugSink, CapturesAndCutsLongTraces) {
  std::vector<std::string> seen;
  orv::DebugSink previous =
      orv::SetDebugSink([&](const std::string& text) { seen.push_back(text); });
  orv::OutputDebugStringA("plain\n");
  DebugTrace("engine %s failed: %d\n", "libGalvoFit.so", 126);
  DebugTrace("%s", std::string(5000, 'x').c_str());
  // Restored before the assertions: a failed ASSERT returns at once, and the lambda refers to the
  // local vector.
  orv::SetDebugSink(previous);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "plain\n");
  EXPECT_EQ(seen[1], "engine libGalvoFit.so failed: 126\n");
  EXPECT_EQ(seen[2], std::string(4095, 'x'));
  orv::OutputDebugStringA("after restore");  // default sink: not captured
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
