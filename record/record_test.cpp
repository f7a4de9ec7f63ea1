/*
 * Checks with GoogleTest that copying a calibration record carries its whole content, that a new
 * record starts from fixed defaults, and that stack assignment treats scale lines by its special
 * rule. Scribbled builds records whose values depend on a seed; the copy test compares them whole
 * with operator==, which the record has only from C++20 on. The other tests set or read single
 * fields. No state is shared, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include <utility>

#include "record/galvo_cal_record.h"

namespace {

// Every field of a record and of each stack set apart from its default and from the record of
// another seed, the scale lines of every stack included. A field added to the record changes its
// size: set it here too, so that the copy tests below cover it.
static_assert(sizeof(void*) != 8 || (sizeof(tagStack) == 560 && sizeof(GalvoCalRecord) == 4336),
              "a field was added to the record: set it in Scribbled");
GalvoCalRecord Scribbled(int seed) {
  // One record uses 481 increments, 40 for its own fields and 63 for each of the seven stacks, so
  // seed 1 covers 1001 to 1481 and seed 2 starts at 2001: values drawn from the counter never
  // coincide between neighbouring seeds.
  double next = seed * 1000.0;
  auto fill = [&next](auto& array) {
    for (auto& v : array) v = static_cast<std::remove_reference_t<decltype(v)>>(++next);
  };
  auto lines = [&next](std::vector<double>* v) { *v = {++next, ++next}; };
  GalvoCalRecord r;
  r.caltype = seed;
  r.nStack = seed + 1;
  for (double* v : {&r.WorkSize, &r.ValSize, &r.EngineParam, &r.TagSize}) *v = ++next;
  fill(r.EngineInts);
  // Seed 1 gives 5 and seed 2 gives 9; a multiple of seven would give 3, the default, and no
  // longer show a missed copy.
  r.order = kOrders[seed % kStackCount];
  fill(r.EngineReals);
  fill(r.Adjust);
  r.bRestoreAdjust = seed % 2 == 1;
  r.EngineText = L"engine " + std::to_wstring(seed);
  fill(r.AdjustSaved);
  r.EngineInt = seed + 2;
  r.LineCount = seed + 3;
  for (std::vector<double>* v : {&r.XT, &r.YT, &r.XA, &r.YA, &r.XR, &r.YR}) lines(v);
  for (tagStack& s : r.Stacks) {
    s.order = kOrders[(seed + 1) % kStackCount];
    s.grid = seed + 4;
    s.Points = {{++next, ++next, ++next, ++next}};
    for (double* v : {&s.AxisXL, &s.AxisXR, &s.AxisYT, &s.AxisYB, &s.OX, &s.OY, &s.SXL, &s.SXR,
                      &s.SXAux, &s.SYT, &s.SYB, &s.SYAux, &s.TXL, &s.TXR, &s.TYT, &s.TYB, &s.PLX,
                      &s.PLY, &s.Y2XAngle})
      *v = ++next;
    fill(s.k);
    fill(s.s);
    s.LineCount = seed + 5;
    for (std::vector<double>* v : {&s.XT, &s.YT, &s.XA, &s.YA, &s.XR, &s.YR}) lines(v);
  }
  return r;
}

// The one deep copy serves construction, assignment and moves alike, and carries every field.
TEST(CalRecord, CopiesCarryEveryField) {
  const GalvoCalRecord src = Scribbled(1);
  ASSERT_FALSE(Scribbled(2) == src);

  const GalvoCalRecord constructed(src);
  EXPECT_TRUE(constructed == src);
  GalvoCalRecord assigned = Scribbled(2);
  // Each stack of src has a non-empty XT, so the stack assignment replaces all fields, scale lines
  // included; otherwise the comparison would fail on the arrays kept from seed 2.
  assigned = src;
  EXPECT_TRUE(assigned == src);
  GalvoCalRecord moved = Scribbled(2);
  GalvoCalRecord from(src);
  // The declared copy operations suppress the implicit moves, so this binds to the copy
  // assignment.
  moved = std::move(from);
  EXPECT_TRUE(moved == src);

  tagStack stack = Scribbled(2).Stacks[3];
  stack = src.Stacks[3];
  EXPECT_TRUE(stack == src.Stacks[3]);
}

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
  // Stack 2 of src has an empty XT, so dst keeps its six arrays there while the other fields are
  // replaced: LineCount becomes 9 beside an XT that still holds two values.
  dst = src;
  EXPECT_EQ(dst.Stacks[2].XT, (std::vector<double>{1, 2}));
  EXPECT_EQ(dst.Stacks[2].YR, (std::vector<double>{7, 8}));
  EXPECT_EQ(dst.Stacks[2].Points.size(), 1u);
  EXPECT_EQ(dst.Stacks[2].k[5], 0.25);
  EXPECT_EQ(dst.Stacks[2].LineCount, 9);
  EXPECT_EQ(dst.XT, (std::vector<double>{42}));

  src.Stacks[2].XT = {9};
  // XT alone decides: with one value in it the empty YT is copied too and wipes the {3, 4} kept so
  // far.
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
  // Self-assignment must leave the stack's point in place.
  copy = self;
  EXPECT_EQ(copy.Stacks[2].Points.size(), 1u);
}

TEST(CalRecord, OrderOfSlot) {
  // Slots 7 and -1 lie just outside the table and fall back to 3.
  const int expected[][2] = {{0, 3},  {1, 5},  {2, 9}, {3, 17}, {4, 33},
                             {5, 65}, {6, 25}, {7, 3}, {-1, 3}};
  for (const auto& e : expected) EXPECT_EQ(OrderOfSlot(e[0]), e[1]) << "slot " << e[0];
}

}  // namespace
