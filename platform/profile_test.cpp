#include "platform/profile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/process.h"
#include "platform/profile_text.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

using orv::ProfileDeleteSection;
using orv::ProfileGetInt;
using orv::ProfileGetString;
using orv::ProfileWriteString;
using orv::testing::ReadBytes;
using orv::testing::WriteBytes;

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::SetEnvironment("ORVCALI_CODEPAGE", nullptr);
    orv::ProfileFlushCache();
    file_ = dir_.File(L"KmtCAD.cfg");
  }
  void TearDown() override {
    orv::SetEnvironment("ORVCALI_CODEPAGE", nullptr);
    orv::ProfileFlushCache();
  }
  std::wstring Get(const wchar_t* section, const wchar_t* key) {
    return ProfileGetString(section, key, L"<def>", file_);
  }
  orv::testing::TempFolder dir_;
  std::wstring file_;
};

TEST_F(Profile, ReadRules) {
  WriteBytes(file_,
             "k0=before any section\r\n"
             "  [ SysPar ]  trailing\r\n"
             "ILOGLEVEL = 3 \r\n"
             "Name=\"  quoted  \"\n"
             "Single='x'\r\n"
             "Odd=\"x'\r\n"
             "just a line\r\n"
             "iloglevel=9\r\n"
             "Empty=\r\n"
             "a=b=c\r\n"
             "[default]\r\n"
             "COR_FILENAME=/cal/a.cor\r\n"
             "[SYSPAR]\r\n"
             "Later=lost\r\n");
  EXPECT_EQ(Get(L"syspar", L"iloglevel"), L"3");  // case ignored, first occurrence wins
  EXPECT_EQ(Get(L"SysPar", L"Name"), L"  quoted  ");
  EXPECT_EQ(Get(L"SysPar", L"Single"), L"x");
  EXPECT_EQ(Get(L"SysPar", L"Odd"), L"\"x'");
  EXPECT_EQ(Get(L"SysPar", L"Empty"), L"");
  EXPECT_EQ(Get(L"SysPar", L"a"), L"b=c");
  EXPECT_EQ(Get(L"SysPar", L"just a line"), L"<def>");
  EXPECT_EQ(Get(L"SysPar", L"Later"), L"<def>");  // in a repeated section
  EXPECT_EQ(Get(L"SysPar", L"k0"), L"<def>");
  EXPECT_EQ(Get(L"DEFAULT", L"cor_filename"), L"/cal/a.cor");
  EXPECT_EQ(Get(L"none", L"x"), L"<def>");
  EXPECT_EQ(ProfileGetString(L"a", L"b", L"d", dir_.File(L"missing.cfg")), L"d");
}

TEST_F(Profile, ReadsAreCutTo255Characters) {
  WriteBytes(file_, "[S]\r\nlong=" + std::string(300, 'v') + "\r\n");
  EXPECT_EQ(Get(L"S", L"long"), std::wstring(255, L'v'));
  EXPECT_EQ(ProfileGetString(L"S", L"none", std::wstring(300, L'd'), file_),
            std::wstring(255, L'd'));
}

TEST_F(Profile, GetIntParsing) {
  WriteBytes(file_,
             "[S]\r\nhex=0x1F\r\nHEX=0XfF\r\nneg= -12abc\r\nword=abc\r\nempty=\r\n"
             "quoted=\"7\"\r\nwrap=4294967297\r\nnegHex=-0x10\r\nplus=+5\r\n");
  struct Case {
    const wchar_t* key;
    int value;
  };
  const Case cases[] = {{L"hex", 31},     {L"neg", -12},  {L"word", 0},
                        {L"empty", -1},   {L"quoted", 7}, {L"wrap", 1},
                        {L"negHex", -16}, {L"plus", 5},   {L"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(ProfileGetInt(L"S", c.key, -1, file_), c.value) << c.key;
}

TEST_F(Profile, WritesIntoANewFile) {
  ASSERT_TRUE(ProfileWriteString(L"CalCoefs", L"ValSize", L"80", file_));
  ASSERT_TRUE(ProfileWriteString(L"CalCoefs", L"Order", L"3", file_));
  ASSERT_TRUE(ProfileWriteString(L"Cal3", L"PNT1", L"1.0 2.0", file_));
  EXPECT_EQ(ReadBytes(file_), "[CalCoefs]\r\nValSize=80\r\nOrder=3\r\n[Cal3]\r\nPNT1=1.0 2.0\r\n");
  EXPECT_EQ(Get(L"calcoefs", L"ORDER"), L"3");
  orv::ProfileFlushCache();
  EXPECT_EQ(Get(L"cal3", L"pnt1"), L"1.0 2.0");
}

TEST_F(Profile, WritesKeepEveryOtherByte) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the system's functions rewrite the lines they keep";
  const std::string head = "; comment\n[A]\r\nKey = old\r\n\xFF odd bytes\r\n";
  WriteBytes(file_, head + "[B]\nx=1\n\n; tail\n[C]\r\nc=1");
  // An existing key: replaced in place, its spelling kept.
  ASSERT_TRUE(ProfileWriteString(L"a", L"KEY", L"new", file_));
  EXPECT_EQ(ReadBytes(file_),
            "; comment\n[A]\r\nKey=new\r\n\xFF odd bytes\r\n[B]\nx=1\n\n; tail\n[C]\r\nc=1");
  // A new key: after the section's last key line, not after its trailing lines.
  ASSERT_TRUE(ProfileWriteString(L"B", L"y", L"2", file_));
  EXPECT_EQ(ReadBytes(file_),
            "; comment\n[A]\r\nKey=new\r\n\xFF odd bytes\r\n[B]\nx=1\ny=2\r\n\n; tail\n[C]\r\nc=1");
  // The last section, whose last line has no line end: the line is ended first.
  ASSERT_TRUE(ProfileWriteString(L"C", L"d", L"2", file_));
  ASSERT_TRUE(ProfileWriteString(L"D", L"e", L"3", file_));
  EXPECT_EQ(ReadBytes(file_),
            "; comment\n[A]\r\nKey=new\r\n\xFF odd bytes\r\n[B]\nx=1\ny=2\r\n\n; tail\n"
            "[C]\r\nc=1\r\nd=2\r\n[D]\r\ne=3\r\n");
  EXPECT_EQ(Get(L"B", L"y"), L"2");
  EXPECT_EQ(Get(L"A", L"Key"), L"new");
}

TEST_F(Profile, SeesChangesMadeByOthers) {
  ASSERT_TRUE(ProfileWriteString(L"S", L"k", L"1", file_));
  EXPECT_EQ(Get(L"S", L"k"), L"1");
  WriteBytes(file_, "[S]\r\nk=22\r\n");
  EXPECT_EQ(Get(L"S", L"k"), L"22");
  ASSERT_TRUE(ProfileWriteString(L"S", L"j", L"3", file_));
  EXPECT_EQ(ReadBytes(file_), "[S]\r\nk=22\r\nj=3\r\n");
}

TEST_F(Profile, SeesASameSizeChangeRightAfterARead) {
  WriteBytes(file_, "[S]\r\nk=1\r\n");
  EXPECT_EQ(Get(L"S", L"k"), L"1");
  WriteBytes(file_, "[S]\r\nk=2\r\n");  // in place, same size, likely the same time stamp
  EXPECT_EQ(Get(L"S", L"k"), L"2");
}

TEST_F(Profile, DeleteSection) {
  WriteBytes(file_, "[A]\r\na=1\r\n[B]\r\nb=1\r\n; note\r\n[C]\r\nc=1\r\n");
  ASSERT_TRUE(ProfileDeleteSection(L"b", file_));
  EXPECT_EQ(ReadBytes(file_), "[A]\r\na=1\r\n[C]\r\nc=1\r\n");
  EXPECT_EQ(Get(L"C", L"c"), L"1");
  EXPECT_TRUE(ProfileDeleteSection(L"none", file_));
  ASSERT_TRUE(ProfileDeleteSection(L"C", file_));
  EXPECT_EQ(ReadBytes(file_), "[A]\r\na=1\r\n");
  EXPECT_TRUE(ProfileDeleteSection(L"A", dir_.File(L"missing.cfg")));
  EXPECT_FALSE(orv::Fs().FileExists(dir_.File(L"missing.cfg")));
}

TEST_F(Profile, TextInTheCodePage) {
  // Windows: the system's code page, 936 when the test runs under a Chinese locale
  // (platform_cp936_test); POSIX: the code page the setting names.
  if (orv::kWindowsBuild && orv::AnsiCodePage() != "CP936")
    GTEST_SKIP() << "needs code page 936 (platform_cp936_test)";
  orv::SetEnvironment("ORVCALI_CODEPAGE", "GBK");
  ASSERT_TRUE(ProfileWriteString(L"振镜", L"名称", L"振镜检定", file_));
  EXPECT_EQ(ReadBytes(file_),
            "[\xD5\xF1\xBE\xB5]\r\n\xC3\xFB\xB3\xC6=\xD5\xF1\xBE\xB5\xBC\xEC\xB6\xA8\r\n");
  orv::ProfileFlushCache();
  EXPECT_EQ(Get(L"振镜", L"名称"), L"振镜检定");
}

TEST_F(Profile, FaultsStrikeAppendsInARow) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the system's functions write past our file system";
  ASSERT_TRUE(ProfileWriteString(L"S", L"a", L"1", file_));  // opens the appender
  orv::testing::FaultyFileSystem faulty;
  orv::testing::ScopedFileSystem installed(&faulty);
  faulty.FailWritesAfterBytes(6);
  EXPECT_TRUE(ProfileWriteString(L"S", L"b", L"2", file_));
  EXPECT_FALSE(ProfileWriteString(L"S", L"c", L"3", file_));  // the disk is full
  EXPECT_EQ(ReadBytes(file_), "[S]\r\na=1\r\nb=2\r\n");
  EXPECT_EQ(Get(L"S", L"c"), L"<def>");
  faulty.Reset();
  EXPECT_TRUE(ProfileWriteString(L"S", L"c", L"3", file_));
  EXPECT_EQ(ReadBytes(file_), "[S]\r\na=1\r\nb=2\r\nc=3\r\n");
}

TEST_F(Profile, FailedWritesLeaveTheFile) {
  const std::string old = "[S]\r\nk=1\r\n[T]\r\nt=1\r\n";
  WriteBytes(file_, old);
  // The system's functions on Windows write past our file system: no faults to inject there.
  if (!orv::kWindowsBuild) {
    orv::testing::FaultyFileSystem faulty;
    orv::testing::ScopedFileSystem installed(&faulty);
    faulty.FailNextWrites(1);
    EXPECT_FALSE(ProfileWriteString(L"S", L"k", L"2", file_));
    EXPECT_EQ(ReadBytes(file_), old);
    EXPECT_EQ(Get(L"S", L"k"), L"1");
    faulty.FailNextWrites(1);
    EXPECT_FALSE(ProfileWriteString(L"T", L"u", L"2", file_));  // an append
    EXPECT_EQ(ReadBytes(file_), old);
    EXPECT_EQ(Get(L"T", L"u"), L"<def>");
  }
  // Text that would change the file's structure is refused.
  EXPECT_FALSE(ProfileWriteString(L"S", L"k", L"2\r\n[Injected]", file_));
  EXPECT_FALSE(ProfileWriteString(L"S", L"a=b", L"2", file_));
  EXPECT_FALSE(ProfileWriteString(L"S]x", L"a", L"2", file_));
  EXPECT_FALSE(ProfileWriteString(L"", L"a", L"2", file_));
  EXPECT_EQ(ReadBytes(file_), old);
  // A folder where the file should be cannot be read, so it is not written either.
  ASSERT_TRUE(orv::Fs().CreateFolderPath(dir_.File(L"dir.cfg")));
  EXPECT_FALSE(ProfileWriteString(L"S", L"k", L"2", dir_.File(L"dir.cfg")));
}

// A batch gives the file the text the single calls give it, but all at once: nothing before the
// commit, and a failed commit leaves the old file.
TEST_F(Profile, BatchWritesWhatTheSingleCallsWriteAtOnce) {
  const std::string old = "; note\r\n[S]\r\nk=1\r\n[Gone]\r\ng=1\r\n[T]\r\nt=1";  // no final LF
  const std::wstring single = dir_.File(L"single.cfg"), batched = dir_.File(L"batched.cfg");
  WriteBytes(single, old);
  WriteBytes(batched, old);
  struct Op {
    const wchar_t* section;
    const wchar_t* key;  // null: delete the section
    const wchar_t* value;
  } const ops[] = {
      {L"S", L"k", L"2"},       // in place
      {L"s", L"K", L"3"},       // in place, the file's spelling kept
      {L"S", L"new", L"4"},     // inserted after the section's last key
      {L"Gone", nullptr, L""},  // removed
      {L"T", L"u", L"5"},       // appended, the last line ended first
      {L"U", L"a", L"6"},       // a new section at the end
      {L"U", L"a", L"6"},       // no change
  };
  orv::ProfileBatch batch(batched);
  for (const Op& op : ops) {
    if (op.key == nullptr) {
      EXPECT_TRUE(ProfileDeleteSection(op.section, single));
      EXPECT_TRUE(batch.DeleteSection(op.section));
    } else {
      EXPECT_TRUE(ProfileWriteString(op.section, op.key, op.value, single));
      EXPECT_TRUE(batch.WriteString(op.section, op.key, op.value));
    }
  }
  EXPECT_FALSE(batch.WriteString(L"S", L"k", L"x\r\n[Injected]"));
  EXPECT_EQ(ReadBytes(batched), old);
  EXPECT_EQ(ProfileGetString(L"T", L"u", L"<def>", batched), L"<def>");  // not there yet

  {
    orv::testing::FaultyFileSystem faulty;
    orv::testing::ScopedFileSystem installed(&faulty);
    faulty.FailWritesAfterBytes(10);  // the disk fills up
    EXPECT_FALSE(batch.Commit());
  }
  EXPECT_EQ(ReadBytes(batched), old);
  ASSERT_TRUE(batch.Commit());
  EXPECT_EQ(ReadBytes(batched), ReadBytes(single));
  EXPECT_EQ(ProfileGetString(L"T", L"u", L"<def>", batched), L"5");

  // A new file gets the whole text or nothing.
  const std::wstring fresh = dir_.File(L"fresh.cfg");
  orv::ProfileBatch into_new(fresh);
  EXPECT_TRUE(into_new.DeleteSection(L"X"));
  EXPECT_TRUE(into_new.WriteString(L"X", L"a", L"1"));
  EXPECT_FALSE(orv::Fs().FileExists(fresh));
  ASSERT_TRUE(into_new.Commit());
  EXPECT_EQ(ReadBytes(fresh), "[X]\r\na=1\r\n");
}

// One table of direct-mode writes, run through the direct calls (the system's own on Windows)
// and through our own engine: both give these bytes.
TEST_F(Profile, DirectModeTableGivesTheSameBytesOnEverySystem) {
  struct Write {
    const wchar_t *section, *key, *value;  // key null: delete the section
  };
  struct Case {
    const char* start;  // null: no file
    std::vector<Write> writes;
    const char* want;
  };
  const Case cases[] = {
      {nullptr, {{L"CalCoefs", L"XScale", L"1.000000"}, {L"CalCoefs", L"YScale", L"0.5"}},
       "[CalCoefs]\r\nXScale=1.000000\r\nYScale=0.5\r\n"},
      {"[A]\r\nk=1\r\n[B]\r\nb=1\r\n",
       {{L"a", L"K", L"2"}, {L"A", L"new", L"x y"}, {L"C", L"c", L""}},
       "[A]\r\nk=2\r\nnew=x y\r\n[B]\r\nb=1\r\n[C]\r\nc=\r\n"},
      {"[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n",
       {{L"B", nullptr, nullptr}, {L"A", L"a", L"p q"}},
       "[A]\r\na=p q\r\n[C]\r\nc=1\r\n"},
      {"[S]\r\nk=1\r\n", {{L"S", L"k", L"1"}, {L"T", L"t", L"-0.000123"}},
       "[S]\r\nk=1\r\n[T]\r\nt=-0.000123\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring direct = dir_.File(L"direct" + std::to_wstring(n) + L".cfg");
    const std::wstring ours = dir_.File(L"ours" + std::to_wstring(n++) + L".cfg");
    if (c.start != nullptr) {
      WriteBytes(direct, c.start);
      WriteBytes(ours, c.start);
    }
    for (const Write& w : c.writes) {
      if (w.key == nullptr) {
        EXPECT_TRUE(ProfileDeleteSection(w.section, direct));
        EXPECT_TRUE(orv::TextProfileDeleteSection(w.section, ours));
      } else {
        EXPECT_TRUE(ProfileWriteString(w.section, w.key, w.value, direct));
        EXPECT_TRUE(orv::TextProfileWriteString(w.section, w.key, w.value, ours));
      }
    }
    SCOPED_TRACE(n);
    EXPECT_EQ(ReadBytes(direct), c.want);
    EXPECT_EQ(ReadBytes(ours), c.want);
  }
}

}  // namespace
