/*
 * Exercises the reader and writer of correction files against real files in a temporary data
 * folder, with write faults put in where a save has to fail. A store that has loaded its file
 * works on it as a whole and saves it between markers; one on which Load was not called writes key
 * by key in the direct form, so the calls made before WriteCorFile choose the form under test.
 * Expected values go through the same rounding as the text, since a record does not come back bit
 * for bit. Stores that were only read are set read-only before they go, so that they leave the
 * file alone for the next step.
 */
#include "calibration/cor_file.h"
#include "calibration/cor_plain_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "calibration/testing/data_folder.h"
#include "calibration/testing/sample_record.h"
#include "platform/cstring.h"
#include "platform/numconv.h"
#include "platform/profile.h"
#include "platform/testing/fault_fs.h"
#include "platform/text_codec.h"

namespace {

using orv_testing::DataFolder;
using Lines = std::vector<std::string>;

class CorFileTest : public ::testing::Test {
 protected:
  // A cached store on a file with the given body between the markers, read into record.
  void ReadText(const std::string& body, GalvoCalRecord& record) {
    const std::wstring path = folder_.Path(L"read.cor");
    DataFolder::Put(path, "[FileBegin]\r\n" + body + "[FileEnd]\r\n");
    CIniFile store(path, true);
    // Load returns 1 for a file with both markers, 0 for one without them and -1 for a missing
    // one; the tests below rely on all three.
    ASSERT_EQ(store.Load(), 1);
    EXPECT_TRUE(orv::ReadCorFile(store, record));
    store.SetReadOnly(true);
  }

  DataFolder folder_;
};

// "PNT0" to "PNT<count-1>", all at the origin.
std::string PointLines(int count) {
  // The count decides whether a stack is complete: 9 lines fill the 3 x 3 slot of "Cal3", while 24
  // leave the 5 x 5 slot of "Cal5" one short.
  std::string text;
  for (int j = 0; j < count; ++j) text += "PNT" + std::to_string(j) + "=0 0 0 0\r\n";
  return text;
}

// The keys of a file's lines, values dropped; section headers kept.
Lines KeysOf(const std::string& file) {
  Lines keys;
  for (std::string line : DataFolder::Lines(file)) {
    // A section header has no '=' and stays whole, so the resulting list also shows where each
    // section starts.
    const size_t eq = line.find('=');
    keys.push_back(eq == std::string::npos ? line : line.substr(0, eq));
  }
  return keys;
}

// Compares whole lines, so that "order=3" is not satisfied by a line such as "order=33".
bool HasLine(const std::string& file, const std::string& line) {
  for (const std::string& l : DataFolder::Lines(file)) {
    if (l == line) return true;
  }
  return false;
}

// The keys the writer puts in a stack section, in order, before the scale lines.
Lines StackKeys(int points) {
  // For the first slot this gives 9 points, 19 named values, 20 k and 8 s keys, 56 in all. The
  // order matters, because the direct form is compared key by key.
  Lines keys;
  for (int j = 0; j < points; ++j) keys.push_back("PNT" + std::to_string(j));
  for (const char* k :
       {"order", "grid", "AxisXL", "AxisXR", "AxisYT", "AxisYB", "SXL", "SXR", "SYT", "SYB", "TXL",
        "TXR", "TYT", "TYB", "OX", "OY", "PLX", "PLY", "Y2XAngle"}) {
    keys.push_back(k);
  }
  for (int j = 0; j < 20; ++j) keys.push_back("k" + std::to_string(j));
  for (int j = 0; j < 8; ++j) keys.push_back("s" + std::to_string(j));
  return keys;
}

// A record without points must clear the section of each of the seven slots, or a stack from an
// earlier save would come back on the next read. The unknown key "Foreign" stays, since CalCoefs
// is updated and not replaced.
TEST_F(CorFileTest, DefaultRecordWritesCoefsAndRemovesEveryStack) {
  const std::wstring path = folder_.Path(L"old.cor");
  std::string old = "[CalCoefs]\r\nForeign=1\r\n";
  for (const char* s : {"Cal3", "Cal5", "Cal9", "Cal17", "Cal33", "Cal65", "Cal25"}) {
    old += std::string("[") + s + "]\r\nPNT0=1 2 3 4\r\n";
  }
  DataFolder::Put(path, old);
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 0);
  EXPECT_TRUE(orv::WriteCorFile(store, GalvoCalRecord()));
  // The cached form comes out sorted by key without regard to case, which puts "Foreign" between
  // "caltype" and "nStack", and it gains the markers that the old file lacked.
  EXPECT_EQ(DataFolder::Lines(DataFolder::Get(path)),
            (Lines{"[FileBegin]", "[CalCoefs]", "caltype=2", "Foreign=1", "nStack=0", "order=3",
                   "TagSize=4.000000e+00", "ValSize=8.000000e+01", "WorkSize=1.000000e+02",
                   "[FileEnd]"}));
}

TEST_F(CorFileTest, DirectModeKeepsTheWritersKeyOrder) {
  GalvoCalRecord r;
  r.Stacks[0] = orv_testing::SampleStack(0, r.ValSize);
  tagStack& s = r.Stacks[0];
  // These fractions are exact in binary (0.3125 is 5/16), so the six printed decimals involve no
  // rounding.
  s.Points[0] = {-40.0, 40.0, -40.3125, 40.125};
  s.AxisXL = 0.1;
  // LineCount is larger than the lists, so the shortest list of each axis sets the end: two X
  // entries, but one Y entry because YT holds a single value.
  s.LineCount = 3;
  s.XT = {1, 2};
  s.XA = {1, 2};
  s.XR = {1, 2};
  s.YT = {1};
  s.YA = {1, 2};
  s.YR = {1, 2};
  const std::wstring path = folder_.Path(L"direct.cor");
  {
    // Load is not called, which keeps the store in direct mode: each key reaches the file in the
    // order the writer sets it.
    CIniFile store(path, true);
    EXPECT_TRUE(orv::WriteCorFile(store, r));
    EXPECT_FALSE(store.IsCached());
  }
  Lines expected = {"[CalCoefs]", "WorkSize", "ValSize", "TagSize",
                    "caltype",    "order",    "nStack",  "[Cal3]"};
  for (const std::string& k : StackKeys(9)) expected.push_back(k);
  for (const char* k : {"LineCount", "XT0", "XA0", "XR0", "XT1", "XA1", "XR1", "YT0", "YA0", "YR0"})
    expected.push_back(k);
  const std::string file = DataFolder::Get(path);
  EXPECT_EQ(KeysOf(file), expected);
  EXPECT_TRUE(HasLine(file, "PNT0=-40.000000 40.000000 -40.312500 40.125000")) << file;
  EXPECT_TRUE(HasLine(file, "AxisXL=1.000000e-01"));
  EXPECT_TRUE(HasLine(file, "order=3"));
  EXPECT_TRUE(HasLine(file, "LineCount=3"));
}

TEST_F(CorFileTest, WriterBoundsAndSectionNames) {
  GalvoCalRecord r;
  // Slot 2 takes 9 x 9 = 81 points, so PNT80 is the last one written and the other 19 are dropped.
  r.Stacks[2].Points.resize(100);  // more than 9 x 9
  r.Stacks[6] = orv_testing::SampleStack(6, r.ValSize);
  // The section and its "order" value both follow from the slot: slot 6 is written as "Cal25" with
  // order=25, although the stack says 3.
  r.Stacks[6].order = 3;  // the slot decides, not the stack
  tagStack& s0 = r.Stacks[0];
  s0.Points.resize(1);
  // LineCount allows 21 entries, but XA ends after 3 and the Y lists after 2, so X stops at index
  // 2 and Y at index 1.
  s0.LineCount = 21;
  s0.XT.assign(5, 0.0);
  s0.XA.assign(3, 0.0);  // shorter than XT: never read past its end
  s0.XR.assign(5, 0.0);
  s0.YT.assign(2, 0.0);
  s0.YA.assign(2, 0.0);
  s0.YR.assign(2, 0.0);
  const std::wstring path = folder_.Path(L"bounds.cor");
  // A stack that has points is written over its old section without clearing it first. With one
  // point in the record, the old PNT5 therefore stays beside the new PNT0.
  DataFolder::Put(path, "[Cal3]\r\nPNT5=old\r\nXT9=old\r\nNote=kept\r\n");
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 0);
  orv::WriteCorFile(store, r);
  EXPECT_EQ(r.Stacks[6].order, 3);  // the record itself is not changed

  EXPECT_FALSE(store.GetString(L"Cal9", L"PNT80", L"").IsEmpty());
  EXPECT_TRUE(store.GetString(L"Cal9", L"PNT81", L"").IsEmpty());
  EXPECT_EQ(store.GetInt(L"Cal25", L"order", 0), 25);
  EXPECT_FALSE(store.GetString(L"Cal25", L"PNT624", L"").IsEmpty());
  for (const wchar_t* key : {L"XT2", L"XA2", L"XR2", L"YT1", L"YA1", L"YR1"})
    EXPECT_FALSE(store.GetString(L"Cal3", key, L"").IsEmpty()) << key;
  for (const wchar_t* key : {L"XT3", L"XA3", L"XR3", L"YT2"})
    EXPECT_TRUE(store.GetString(L"Cal3", key, L"").IsEmpty()) << key;
  // Keys beyond what was written survive.
  EXPECT_EQ(store.GetString(L"Cal3", L"PNT5", L""), CString(L"old"));
  EXPECT_EQ(store.GetString(L"Cal3", L"XT9", L""), CString(L"old"));
  EXPECT_EQ(store.GetString(L"Cal3", L"Note", L""), CString(L"kept"));
}

// The writer tells whether the record reached the file; a failure leaves the old file whole, also
// a new or empty one that the record goes to in the direct form.
TEST_F(CorFileTest, WriterReportsWhetherTheFileWasWritten) {
  const GalvoCalRecord record = orv_testing::SampleRecord({0, 1});
  const std::string old_text = "[FileBegin]\r\n[CalCoefs]\r\nWorkSize=1\r\n[FileEnd]\r\n";
  enum Before { kCached, kMissing, kEmpty };
  enum Fault { kNone, kRenames, kFullDisk, kFillsUp };
  const struct {
    const char* name;
    Before before;
    Fault fault;
    bool ok;
  } cases[] = {
      {"cached", kCached, kNone, true},
      {"cached, rename fails", kCached, kRenames, false},
      {"cached, disk full", kCached, kFullDisk, false},
      {"direct", kMissing, kNone, true},
      {"direct, writes fail", kMissing, kFullDisk, false},
      {"direct, disk fills up", kMissing, kFillsUp, false},
      {"direct, rename fails", kMissing, kRenames, false},
      {"direct over an empty file", kEmpty, kNone, true},
      {"direct over an empty file, disk fills up", kEmpty, kFillsUp, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = folder_.Path(L"w.cor");
    orv::Fs().DeleteFile(path);
    if (c.before == kCached) DataFolder::Put(path, old_text);
    if (c.before == kEmpty) DataFolder::Put(path, "");
    const std::string before = DataFolder::Get(path);
    // All cases share one path, so anything the profile functions still hold from the previous
    // case's file has to go before the next store opens it.
    orv::ProfileFlushCache();
    orv::testing::FaultyFileSystem faulty;
    {
      CIniFile store(path, true);
      if (c.before == kCached) {
        // Loading comes before the fault is installed, so that only the write can fail.
        ASSERT_EQ(store.Load(), 1);
      }
      orv::testing::ScopedFileSystem scoped(&faulty);
      if (c.fault == kRenames) faulty.FailRenames(true);
      if (c.fault == kFullDisk) faulty.FailWritesAfterBytes(0);
      // The 34 points of the two stacks need more than 1000 bytes by themselves, so the disk fills
      // up in the middle of the record. A write straight into the target file would leave a torn
      // file here.
      if (c.fault == kFillsUp) faulty.FailWritesAfterBytes(1000);  // a part of the record fits
      EXPECT_EQ(orv::WriteCorFile(store, record), c.ok);
      // The fault ends before the store does, because locals go in reverse order. Read-only keeps
      // the store from writing its unsaved record to the real file as it goes, which would spoil
      // the comparison below.
      store.SetReadOnly(true);
    }
    if (!c.ok) {
      EXPECT_EQ(DataFolder::Get(path), before);
    } else {
      CIniFile check(path, true);
      // The cached form loads with 1 and the direct one with 0; only -1, no file, would be wrong
      // here.
      ASSERT_GE(check.Load(), 0);
      GalvoCalRecord read;
      orv::ReadCorFile(check, read);
      EXPECT_EQ(read.Stacks[1].Points.size(), 25u);
      check.SetReadOnly(true);
    }
  }
}

// work_size is put into the record before the read, as the bodies carry no WorkSize; val_size is
// what the read must then produce.
struct CoefsCase {
  const char* name;
  std::string body;
  double work_size;
  double val_size;
};

// A missing or negative ValSize is derived from WorkSize, while zero counts as a value. Most sizes
// here fit 84 % cut down to a multiple of ten: 150 gives 126, so 120, and 300 gives 252, so 250.
// The size 205 is a case of its own, at 165 where that rule would give 170.
TEST_F(CorFileTest, ValSizeIsReadOrDerived) {
  const CoefsCase cases[] = {
      {"negative", "[CalCoefs]\r\nValSize=-5\r\n", 100, 80},
      {"zero kept", "[CalCoefs]\r\nValSize=0\r\n", 100, 0},
      {"read", "[CalCoefs]\r\nValSize=7.500000e+01\r\n", 100, 75},
      {"missing, 205", "", 205, 165},
      {"missing, 150", "", 150, 120},
      {"missing, 300", "", 300, 250},
      {"missing, 99", "", 99, 80},
      {"missing, huge field", "", 1e300, std::trunc(1e300 * 0.84 / 10) * 10},
  };
  for (const CoefsCase& c : cases) {
    SCOPED_TRACE(c.name);
    GalvoCalRecord r;
    r.WorkSize = c.work_size;
    ReadText(c.body, r);
    EXPECT_EQ(r.ValSize, c.val_size);
    EXPECT_EQ(r.WorkSize, c.work_size);
  }
  // Not a number in the field size or in the file: no undefined conversion, NaN stays NaN.
  GalvoCalRecord r;
  // The size derived from NaN must be NaN as well, and the scale lines must still get their 21
  // entries, so their number cannot depend on the field size.
  r.WorkSize = NAN;
  ReadText("[Cal3]\r\n" + PointLines(9), r);
  EXPECT_TRUE(std::isnan(r.ValSize));
  EXPECT_EQ(r.Stacks[0].XT.size(), 21u);
  GalvoCalRecord q;
  ReadText("[CalCoefs]\r\nValSize=nan\r\nTagSize=1e400\r\ncaltype=1e400\r\n", q);
  EXPECT_TRUE(std::isnan(q.ValSize));
  EXPECT_TRUE(std::isinf(q.TagSize));
  // The result is 1, the value a missing caltype also gives, and not the 2 that a new record
  // starts with.
  EXPECT_EQ(q.caltype, 1);
}

// With no file at all, the general values go to their defaults and the points are removed, but a
// stack's other parameters stay, since they are read only for a complete stack. Note that caltype
// becomes 1 here, while a new record has 2.
TEST_F(CorFileTest, MissingFileGivesDefaultsAndEmptiesStacks) {
  GalvoCalRecord r = orv_testing::SampleRecord({0, 3});
  r.caltype = 5;
  r.order = 17;
  r.TagSize = 9;
  r.Stacks[3].AxisXL = 7;
  CIniFile store(folder_.Path(L"none.cor"), true);
  EXPECT_EQ(store.Load(), -1);
  orv::ReadCorFile(store, r);
  EXPECT_EQ(r.ValSize, 80.0);
  EXPECT_EQ(r.TagSize, 4.0);
  EXPECT_EQ(r.caltype, 1);
  EXPECT_EQ(r.order, 3);
  EXPECT_EQ(r.nStack, 0);
  for (int slot = 0; slot < kStackCount; ++slot) {
    EXPECT_TRUE(r.Stacks[slot].Points.empty());
    EXPECT_EQ(r.Stacks[slot].order, OrderOfSlot(slot));
  }
  EXPECT_EQ(r.Stacks[3].AxisXL, 7.0);
  EXPECT_EQ(r.Stacks[0].XT.size(), 21u);  // scale lines of an incomplete stack stay
}

// With 25 points the stack is complete: keys in the file are taken and missing ones get defaults.
// With 24 the points are kept, but the parameters stay as the record had them. The order comes
// from the slot in both cases.
TEST_F(CorFileTest, OnlyCompleteStacksReadTheirParameters) {
  for (int points : {25, 24}) {
    SCOPED_TRACE(points);
    GalvoCalRecord r;
    r.Stacks[1].AxisXL = 7;
    r.Stacks[1].AxisXR = 7;
    r.Stacks[1].s[3] = 6;
    r.Stacks[1].k[0] = 5;
    ReadText("[Cal5]\r\n" + PointLines(points) + "AxisXL=3\r\ngrid=1\r\ns3=9\r\n", r);
    const tagStack& s = r.Stacks[1];
    EXPECT_EQ(s.Points.size(), static_cast<size_t>(points));
    EXPECT_EQ(s.order, 5);
    if (points == 25) {
      EXPECT_EQ(s.AxisXL, 3.0);
      // AxisXR is not in the file, so it comes from ValSize, itself derived as 80 from the default
      // field of 100; 80 / 2 = 40.
      EXPECT_EQ(s.AxisXR, 40.0);  // half the verification size
      EXPECT_EQ(s.grid, 1);
      EXPECT_EQ(s.SXL, 1.0);
      EXPECT_EQ(s.k[0], 1.0);
      // This is pi/2 rounded to float and widened again, so a double-precision pi/2 would not
      // compare equal.
      EXPECT_EQ(s.Y2XAngle, 1.5707963705062866);
    } else {
      EXPECT_EQ(s.AxisXL, 7.0);
      EXPECT_EQ(s.AxisXR, 7.0);
      EXPECT_EQ(s.k[0], 5.0);
    }
    // The file's s3=9 is ignored even for a complete stack: the writer puts the s values out, but
    // the reader does not take them back.
    EXPECT_EQ(s.s[3], 6.0);  // never read
  }
}

// A point needs exactly four pieces, and a run of spaces separates like one space. Reading stops
// at the first key that is missing or has another count, so later good points are not reached. The
// content of a piece does not matter: "a b c d" still makes a point.
TEST_F(CorFileTest, PointListEndsAtTheFirstBadPoint) {
  const struct {
    const char* name;
    std::string lines;
    size_t points;
  } cases[] = {
      {"double space", "PNT0=1  2 3 4\r\n", 1},
      {"three numbers", "PNT0=1 2 3 4\r\nPNT1=1 2 3\r\nPNT2=1 2 3 4\r\n", 1},
      {"five numbers", "PNT0=1 2 3 4 5\r\n", 0},
      {"gap", "PNT0=1 2 3 4\r\nPNT2=1 2 3 4\r\n", 1},
      {"empty value", "PNT0=\r\nPNT1=1 2 3 4\r\n", 0},
      {"not numbers", "PNT0=a b c d\r\n", 1},
      {"ten thousand numbers",
       "PNT0=" +
           [] {
             std::string t;
             // Far more pieces than a point has; the line must be refused for its count, however
             // long it is.
             for (int i = 0; i < 10000; ++i) t += "1.5 ";
             return t;
           }() +
           "\r\n",
       0},
      {"out of range", "PNT0=1e400 -1e400 nan 1e-400\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GalvoCalRecord r;
    ReadText("[Cal3]\r\n" + c.lines, r);
    ASSERT_EQ(r.Stacks[0].Points.size(), c.points);
  }
  // Each piece converts like _wtof: leading sign, hex, trailing text, overflow.
  GalvoCalRecord r;
  ReadText(
      "[Cal3]\r\nPNT0=1  -2 3.5 4e1\r\nPNT1=+5 0x10 .5 7e5x\r\nPNT2=1e400 -0 1e-400 -40.0777\r\n",
      r);
  ASSERT_EQ(r.Stacks[0].Points.size(), 3u);
  const tagCalPoint& p = r.Stacks[0].Points[0];
  EXPECT_EQ(p.xNominal, 1.0);
  EXPECT_EQ(p.yNominal, -2.0);
  EXPECT_EQ(p.xMeasured, 3.5);
  EXPECT_EQ(p.yMeasured, 40.0);
  const tagCalPoint& q = r.Stacks[0].Points[1];
  EXPECT_EQ(q.xNominal, 5.0);
  EXPECT_EQ(q.yNominal, 16.0);
  EXPECT_EQ(q.xMeasured, 0.5);
  EXPECT_EQ(q.yMeasured, 7e5);
  const tagCalPoint& t = r.Stacks[0].Points[2];
  EXPECT_TRUE(std::isinf(t.xNominal));
  EXPECT_TRUE(std::signbit(t.yNominal));
  EXPECT_EQ(t.xMeasured, 0.0);
  // Compared with the converter's own result and not with a literal, so the test does not depend
  // on how its last bit is rounded.
  EXPECT_EQ(t.yMeasured, orv::wtof(L"-40.0777"));
}

// Without a LineCount key there are 21 lines spread over the field of 100: the step is 100 / 20 =
// 5, from -50 at index 0 to 50 at index 20. Each entry is read by itself, so XA3 alone changes
// while the others take the defaults, -100000 for XA and YA and 1 for XR and YR.
TEST_F(CorFileTest, ScaleLinesOfTheFirstStack) {
  GalvoCalRecord r;
  ReadText("[Cal3]\r\n" + PointLines(9) + "XA3=2.5\r\n", r);
  const tagStack& s = r.Stacks[0];
  EXPECT_EQ(s.LineCount, 21);
  ASSERT_EQ(s.XT.size(), 21u);
  for (int j = 0; j < 21; ++j) {
    EXPECT_EQ(s.XT[j], -50.0 + 5 * j);
    EXPECT_EQ(s.YT[j], -50.0 + 5 * j);
    EXPECT_EQ(s.XA[j], j == 3 ? 2.5 : -100000.0);
    EXPECT_EQ(s.YA[j], -100000.0);
    EXPECT_EQ(s.XR[j], 1.0);
    EXPECT_EQ(s.YR[j], 1.0);
  }
  // Other stacks never carry scale lines.
  ReadText("[Cal5]\r\n" + PointLines(25), r);
  EXPECT_TRUE(r.Stacks[1].XT.empty());

  const struct {
    const char* line_count;
    size_t entries;
  } cases[] = {{"1", 0}, {"-7", 0}, {"2", 2}, {"2147483647", 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line_count);
    // The sample record already holds scale lines, so the zero entries expected for 1 and -7 show
    // that the read clears them. The largest int is cut to 10000 entries, which bounds the memory
    // a file can ask for.
    GalvoCalRecord q = orv_testing::SampleRecord({0});
    ReadText("[Cal3]\r\n" + PointLines(9) + "LineCount=" + c.line_count + "\r\n", q);
    EXPECT_EQ(q.Stacks[0].XT.size(), c.entries);
    EXPECT_EQ(q.Stacks[0].YR.size(), c.entries);
  }
}

// What a record holds after a trip through a file: reals as float printed with "%e" (seven
// significant digits) and read back through float, points to six decimals.
double ThroughFloat(double v) {
  // Both float steps and the text between them count, as seven digits cannot tell all floats
  // apart: 1234.5678 is written as 1.234568e+03 and comes back as the float nearest to 1234.568.
  CString text;
  text.Format(L"%e", static_cast<double>(static_cast<float>(v)));
  return static_cast<double>(static_cast<float>(orv::wtof(text.GetString())));
}
double SixDecimals(double v) {
  CString text;
  text.Format(L"%.6f", v);
  return orv::wtof(text.GetString());
}

// The record read back is compared with the rounded form of the written one, never with the raw
// values. The s values are left out because the reader does not read them, and a stack's order is
// checked against its slot.
void ExpectReadBack(const GalvoCalRecord& written, const GalvoCalRecord& read) {
  EXPECT_EQ(read.ValSize, ThroughFloat(written.ValSize));
  EXPECT_EQ(read.TagSize, ThroughFloat(written.TagSize));
  EXPECT_EQ(read.caltype, written.caltype);
  EXPECT_EQ(read.order, written.order);
  EXPECT_EQ(read.nStack, written.nStack);
  for (int slot = 0; slot < kStackCount; ++slot) {
    SCOPED_TRACE(slot);
    const tagStack& w = written.Stacks[slot];
    const tagStack& r = read.Stacks[slot];
    ASSERT_EQ(r.Points.size(), w.Points.size());
    for (size_t j = 0; j < w.Points.size(); ++j) {
      EXPECT_EQ(r.Points[j].xNominal, SixDecimals(w.Points[j].xNominal));
      EXPECT_EQ(r.Points[j].yMeasured, SixDecimals(w.Points[j].yMeasured));
    }
    EXPECT_EQ(r.order, OrderOfSlot(slot));
    EXPECT_EQ(r.grid, w.grid);
    // Pointers to members let one check cover all the named reals, which share the float rounding.
    // A new real field of tagStack has to be added here to be covered.
    for (auto field :
         {&tagStack::AxisXL, &tagStack::AxisXR, &tagStack::AxisYT, &tagStack::AxisYB,
          &tagStack::SXL, &tagStack::SXR, &tagStack::SYT, &tagStack::SYB, &tagStack::TXL,
          &tagStack::TXR, &tagStack::TYT, &tagStack::TYB, &tagStack::OX, &tagStack::OY,
          &tagStack::PLX, &tagStack::PLY, &tagStack::Y2XAngle}) {
      EXPECT_EQ(r.*field, ThroughFloat(w.*field));
    }
    for (int j = 0; j < 20; ++j) EXPECT_EQ(r.k[j], ThroughFloat(w.k[j]));
    // Only the first slot carries scale lines, so there is nothing more to compare for the others.
    if (slot != 0) continue;
    EXPECT_EQ(r.LineCount, w.LineCount);
    ASSERT_EQ(r.XA.size(), w.XA.size());
    for (size_t j = 0; j < w.XA.size(); ++j) {
      EXPECT_EQ(r.XT[j], ThroughFloat(w.XT[j]));
      EXPECT_EQ(r.XA[j], ThroughFloat(w.XA[j]));
      EXPECT_EQ(r.YR[j], ThroughFloat(w.YR[j]));
    }
  }
}

TEST_F(CorFileTest, FullRecordRoundTripsThroughBothModes) {
  const GalvoCalRecord full = orv_testing::FullRecord();
  const std::wstring cached = folder_.Path(L"cached.cor");
  const std::wstring direct = folder_.Path(L"direct.cor");
  // Empty but for its markers, the file loads with 1, which puts the store into cached mode before
  // the record is written.
  DataFolder::Put(cached, "[FileBegin]\r\n[FileEnd]\r\n");
  {
    CIniFile store(cached, true);
    ASSERT_EQ(store.Load(), 1);
    orv::WriteCorFile(store, full);
  }
  {
    CIniFile store(direct, true);
    orv::WriteCorFile(store, full);
  }
  // Equal files would mean that one of the two modes was not exercised and that the loop below
  // tests one form twice.
  EXPECT_NE(DataFolder::Get(cached), DataFolder::Get(direct));
  for (const std::wstring& path : {cached, direct}) {
    SCOPED_TRACE(orv::ToUtf8(path));
    // Both forms are read alike by the store and by the engine's profile functions.
    EXPECT_FALSE(orv::PlainCorTextProblem(DataFolder::Get(path)));
    GalvoCalRecord read;
    // Cached and direct reading of each form.
    for (bool load : {true, false}) {
      // Makes the direct pass read the file itself and not contents held from an earlier pass.
      orv::ProfileFlushCache();
      CIniFile store(path, true);
      if (load) {
        ASSERT_GE(store.Load(), 0);
      }
      orv::ReadCorFile(store, read);
      ExpectReadBack(full, read);
      // A store that has loaded a file without markers would otherwise rewrite it with them, and
      // the second pass would no longer see the direct form.
      store.SetReadOnly(true);
    }
  }
}

// The committed sample files are what the writer makes of the sample records. Run with
// ORV_UPDATE_SAMPLES=1 to write them again.
TEST_F(CorFileTest, CommittedSamplesMatchTheWriter) {
  struct Sample {
    const char* file;
    GalvoCalRecord record;
    bool direct;
  };
  GalvoCalRecord partial = orv_testing::SampleRecord({0, 1});
  // Ten of the 25 points give the corpus a file with an incomplete stack, whose parameters the
  // reader skips.
  partial.Stacks[1].Points.resize(10);
  const Sample samples[] = {
      {"samples/sample.cor", orv_testing::SampleRecord({0, 1, 2, 3}), false},
      {"fuzz/corpus/small_cached.cor", orv_testing::SampleRecord({0, 1}), false},
      {"fuzz/corpus/small_direct.cor", orv_testing::SampleRecord({0, 1}), true},
      {"fuzz/corpus/partial.cor", partial, false},
  };
  // Only the presence of the variable counts, so ORV_UPDATE_SAMPLES=0 also rewrites the samples.
  const bool update = std::getenv("ORV_UPDATE_SAMPLES") != nullptr;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    const std::wstring made = folder_.Path(L"made.cor");
    // The direct sample has to start from no file, or keys of the sample before it could remain in
    // it.
    orv::Fs().DeleteFile(made);
    orv::ProfileFlushCache();
    {
      CIniFile store(made, true);
      if (!s.direct) {
        DataFolder::Put(made, "[FileBegin]\r\n[FileEnd]\r\n");
        ASSERT_EQ(store.Load(), 1);
      }
      orv::WriteCorFile(store, s.record);
    }
    const std::wstring committed = orv::FromUtf8(std::string(ORV_SOURCE_DIR "/") + s.file);
    // In an update run the committed file is replaced before the comparison, so that run checks
    // little more than that the copy was written; a second run without the variable is the real
    // test.
    if (update) DataFolder::Put(committed, DataFolder::Get(made));
    // A plain comparison under EXPECT_TRUE keeps a mismatch from printing both files in full; the
    // message names the sample.
    EXPECT_TRUE(DataFolder::Get(committed) == DataFolder::Get(made))
        << s.file << " differs from what the writer makes; regenerate with ORV_UPDATE_SAMPLES=1";
  }
}

}  // namespace
