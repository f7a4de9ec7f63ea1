/*
 * Exercises the CIniFile store on real files: a test puts bytes on disk, opens a store on them,
 * reads or changes values and compares the results and the bytes left behind. Most stores are
 * built with an absolute path, which reads nothing, so cached-mode tests call Load themselves and
 * direct-mode tests leave it out. A cached store also saves when it is destroyed; tests therefore
 * close the store in an inner block before looking at the file, or set it read-only to keep that
 * last save away. Failing disks and the passing of time are simulated by swapping the process-wide
 * file system or clock, which must be put back in the right order relative to the store's
 * destructor.
 */
#include "calibration/ini_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calibration/testing/data_folder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/system_fixtures.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

// The fixture gives each test its own folder_ object, since googletest builds a new fixture for
// each test. Names passed to Path are relative to that folder, while Put, Get and Lines take what
// they are given and need no folder.
class IniFileTest : public ::testing::Test {
 protected:
  std::wstring Path(const std::wstring& name) const { return folder_.Path(name); }
  static void Put(const std::wstring& path, const std::string& bytes) {
    orv_testing::DataFolder::Put(path, bytes);
  }
  static std::string Get(const std::wstring& path) { return orv_testing::DataFolder::Get(path); }
  static std::vector<std::string> Lines(const std::string& t) {
    return orv_testing::DataFolder::Lines(t);
  }

  orv_testing::DataFolder folder_;
};

// Loads text into a cached store, checks the result code and the saved form.
struct ParseCase {
  const char* name;
  // A std::string and not a char pointer, so that a case can hold a NUL byte; such a case must
  // pass its length explicitly, as the last one does with 17 and 41.
  std::string text;
  // The code Load must return: 1 when a "[FileEnd]" line was met, 0 when the text was read without
  // one.
  int result;
  std::string saved;
};

// The saved form is what SavedFormOf and file comparisons rest on, so a change in any expected
// text here changes every file the store rewrites.
TEST_F(IniFileTest, LoadAndSaveForm) {
  // Values follow the splitting rule at "=": "a=b=c" gives the pieces a, b, c and only the first
  // two count, so a=b is saved; "=x" has the single piece x, which becomes a key with an empty
  // value; "=" has no pieces and vanishes. Sorting compares characters, not numbers, hence Cal17,
  // Cal25, Cal3 and PNT1, PNT10, PNT2. Only CR LF ends a line: the LF-only text is one line with
  // one "=", whose key and value keep their inner line feeds and land in a section with an empty
  // name.
  const ParseCase cases[] = {
      {"markers and spaces", "[FileBegin]\r\n[CalCoefs]\r\nValSize = 80\r\n[FileEnd]\r\n", 1,
       "[FileBegin]\r\n[CalCoefs]\r\nValSize=80\r\n[FileEnd]\r\n"},
      {"equals signs", "[S]\r\na=b=c\r\nb==c\r\n=x\r\n=\r\nd=\r\n", 0,
       "[FileBegin]\r\n[S]\r\na=b\r\nb=c\r\nd=\r\nx=\r\n[FileEnd]\r\n"},
      {"keys before the first header", "k=1\r\n[S]\r\nj=2\r\n", 0,
       "[FileBegin]\r\n[S]\r\nj=2\r\nk=1\r\n[FileEnd]\r\n"},
      {"repeated section dropped whole", "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\na=9\r\nc=3\r\n", 0,
       "[FileBegin]\r\n[S]\r\na=1\r\n[T]\r\nb=2\r\n[FileEnd]\r\n"},
      {"first key wins, case kept", "[S]\r\nKey=1\r\nKEY=2\r\n", 0,
       "[FileBegin]\r\n[S]\r\nKey=1\r\n[FileEnd]\r\n"},
      {"sorted by lower-cased name",
       "[CalCoefs]\r\nb=1\r\n[Cal3]\r\nPNT2=c\r\nPNT10=b\r\nPNT1=a\r\n[Cal25]\r\nx=1\r\n"
       "[Cal17]\r\nx=1\r\n",
       0,
       "[FileBegin]\r\n[Cal17]\r\nx=1\r\n[Cal25]\r\nx=1\r\n[Cal3]\r\nPNT1=a\r\nPNT10=b\r\n"
       "PNT2=c\r\n[CalCoefs]\r\nb=1\r\n[FileEnd]\r\n"},
      {"LF-only is one line", "[FileBegin]\n[CalCoefs]\nValSize = 80\n[FileEnd]\n", 0,
       "[FileBegin]\r\n[]\r\n[FileBegin]\n[CalCoefs]\nValSize=80\n[FileEnd]\r\n[FileEnd]\r\n"},
      {"header name untrimmed, junk ignored", "[ S ]\r\njunk\r\n[a]b]\r\nk=v\r\n", 0,
       "[FileBegin]\r\n[ S ]\r\nk=v\r\n[FileEnd]\r\n"},
      {"only white space", " \t\r\n ", 0, ""},
      {"keys after the end marker", "[S]\r\na=1\r\n[FileEnd]\r\nz=2\r\n", 1,
       "[FileBegin]\r\n[FileEnd]\r\nz=2\r\n[S]\r\na=1\r\n[FileEnd]\r\n"},
      {"NUL byte kept", std::string("[S]\r\na=x\0y\r\nb=2\r\n", 17), 0,
       std::string("[FileBegin]\r\n[S]\r\na=x\0y\r\nb=2\r\n[FileEnd]\r\n", 41)},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = Path(L"parse.ini");
    Put(path, c.text);
    {
      // With an absolute path there is no search for a backup, so the result code on the next line
      // belongs to this text alone.
      CIniFile store(path, true);
      EXPECT_EQ(store.Load(), c.result);
      EXPECT_TRUE(store.IsCached());
      EXPECT_TRUE(store.Save());
      EXPECT_EQ(Get(path), c.saved);
    }
    EXPECT_EQ(Get(path), c.saved);  // the destructor's save writes the same text
  }
}

TEST_F(IniFileTest, LookupsIgnoreCase) {
  const std::wstring path = Path(L"c.cor");
  Put(path, "[FileBegin]\r\n[CalCoefs]\r\nValSize = 80\r\n[FileEnd]\r\n");
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 1);
  // Section and key differ from the file in case, and the value 80 was written with spaces around
  // "=", which must not reach the number.
  EXPECT_EQ(store.GetFloat(L"calcoefs", L"VALSIZE", -1), 80.0f);
  EXPECT_EQ(store.GetString(L"CALCOEFS", L"valsize", L"?"), CString(L"80"));
}

TEST_F(IniFileTest, UnreadableOrEmptyFileChangesNothing) {
  const std::wstring path = Path(L"a.ini");
  Put(path, "[S]\r\nk=1\r\n");
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 0);
  // An empty file gives -1 and leaves the old content in place, unlike a file of white space only,
  // which loads with 0 and gives an empty store (see the parse cases).
  Put(path, "");
  EXPECT_EQ(store.Load(), -1);
  EXPECT_EQ(store.GetInt(L"S", L"k", 7), 1);
  orv::Fs().DeleteFile(path);
  EXPECT_EQ(store.Load(), -1);
  // A failed Load doesn't fall back to the direct mode: the value still comes from the map
  // although the file is gone.
  EXPECT_TRUE(store.IsCached());
  EXPECT_EQ(store.GetInt(L"S", L"k", 7), 1);

  CIniFile fresh(Path(L"none.ini"), true);
  EXPECT_EQ(fresh.Load(), -1);
  EXPECT_FALSE(fresh.IsCached());

  // A FIFO (say a correction file chosen in a file dialog) is no file: refused, not waited on.
  const std::wstring fifo = Path(L"fifo.cor");
  if (orv::testing::MakeFifo(fifo)) {  // POSIX only: Windows keeps pipes apart from files
    CIniFile piped(fifo, true);
    piped.SetReadOnly(true);
    EXPECT_EQ(piped.Load(), -1);
    // Nothing was loaded, so this read takes the direct path, which must refuse the FIFO as well
    // instead of blocking on it.
    EXPECT_EQ(piped.GetString(L"S", L"k", L"none"), L"none");
  }
}

// The default is returned only when the section or key is missing. A value that is present is
// converted as far as it reads as a number: "-12abc" gives -12, "0x10" stops at the x and gives 0,
// and "abc" gives 0. Too large an integer is clamped to 2147483647, while a float that is too
// large becomes infinity.
TEST_F(IniFileTest, CachedValueConversions) {
  const std::wstring path = Path(L"v.ini");
  Put(path,
      "[V]\r\nint= -12abc\r\nhex=0x10\r\nempty=\r\nbig=1e400\r\nnan=nan\r\nword=abc\r\n"
      "huge=99999999999\r\nreal=0.1\r\n");
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 0);
  EXPECT_EQ(store.GetInt(L"V", L"int", 5), -12);
  EXPECT_EQ(store.GetInt(L"V", L"hex", 5), 0);
  EXPECT_EQ(store.GetInt(L"V", L"empty", 5), 0);
  EXPECT_EQ(store.GetInt(L"V", L"huge", 5), 2147483647);
  EXPECT_EQ(store.GetInt(L"V", L"missing", 5), 5);
  EXPECT_EQ(store.GetInt(L"W", L"int", 5), 5);
  EXPECT_EQ(store.GetFloat(L"V", L"empty", 3), 0.0f);  // cached: an empty value is 0
  EXPECT_EQ(store.GetFloat(L"V", L"missing", 3), 3.0f);
  EXPECT_EQ(store.GetFloat(L"V", L"word", 3), 0.0f);
  EXPECT_EQ(store.GetFloat(L"V", L"real", 3), 0.1f);
  EXPECT_TRUE(std::isinf(store.GetFloat(L"V", L"big", 3)));
  EXPECT_TRUE(std::isnan(store.GetFloat(L"V", L"nan", 3)));
  EXPECT_EQ(store.GetString(L"V", L"missing", L"def"), CString(L"def"));
}

// A store keeps a file's bytes as its text where they read one to one as UTF-8 and the decoded
// wide text otherwise (a UTF-16 file, another code page): the two must be the same store. Each
// text is loaded as its bytes and as UTF-16 of what the code page reads from them, and must give
// the same result, save form, values and, after the same writes, the same save.
TEST_F(IniFileTest, FileBytesAndWideTextAreTheSameStore) {
  // Chosen to strain the sorted look-up: names that differ only in case, names that are a prefix
  // of another, and names beyond ASCII, among them a small and a capital accented letter, where
  // comparing UTF-8 bytes and comparing wide characters could disagree.
  const char* keys[] = {"PNT1",
                        "pnt1",
                        "PNT10",
                        "PNT2",
                        "a",
                        "B",
                        "b",
                        "IDS_INFO_ORDER",
                        "ids_info_orderx",
                        "IDS_INFO_\xc3\xa9",
                        "IDS_INFO_z",
                        "\xe4\xb8\xad",
                        "\xc3\xa9",
                        "\xc3\x89",
                        "x y"};
  const char* headers[] = {"[S]", "[s]", "[T]", "[FileEnd]", "[FileBegin]", "[\xc3\xa9]", "[]"};
  // Look-ups use other spellings than the file, a name that is never in it ("new"), and a lone
  // surrogate, which has no valid UTF-8 form and so can't simply be turned into bytes and
  // compared.
  const std::vector<std::wstring> names = {
      L"S",      L"t",      L"PNT1",   L"pnt10", L"b",   L"ids_info_ORDER",
      L"\u4e2d", L"\u00c9", L"\u00e9", L"x y",   L"new", std::wstring(1, wchar_t(0xD800))};
  // The fixed seed makes each run produce the same 300 texts, so a failing round can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Zero to 29 lines; with zero, one file is empty and the other holds just the byte-order mark,
    // and both loads must still agree.
    for (int line = static_cast<int>(rng() % 30); line > 0; --line) {
      if (rng() % 5 == 0) {
        bytes += headers[rng() % std::size(headers)];
      } else {
        bytes += keys[rng() % std::size(keys)];
        bytes += rng() % 4 ? "=" : " = ";
        bytes += rng() % 8 ? std::to_string(rng() % 100) : "\xe4\xb8\xad";
      }
      // About one line in ten ends in a bare line feed and therefore runs on into the next one,
      // which puts headers and further "=" signs inside values.
      bytes += rng() % 10 ? "\r\n" : "\n";
    }
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : orv::FromAnsi(bytes)) {  // UTF-16 LE of the text (BMP only here)
      // Low byte first: the character 4E2D is written as 2D 4E. One unit per character is enough
      // because the texts have nothing above FFFF, even where wchar_t is 32 bits wide.
      utf16 += static_cast<char>(c & 0xFF);
      utf16 += static_cast<char>((c >> 8) & 0xFF);
    }
    SCOPED_TRACE(bytes);
    Put(Path(L"a.ini"), bytes);
    Put(Path(L"b.ini"), utf16);
    CIniFile a(Path(L"a.ini"), true), b(Path(L"b.ini"), true);
    ASSERT_EQ(a.Load(), b.Load());
    for (const std::wstring& section : names) {
      for (const std::wstring& key : names) {
        std::wstring sa, sb;
        ASSERT_EQ(a.GetString(section, key, L"?"), b.GetString(section, key, L"?"));
        // Each store gets its own scratch string: a view may point into it, and with a shared one
        // the second call could overwrite the first result before the comparison.
        ASSERT_EQ(a.GetView(section, key, L"?", &sa), b.GetView(section, key, L"?", &sb));
      }
    }
    if (!a.IsCached()) continue;  // nothing loaded: the direct mode writes each file its own way
    // The pair may or may not exist in the file, so the write below either replaces a loaded value
    // or adds a key, sometimes with its section.
    const std::wstring& section = names[rng() % names.size()];
    const std::wstring& key = names[rng() % names.size()];
    a.SetString(section, key, L"v");
    b.SetString(section, key, L"v");
    std::wstring sa, sb;
    std::string_view in_place;
    EXPECT_EQ(a.GetView(section, key, L"?", &sa), L"v");
    EXPECT_FALSE(a.PeekUtf8(section, key, &in_place));  // a value set since is not the file's
    EXPECT_TRUE(a.Save());
    EXPECT_TRUE(b.Save());
    ASSERT_EQ(Get(Path(L"a.ini")), Get(Path(L"b.ini")));
  }
}

TEST_F(IniFileTest, CachedWritesReachTheDiskOnlyOnSave) {
  const std::wstring path = Path(L"w.ini");
  Put(path, "[Sec]\r\nMixedKey=1\r\n");
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 0);
  // Finds the existing entry despite the different case and replaces its value only; the save
  // below still spells the names Sec and MixedKey as the file did.
  store.SetString(L"SEC", L"mixedkey", L"2");
  store.SetFloat(L"New", L"F", 100.0f);
  store.SetFloat(L"New", L"G", 0.1f);
  store.SetInt(L"New", L"I", -3);
  // Still the text put there at the start: three sets have changed nothing but the map.
  EXPECT_EQ(Get(path), "[Sec]\r\nMixedKey=1\r\n");
  EXPECT_EQ(store.DeleteSection(L"missing"), 0);
  store.SetString(L"Gone", L"k", L"v");
  EXPECT_EQ(store.DeleteSection(L"GONE"), 1);
  ASSERT_TRUE(store.Save());
  // Floats are stored in exponent form with six decimals, so 100 becomes 1.000000e+02. The section
  // Gone, made and deleted between two saves, leaves no trace.
  EXPECT_EQ(Get(path),
            "[FileBegin]\r\n[New]\r\nF=1.000000e+02\r\nG=1.000000e-01\r\nI=-3\r\n"
            "[Sec]\r\nMixedKey=2\r\n[FileEnd]\r\n");
}

// Without a Load nothing is sorted and no markers are added. Sections and keys stay in the order
// they were first written, and the last write, to "Z", changes the value of the existing z where
// it stands and keeps its spelling, giving z=3 ahead of a=2.
TEST_F(IniFileTest, DirectModeWritesAtOnceInCallOrder) {
  const std::wstring path = Path(L"d.ini");
  CIniFile store(path, true);
  store.SetString(L"B", L"z", L"1");
  store.SetInt(L"B", L"a", 2);
  store.SetFloat(L"A", L"f", 100.0f);
  store.SetString(L"B", L"Z", L"3");
  EXPECT_EQ(Lines(Get(path)),
            (std::vector<std::string>{"[B]", "z=3", "a=2", "[A]", "f=1.000000e+02"}));
  EXPECT_FALSE(store.IsCached());
  // Save has no map to write here and must say so; the values above are already in the file.
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(store.GetInt(L"b", L"A", 9), 2);
  EXPECT_EQ(store.GetString(L"B", L"missing", L"def"), CString(L"def"));
  store.SetString(L"A", L"empty", L"");
  EXPECT_EQ(store.GetFloat(L"A", L"empty", 4), 4.0f);  // direct: an empty value gives def
  EXPECT_EQ(store.GetFloat(L"A", L"f", 4), 100.0f);
  EXPECT_NE(store.DeleteSection(L"B"), 0);
  EXPECT_EQ(store.GetInt(L"B", L"a", 9), 9);
}

TEST_F(IniFileTest, SavingAnEmptyMapLeavesAnEmptyFile) {
  const std::wstring path = Path(L"e.ini");
  Put(path, "[S]\r\nk=1\r\n");
  CIniFile store(path, true);
  ASSERT_EQ(store.Load(), 0);
  store.DeleteSection(L"S");
  ASSERT_TRUE(store.Save());
  // An empty map writes no markers at all, so the result has zero bytes, and a later Load of it
  // would return -1.
  EXPECT_EQ(Get(path), "");
}

// Relative-path construction: main file and backup under AutoSave/.
struct BackupCase {
  const char* name;
  const char* main;    // nullptr: missing
  const char* backup;  // nullptr: missing
  bool cached;
  const char* value;         // of [S] k after construction
  // "<missing>" stands for a file that isn't there, as Get reports it.
  const char* main_on_disk;  // after construction
};

TEST_F(IniFileTest, RelativePathUsesACompleteBackup) {
  const char* complete_main = "[S]\r\nk=main\r\n[FileEnd]\r\n";
  // Without "[FileEnd]" a file counts as cut short; it is still used when there is no complete
  // backup to take its place.
  const char* partial_main = "[S]\r\nk=main\r\n";
  const char* complete_backup = "[S]\r\nk=backup\r\n[FileEnd]\r\n";
  const BackupCase cases[] = {
      {"complete main", complete_main, complete_backup, true, "main", complete_main},
      {"partial main, no backup", partial_main, nullptr, true, "main", partial_main},
      {"partial main, complete backup", partial_main, complete_backup, true, "backup",
       complete_backup},
      {"no main, complete backup", nullptr, complete_backup, true, "backup", complete_backup},
      {"neither", nullptr, nullptr, false, "def", "<missing>"},
  };
  for (const BackupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring main = Path(L"config/Test.cfg");
    const std::wstring backup = Path(L"config/AutoSave/Test.cfg");
    // Both files go first, since the cases share their paths and a file left by the previous case
    // would decide this one.
    orv::Fs().DeleteFile(main);
    orv::Fs().DeleteFile(backup);
    if (c.main) Put(main, c.main);
    if (c.backup) Put(backup, c.backup);
    CIniFile store(L"config/Test.cfg", false);
    EXPECT_EQ(store.GetPath(), CString(main));
    EXPECT_EQ(store.IsCached(), c.cached);
    EXPECT_EQ(store.GetString(L"S", L"k", L"def"), CString(orv::FromUtf8(c.value)));
    // The backup replaces the main file on disk during construction, not at the next save: the
    // text is the backup's own and not the store's sorted form with "[FileBegin]".
    EXPECT_EQ(Get(main), c.main_on_disk);
    if (c.backup) {
      EXPECT_EQ(Get(backup), c.backup);
    }
    // Stops the destructor from saving the store's form over the main file.
    store.SetReadOnly(true);
  }
}

// The last two cases pin down how a path is matched: case counts, so lmcpar.cfg is rewritten
// although LmcPar.cfg is not, and the name may stand anywhere in the path, so
// x/config/DlgPar.cfg.old is left alone too.
TEST_F(IniFileTest, DestructorSavesExceptTheHostsParameterFiles) {
  const struct {
    const wchar_t* name;
    bool rewritten;
  } cases[] = {
      {L"config/KmtCAD.cfg", true},  {L"config/KmtCustom.cfg", false},
      {L"config/LmcPar.cfg", false}, {L"config/DlgPar.cfg", false},
      {L"config/lmcpar.cfg", true},  {L"x/config/DlgPar.cfg.old", false},
  };
  // Unsorted and without markers, so any save is bound to change the bytes and shows up in the
  // comparison.
  const std::string text = "[b]\r\nk=1\r\n[a]\r\nk=2\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(orv::ToUtf8(c.name));
    const std::wstring path = Path(c.name);
    Put(path, text);
    { CIniFile store(c.name, false); }
    EXPECT_EQ(Get(path) != text, c.rewritten);
  }
  // A store in the direct mode never writes on destruction.
  { CIniFile store(Path(L"never.ini"), true); }
  EXPECT_FALSE(orv::Fs().FileExists(Path(L"never.ini")));
}

// A full disk or a failing rename while saving: the old file stays whole and Save says false.
TEST_F(IniFileTest, FailedSaveKeepsTheOldFileAndReportsFalse) {
  const std::wstring path = Path(L"keep.cor");
  const std::string old_text = "[FileBegin]\r\n[S]\r\nk=old\r\n[FileEnd]\r\n";
  for (int fault = 0; fault < 3; ++fault) {
    SCOPED_TRACE(fault);
    Put(path, old_text);
    // Declared outside the block so that it outlives the guard that installs it.
    orv::testing::FaultyFileSystem faulty;
    {
      CIniFile store(path, true);
      ASSERT_EQ(store.Load(), 1);
      store.SetString(L"S", L"k", L"new");
      // Installed after Load, so only the save meets the fault. As it is declared after the store,
      // it is also destroyed before it, and the store's destructor runs on the real file system
      // again.
      orv::testing::ScopedFileSystem scoped(&faulty);
      // The three faults are a write that breaks off after 10 bytes, a complete write whose rename
      // fails, and a write that fails at once.
      if (fault == 0) faulty.FailWritesAfterBytes(10);
      if (fault == 1) faulty.FailRenames(true);
      if (fault == 2) faulty.FailNextWrites(1);
      EXPECT_FALSE(store.Save());
      EXPECT_EQ(Get(path), old_text);
      // Needed because the faults are lifted before the destructor runs: its save would succeed
      // and put k=new in the file, and the last check would fail.
      store.SetReadOnly(true);
    }
    EXPECT_EQ(Get(path), old_text);
  }
}

// Direct-mode writes that must rewrite the file do it atomically too.
TEST_F(IniFileTest, FailedDirectWriteKeepsTheOldFile) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the system's functions write past our file system";
  const std::wstring path = Path(L"direct_keep.ini");
  const std::string old_text = "[A]\r\nk=1\r\n[B]\r\nk=2\r\n";
  Put(path, old_text);
  orv::testing::FaultyFileSystem faulty;
  orv::testing::ScopedFileSystem scoped(&faulty);
  faulty.FailRenames(true);
  CIniFile store(path, true);
  // SetString returns nothing, so the failure shows only in the counter; DeleteSection reports its
  // own with 0 and is counted as well, which makes 2.
  store.SetString(L"A", L"k", L"changed");
  EXPECT_EQ(store.DeleteSection(L"A"), 0);
  EXPECT_EQ(store.FailedDirectWrites(), 2);
  EXPECT_EQ(Get(path), old_text);
  // Direct reads go to the file, so the refused value must not be seen here either.
  EXPECT_EQ(store.GetInt(L"A", L"k", 0), 1);
}

TEST_F(IniFileTest, SaveKeepsTheFileMode) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "Windows files have no mode bits";
  const std::wstring path = Path(L"mode.ini");
  Put(path, "[S]\r\nk=1\r\n");
  const std::string narrow = orv::ToUtf8(path);
  // A save replaces the file with a newly written one, which would have default permissions unless
  // the old ones are carried over; 0640 differs from the usual 0644, so a lost mode is noticed.
  ASSERT_EQ(chmod(narrow.c_str(), 0640), 0);
  {
    CIniFile store(path, true);
    ASSERT_EQ(store.Load(), 0);
    ASSERT_TRUE(store.Save());
  }
  struct stat st;
  // Taken after the block, so it covers both the explicit save and the one in the destructor.
  ASSERT_EQ(stat(narrow.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, LockIsWaitedForAndSignalled) {
  orv::VirtualClock clock;
  // The wait is measured on this clock. The checks below are EXPECT and not ASSERT, because an
  // early return would leave the process pointing at a clock that no longer exists.
  orv::Clock* previous = orv::SetProcessClock(&clock);
  const std::wstring path = Path(L"lock.ini");
  Put(path, "[S]\r\nk=1\r\n");
  auto lock = std::make_shared<orv::Event>(false, false);  // held by someone else
  {
    CIniFile store(path, true);
    store.SetLock(lock);
    const int64_t start = clock.NowMs();
    EXPECT_EQ(store.Load(), 0);  // goes on after the wait runs out
    EXPECT_GE(clock.NowMs() - start, 5000);
    EXPECT_TRUE(lock->Wait(0));  // and releases the lock when done
    // The successful Wait above took the lock, so it is given back before Save asks for it.
    lock->Set();
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(lock->Wait(0));
  }
  // Comes after the block because the destructor saves too, and the last Wait has left the lock
  // taken: that save has its own wait to sit out on the virtual clock.
  orv::SetProcessClock(previous);
}

TEST_F(IniFileTest, HostileInputIsHandled) {
  const std::wstring path = Path(L"bad.ini");
  // A megabyte on one line, as a key and as a value.
  std::string text = "[S]\r\n" + std::string(1 << 20, 'k') + "\r\nv=" + std::string(1 << 20, 'x');
  Put(path, text);
  {
    CIniFile store(path, true);
    EXPECT_EQ(store.Load(), 0);
    // The whole megabyte must come back uncut. The line of k before it has no "=" and is dropped
    // as junk.
    EXPECT_EQ(store.GetString(L"S", L"v", L"").GetLength(), 1 << 20);
    store.SetReadOnly(true);
  }
  // 100,000 sections.
  text.clear();
  for (int i = 0; i < 100000; ++i)
    text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  text += "[FileEnd]\r\n";
  Put(path, text);
  {
    CIniFile store(path, true);
    EXPECT_EQ(store.Load(), 1);
    // Looks up the last section written, in the other case, to show that neither the number of
    // sections nor the sorting loses entries.
    EXPECT_EQ(store.GetInt(L"s99999", L"K", -1), 99999);
    EXPECT_TRUE(store.Save());
  }
  // Binary garbage, CR LF included so that it splits into many lines.
  std::mt19937 rng(7);
  text.clear();
  for (int i = 0; i < 200000; ++i) {
    // Of 300 values, 256 give a raw byte, 24 a CR, 10 a LF and 10 an "=". A CR directly followed
    // by a LF then comes up about 600 times in 200,000 characters, enough to make many lines.
    const unsigned r = rng() % 300;
    text += r < 256 ? static_cast<char>(r) : (r < 280 ? '\r' : (r < 290 ? '\n' : '='));
  }
  Put(path, text);
  {
    CIniFile store(path, true);
    EXPECT_GE(store.Load(), 0);
    EXPECT_TRUE(store.Save());
  }
  // Whatever the store made of the garbage, its own saved form must load again.
  CIniFile again(path, true);
  EXPECT_GE(again.Load(), 0);
  again.SetReadOnly(true);
}

// A file beyond the text files' cap (a configuration of a gigabyte, mostly holes) is read by
// nothing: the cached and the direct reads give their defaults, a direct write is refused and
// the file stays as it was, and the store says why, naming the cap. (The direct mode on Windows
// is the system's own profile functions, which read the file themselves.)
TEST_F(IniFileTest, AFileBeyondTheCapIsNotRead) {
  const std::wstring path = Path(L"KmtCAD.cfg");
  Put(path, "[default]\r\nCOR_FILENAME=a.cor\r\n");
  // Grows the file to 1,073,741,824 bytes; the added part reads as zeros, and the valid first
  // lines prove that refusal is by size and not by content.
  std::filesystem::resize_file(orv::testing::SystemPath(path), uint64_t{1} << 30);
  {
    CIniFile store(path, true);
    EXPECT_EQ(store.Load(), -1);
    EXPECT_NE(store.ReadError().find("is larger than 16 MB"), std::string::npos)
        << store.ReadError();
    if (!orv::kWindowsBuild) {
      EXPECT_EQ(store.GetString(L"default", L"COR_FILENAME", L"none"), CString(L"none"));
      store.SetString(L"default", L"COR_FILENAME", L"b.cor");
      // Writing would mean rewriting a file that could not be read, losing the rest of it, so the
      // write is refused and counted.
      EXPECT_EQ(store.FailedDirectWrites(), 1);
    }
  }
  if (!orv::kWindowsBuild) {
    orv::ProfileFlushCache();
    EXPECT_EQ(orv::ProfileGetString(L"default", L"COR_FILENAME", L"none", path), L"none");
    // The unchanged size shows that the refused write neither cut the file short nor replaced it.
    EXPECT_EQ(orv::Fs().Stamp(path).size, uint64_t{1} << 30);
  }
  CIniFile missing(Path(L"none.cfg"), true);
  EXPECT_EQ(missing.Load(), -1);
  // Load gives -1 for a missing file as well; the empty reason is how a caller tells it from a
  // file that exists but was refused.
  EXPECT_EQ(missing.ReadError(), "");
}

TEST(SplitIniText, Pieces) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(orv::SplitIniText(L"  ", L"="), V{});
  EXPECT_EQ(orv::SplitIniText(L" ab ", L"="), V{L"ab"});
  // Traced: the two leading separators go, the rest is cut into "a ", " b", "", "c" and "", and
  // after trimming the two empty pieces are dropped.
  EXPECT_EQ(orv::SplitIniText(L"==a = b==c=", L"="), (V{L"a", L"b", L"c"}));
  EXPECT_EQ(orv::SplitIniText(L"=", L"="), V{});
  EXPECT_EQ(orv::SplitIniText(L"1  2 3 4", L" "), (V{L"1", L"2", L"3", L"4"}));
  EXPECT_EQ(orv::SplitIniText(L"a\r\n\r\n b \r\nc", L"\r\n"), (V{L"a", L"b", L"c"}));
  // A lone CR is not the two-character separator; it disappears only because trimming treats it as
  // white space.
  EXPECT_EQ(orv::SplitIniText(L"a\r", L"\r\n"), V{L"a"});
}

}  // namespace
