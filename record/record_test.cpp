#include <gtest/gtest.h>

#include "record/galvo_cal_record.h"

namespace {

TEST(CalRecord, DefaultsAreTheDocumentedOnes) {
  GalvoCalRecord r;
  EXPECT_EQ(r.caltype, 2);
  EXPECT_EQ(r.order, 3);
  EXPECT_EQ(r.WorkSize, 100.0);
  EXPECT_EQ(r.ValSize, 80.0);
  EXPECT_EQ(r.TagSize, 4.0);
  EXPECT_EQ(r.LineCount, 21);
  const double adjust[8] = {1, 1, 1, 1, 1, 1, 100, 100};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r.Adjust[i], adjust[i]) << i;
    EXPECT_EQ(r.AdjustSaved[i], adjust[i]) << i;
  }
  for (const tagStack& s : r.Stacks) {
    EXPECT_EQ(s.order, 3);
    EXPECT_TRUE(s.Points.empty());
    EXPECT_EQ(s.AxisXL, 50.0);
    EXPECT_EQ(s.AxisYB, 50.0);
    EXPECT_EQ(s.SXL, 1.0);
    EXPECT_EQ(s.SYAux, 1.0);
    EXPECT_EQ(s.Y2XAngle, kHalfPi);
    for (double k : s.k) EXPECT_EQ(k, 0.0);
    for (double v : s.s) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(s.LineCount, 21);
  }
}

TEST(CalRecord, AssignmentKeepsScaleLinesWhenSourceHasNone) {
  GalvoCalRecord dst, src;
  dst.Stacks[2].XT = {1, 2};
  dst.Stacks[2].YT = {3, 4};
  dst.Stacks[2].XA = {5, 6};
  dst.Stacks[2].YR = {7, 8};
  src.Stacks[2].Points.push_back({1, 2, 3, 4});
  src.Stacks[2].k[5] = 0.25;
  src.Stacks[2].LineCount = 9;
  src.XT = {42};  // the record's own set is always copied
  dst = src;
  EXPECT_EQ(dst.Stacks[2].XT, (std::vector<double>{1, 2}));
  EXPECT_EQ(dst.Stacks[2].YR, (std::vector<double>{7, 8}));
  EXPECT_EQ(dst.Stacks[2].Points.size(), 1u);
  EXPECT_EQ(dst.Stacks[2].k[5], 0.25);
  EXPECT_EQ(dst.Stacks[2].LineCount, 9);
  EXPECT_EQ(dst.XT, (std::vector<double>{42}));

  src.Stacks[2].XT = {9};
  src.Stacks[2].YT.clear();
  dst = src;
  EXPECT_EQ(dst.Stacks[2].XT, (std::vector<double>{9}));
  EXPECT_TRUE(dst.Stacks[2].YT.empty());

  GalvoCalRecord copy(dst);  // copy construction copies unconditionally
  GalvoCalRecord empty_src;
  GalvoCalRecord copied(empty_src);
  EXPECT_TRUE(copied.Stacks[2].XT.empty());
  EXPECT_EQ(copy.Stacks[2].XT, (std::vector<double>{9}));

  GalvoCalRecord& self = copy;
  copy = self;
  EXPECT_EQ(copy.Stacks[2].Points.size(), 1u);
}

TEST(CalRecord, OrderOfSlot) {
  const int expected[][2] = {{0, 3},  {1, 5},  {2, 9}, {3, 17}, {4, 33},
                             {5, 65}, {6, 25}, {7, 3}, {-1, 3}};
  for (const auto& e : expected) EXPECT_EQ(OrderOfSlot(e[0]), e[1]) << "slot " << e[0];
}

}  // namespace
