// The orvcali tool run as a user runs it: exit status, messages and the files it leaves. The
// same tests run on Linux and under Wine; what a system lacks (FIFOs, links, file size limits)
// or a build lacks (pictures without Cairo, the camera without OpenCV) is left out where it
// comes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calibration/testing/data_folder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/testing/system_fixtures.h"
#include "platform/text_codec.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/name_flipper.h"
#include "platform/testing/write_traps.h"
#endif

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

// The words of a command line as a POSIX shell splits it: blanks separate, '...' and "..." quote
// (no escapes inside; enough for the tests' lines).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'' || c == '"') {
      const size_t end = line.find(c, i + 1);
      word += line.substr(i + 1, end - i - 1);
      i = end == std::string::npos ? line.size() : end;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// Whether the build has what the command line's command needs: pictures (Cairo) for report and
// --report, OpenCV for the camera commands. A build without them answers "not in this build"
// (CommandsNotInTheBuildSaySo).
bool InBuild(const std::string& args) {
  if (!ORVCALI_HAS_PICTURES &&
      (args.rfind("report", 0) == 0 || args.find("--report") != std::string::npos)) {
    return false;
  }
  return ORVCALI_HAS_CAMERA || (args.rfind("camera", 0) != 0 && args.rfind("sim ccd", 0) != 0);
}

// A device to name where a file is expected, and the micrometre in the C locale's messages.
const char* const kDevice = orv::kWindowsBuild ? "NUL" : "/dev/null";
const char* const kPlainUm = orv::kWindowsBuild ? "\xC2\xB5m" : "um";

// The tool under test: the build's, or the copy ORVCALI_TEST_TOOL names (the unpacked zip's or the
// installed one, which cmake/windows_fault_tests.sh runs these tests against). The shell lines
// of the POSIX-only tests keep the build's.
std::wstring ToolFile() {
  const char* copy = std::getenv("ORVCALI_TEST_TOOL");
  return orv::AbsolutePath(orv::FromUtf8(copy != nullptr && *copy != '\0' ? copy : ORVCALI_BIN));
}

class CliTest : public testing::Test {
 protected:
  // Runs the tool in the test's folder with standard input from input. env is how a shell would
  // set the environment before the command: "NAME=VALUE ..." or "env -u NAME ... NAME=VALUE".
  // folder: a folder of the test's to run it in instead.
  Result Run(const std::string& args, const std::string& input = "",
             const std::string& env = "", const std::wstring& folder = L"") {
    Write("stdin.txt", input);
    orv::testing::ProgramRun run;
    run.program = ToolFile();
    run.args = Words(args);
    run.folder = dir.Path(folder);
    const std::vector<std::string> words = Words(env);
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i] == "env") continue;
      if (words[i] == "-u" && i + 1 < words.size()) {
        run.env.emplace_back(words[++i], std::nullopt);
        continue;
      }
      const size_t eq = words[i].find('=');
      if (eq != std::string::npos) run.env.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
    }
    run.stdin_file = dir.Path(L"stdin.txt");
    run.stdout_file = dir.Path(L"stdout.txt");
    run.stderr_file = dir.Path(L"stderr.txt");
    const int status = orv::testing::RunProgram(run);
    return {status, Read("stdout.txt"), Read("stderr.txt")};
  }
#if !defined(_WIN32)
  // Runs a shell's command line in the test's folder (a file size limit, a pipe, /dev/full).
  int Shell(const std::string& line) {
    const std::string cmd = "cd " + orv::ToUtf8(dir.Path(L"")) + " && bash -c '" + line + "'";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
#endif
  void Write(const std::string& name, const std::string& bytes) {
    dir.Put(dir.Path(orv::DecodePath(name)), bytes);
  }
  std::string Read(const std::string& name) { return dir.Get(dir.Path(orv::DecodePath(name))); }
  bool Exists(const std::string& name) {
    const std::wstring path = dir.Path(orv::DecodePath(name));
    return orv::Fs().FileExists(path) || orv::Fs().FolderExists(path);
  }
  // The nine points of a 3 x 3 grid over 80 mm, measured 0.1 % large.
  static std::string NineLines() {
    std::string text;
    int row = 1;
    for (int y : {40, 0, -40}) {
      for (int x : {-40, 0, 40}) {
        char line[64];
        std::snprintf(line, sizeof line, "%d %.4f %.4f\r\n", row++, x * 1.001 + 0.003,
                      y * 1.001 - 0.002);
        text += line;
      }
    }
    return text;
  }
  // The 3 x 3 correction file fitted from NineLines(), as written by fit.
  std::string GoodCor() {
    Write("nine.txt", NineLines());
    const Result r = Run("fit --points 3 --area 80 --field 100 -o good.cor nine.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    return Read("good.cor");
  }
  // The files in the test's folder, apart from the run's own.
  std::vector<std::wstring> Files() {
    std::vector<std::wstring> files;
    for (const std::wstring& f : orv::Fs().ListFiles(dir.Path(L"")))
      if (f != L"stdin.txt" && f != L"stdout.txt" && f != L"stderr.txt") files.push_back(f);
    return files;
  }
  orv_testing::DataFolder dir;
};

// Replaces the line of text that starts with key (up to its line end) by line; "" drops it.
std::string WithLine(std::string text, const std::string& key, const std::string& line) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return text;
  const size_t end = text.find("\r\n", at) + 2;
  return text.replace(at, end - at, line.empty() ? "" : line + "\r\n");
}

TEST_F(CliTest, FitRejectsBadInputWithoutWritingAFile) {
  std::string four_fields = NineLines();
  four_fields.replace(four_fields.find("5 "), 2, "5 1 ");
  std::string letters = NineLines();
  letters.replace(letters.find("3 40.0430"), 9, "3 abc");
  std::string comma = NineLines();
  comma.replace(comma.find("2 0.0030"), 8, "2 0,0030");
  std::string missing_row = NineLines();
  missing_row.replace(missing_row.find("9 "), 2, "5 ");
  struct Case {
    const char* what;
    std::string measured;
    std::string args;
    std::string message;
  };
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  const std::string device = kDevice;
  const Case cases[] = {
      {"too few lines", NineLines().substr(0, NineLines().rfind("9 ")), fit + "-o out.cor m.txt",
       "m.txt: wrong number of lines (8 lines; a 3 x 3 file has 9 to 11)"},
      {"too many lines", NineLines() + "1 2\n2 3\n3 4\n", fit + "-o out.cor m.txt",
       "wrong number of lines"},
      {"four fields", four_fields, fit + "-o out.cor m.txt", "m.txt:5: wrong number of fields"},
      {"letters", letters, fit + "-o out.cor m.txt", "m.txt:3: row 3: 'abc' is not a number"},
      {"decimal comma", comma, fit + "-o out.cor m.txt",
       "m.txt:2: row 2: '0,0030' has a decimal comma"},
      {"beyond single precision", WithLine(NineLines(), "\n6 ", "\n6 1e308 0"),
       fit + "-o out.cor m.txt", "m.txt:6: row 6: '1e308' is beyond the range of a measured value"},
      {"a million lines", [] {
         std::string text = NineLines();
         for (int k = 0; k < 1'000'000; ++k) text += "1\n";
         return text;
       }(),
       fit + "-o out.cor m.txt", "m.txt: wrong number of lines (more than 11 lines;"},
      {"row without value", missing_row, fit + "-o out.cor m.txt", "no measured value for row 9"},
      {"missing -o folder", NineLines(), fit + "-o nowhere/out.cor m.txt", "does not exist"},
      {"no -o", NineLines(), fit + "m.txt", "orvcali: fit: --output is required"},
      {"empty -o", NineLines(), fit + "-o '' m.txt", "-o \"\": an empty file name"},
      {"-o a device", NineLines(), fit + "-o " + device + " m.txt", "is a character device"},
      {"-o a folder", NineLines(), fit + "-o . m.txt", "is a folder"},
      {"measured a folder", "", fit + "-o out.cor .", "orvcali: fit: .: is a folder"},
      {"measured a device", "", fit + "-o out.cor " + device,
       device + ": is a character device"},
      {"seed is no fit option", NineLines(), fit + "--seed 3 -o out.cor m.txt",
       "unknown option --seed"},
      {"bad point count", NineLines(), "fit --points 4 --area 80 --field 100 -o out.cor m.txt",
       "--points 4: must be one of"},
      {"area beyond field", NineLines(), "fit --points 3 --area 120 --field 100 -o out.cor m.txt",
       "--area"},
      {"unknown option", NineLines(), "fit --pionts 3 --area 80 --field 100 -o out.cor m.txt",
       "orvcali: fit: unknown option --pionts"},
      {"no measured file", "", fit + "-o out.cor none.txt", "none.txt: no such file"},
      {"missing base", NineLines(), fit + "--base none.cor -o out.cor m.txt",
       "none.cor: no such file"},
      {"missing through", NineLines(), fit + "--through none.cor -o out.cor m.txt",
       "none.cor: no such file"},
      // Stands for an unreadable file (the tests may run as root, who reads any file).
      {"through a folder", NineLines(), fit + "--through . -o out.cor m.txt", ".: is a folder"},
  };
  for (const Case& c : cases) {
    if (!c.measured.empty()) Write("m.txt", c.measured);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_FALSE(Exists("out.cor")) << c.what;
    EXPECT_FALSE(Exists("nowhere")) << c.what;
  }
}

// The messages follow ORVCALI_LANG, else the locale (English without a Chinese one), and never
// mix: the measured-value file's faults in English carry no Chinese, in Chinese the dialogs'
// literal with its detail in Chinese.
TEST_F(CliTest, MessagesAreInOneLanguage) {
  Write("m.txt", NineLines().substr(0, NineLines().rfind("9 ")));
  const std::string fit = "fit --points 3 --area 80 --field 100 -o out.cor m.txt";
  const std::string en = "m.txt: wrong number of lines (8 lines; a 3 x 3 file has 9 to 11)";
  const std::string zh = "m.txt: 文件行数不对 (8 行; 3 x 3 的文件有 9 到 11 行)";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"ORVCALI_LANG=en ", en},
      {"ORVCALI_LANG=zh_CN ", zh},
  };
  if (!orv::kWindowsBuild) {
    cases.insert(cases.end(), {
        {"env -u ORVCALI_LANG LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8 ", zh},
        {"env -u ORVCALI_LANG LC_ALL= LC_MESSAGES= LANG=C.UTF-8 ", en},
        {"env -u ORVCALI_LANG -u LC_ALL -u LC_MESSAGES -u LANG ", en},
    });
  } else {
    // Windows: the user's display language (this process's, the same session's), whatever the
    // locale's variables say; a Windows machine sets none of them (Wine passes its own on).
    // orvcali_cli_test runs with an English display language, orvcali_cli_test_zh with Chinese.
    const bool chinese = orv::UserLanguage().rfind("zh", 0) == 0;
    const std::string ui = chinese ? zh : en;
    cases.insert(cases.end(), {
        {"env -u ORVCALI_LANG -u LC_ALL -u LC_MESSAGES -u LANG ", ui},
        {std::string("env -u ORVCALI_LANG LANG=") + (chinese ? "C.UTF-8 " : "zh_CN.UTF-8 "), ui},
    });
  }
  for (const auto& [env, message] : cases) {
    const Result r = Run(fit, "", env);
    EXPECT_EQ(r.status, 2) << env;
    EXPECT_NE(r.err.find(message), std::string::npos) << env << "\n" << r.err;
    if (message == en) {
      for (unsigned char ch : r.err) EXPECT_LT(ch, 0x80) << env << "\n" << r.err;
    }
  }
}

// True when text holds a CJK character (the ideographs and the full-width forms).
bool HasCjk(const std::string& text) {
  const std::wstring wide = orv::FromUtf8(text);
  return std::any_of(wide.begin(), wide.end(), [](wchar_t c) {
    return (c >= 0x3000 && c <= 0x9fff) || (c >= 0xff00 && c <= 0xffef);
  });
}

// The English words of text that are not in allowed: runs of two or more ASCII letters, with the
// option names (--points, -o) and words in capitals (MEASURED, FILE) left out.
std::vector<std::string> StrayWords(const std::string& text, const std::string& allowed) {
  std::vector<std::string> stray;
  const std::string padded = " " + allowed + " ";
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '-' && i + 1 < text.size() &&
        (std::isalpha(text[i + 1]) || text[i + 1] == '-')) {
      while (i < text.size() && (std::isalnum(text[i]) || text[i] == '-')) ++i;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    const std::string word = text.substr(i, end - i);
    const bool capitals =
        std::all_of(word.begin(), word.end(), [](char c) { return std::isupper(c); });
    if (word.size() > 1 && !capitals && padded.find(" " + word + " ") == std::string::npos)
      stray.push_back(word);
    i = end;
  }
  return stray;
}

// Every fault of the command line, CLI11's own among them, reads in the one language chosen:
// no CJK in English; in Chinese no English word but the option names, the values and file
// names typed, the command names and the units.
TEST_F(CliTest, UsageErrorsAreInOneLanguage) {
  const std::string fit = "fit --area 80 --field 100 -o o.cor ";
  const char* const lines[] = {
      "--frob",                                         // unknown option
      "frobnicate",                                     // unknown command
      "fit",                                            // a required option missing
      "fit m.txt --points",                             // an option without its value
      "fit --area 80 --field 100 -o o.cor --points",    // the same at the end
      "fit --points 3 --area 80 --field 100 -o o.cor",  // the positional missing
  };
  const std::string with_fit[] = {
      "--points x m.txt",              // not a number
      "--points 3 --points 5 m.txt",   // given twice
      "--points 3 m.txt extra",        // an argument too many
      "--points 7 m.txt",              // a number out of the list
      "--points 3 --area 800 m.txt",   // a size out of range
      "--points 3 --quiet=abc m.txt",  // a flag given a value
  };
  std::vector<std::string> cases(std::begin(lines), std::end(lines));
  for (const std::string& tail : with_fit) cases.push_back(fit + tail);
  cases.push_back("sim measure --seed abc --points 3 --area 80 --field 100");
  cases.push_back("report x.cor --scale-um abc -o o.svg");
  cases.push_back("sim verify x.cor --field 100 --area 80 --scale-um 0 --report r.svg");
  // The commands' own checks of their command line.
  for (const char* line : {
           "map -",                                                  // the points' stream
           "report - -o o.svg",                                      // a file, not '-'
           "sim verify x.cor --field 100 --area 80 --grid 1",        // out of range
           "sim verify x.cor --field 100 --area 80 --grid 3",        // no point in the area
           "sim verify x.cor --field 100 --area 80 --scale-um 5",    // without --report
           "sim verify x.cor --field 100 --area 80 --report r.txt",  // not a picture's name
           "fit --points 3 --area 80 --field 100 -o m.txt m.txt",    // the input itself
           "fit --points 9 --area 80 --field 100 --noise-um 0 -o o.cor m.txt",
           "camera calibrate --board 9 --spacing 5 a.png",    // no COLSxROWS
           "camera calibrate --board 2x2 --spacing 5 a.png",  // too few corners
       }) {
    cases.push_back(line);
  }
  Write("m.txt", NineLines());
  const std::string commands =
      "orvcali info fit map sim demo report camera measure verify calibrate mm um cor svg png";
  for (const std::string& args : cases) {
    if (!InBuild(args)) continue;
    const Result en = Run(args, "", "ORVCALI_LANG=en ");
    EXPECT_EQ(en.status, 2) << args << "\n" << en.err;
    EXPECT_FALSE(HasCjk(en.err)) << args << "\n" << en.err;
    EXPECT_GT(StrayWords(en.err, args + " " + commands).size(), 0u) << args << ": no message";
    const Result zh = Run(args, "", "ORVCALI_LANG=zh_CN ");
    EXPECT_EQ(zh.status, 2) << args << "\n" << zh.err;
    EXPECT_TRUE(HasCjk(zh.err)) << args << "\n" << zh.err;
    std::string typed = args;  // "--quiet=abc" types the value abc, "r.txt" the word txt
    for (char& c : typed) c = c == '=' || c == '.' ? ' ' : c;
    const std::vector<std::string> stray = StrayWords(zh.err, typed + " " + commands);
    EXPECT_TRUE(stray.empty()) << args << "\n" << zh.err << "(first: " << stray.front() << ")";
    EXPECT_FALSE(Exists("o.cor") || Exists("o.svg") || Exists("r.svg")) << args;
  }
  // The help's headings follow the language; the option names stay.
  const Result help = Run("fit --help", "", "ORVCALI_LANG=zh_CN ");
  EXPECT_EQ(help.status, 0);
  for (const char* heading :
       {"用法: orvcali fit [选项] MEASURED", "\n参数:\n", "\n选项:\n", "--points N"})
    EXPECT_NE(help.out.find(heading), std::string::npos) << heading << "\n" << help.out;
  EXPECT_EQ(help.out.find("Usage"), std::string::npos) << help.out;
  // So do the descriptions and the marks, and each description starts at the column of the
  // others as a terminal shows it (a Chinese character takes two columns, and three bytes).
  auto columns = [](const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte
      n += c >= 0xE3 && c <= 0xE9 ? 2 : 1;  // U+3000..U+9FFF: CJK
    }
    return n;
  };
  for (const char* row : {"--points N ", "--through ACTIVE.cor ", "-o,--output FILE ", "MEASURED "}) {
    const size_t at = help.out.find("  " + std::string(row));
    ASSERT_NE(at, std::string::npos) << row << "\n" << help.out;
    const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
    const size_t text = line.find_first_not_of(' ', line.find("  ", 2 + std::string(row).size()));
    EXPECT_EQ(columns(line.substr(0, text)), 30u) << line;
    EXPECT_GE(static_cast<unsigned char>(line[text]), 0xE3u) << "not in Chinese: " << line;
  }
  EXPECT_NE(help.out.find("--points N 必需"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("REQUIRED"), std::string::npos) << help.out;
  // Every option and command of every command describes itself in Chinese: a description given
  // as an English literal instead of a table text shows here.
  const Result all = Run("--help-all", "", "ORVCALI_LANG=zh_CN ");
  static const std::regex kRow("^ +[^ ].*?  +([^ ].*)$");
  std::istringstream rows(all.out);
  int described = 0;
  for (std::string line; std::getline(rows, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kRow)) continue;
    ++described;
    const std::string text = m[1].str();
    EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0xE3; }))
        << "not in Chinese: " << line;
  }
  EXPECT_GT(described, 40) << all.out;
  const Result group = Run("sim", "", "ORVCALI_LANG=zh_CN ");
  EXPECT_EQ(group.status, 2);
  EXPECT_NE(group.err.find("\n命令:\n"), std::string::npos) << group.err;
  // English help does not read the table for its headings: they must stay CLI11's own words.
  const std::string english =
      orv::ToUtf8(orv::InstalledFile(orv::FolderOf(ToolFile()), L"lang/en.lng"));
  // As the build writes it: UTF-8, or UTF-16 on Windows.
  std::istringstream table(
      orv::ToUtf8(orv::TextOfFile(orv::testing::ReadBytes(orv::FromUtf8(english)))));
  ASSERT_NE(table.str(), "") << english;
  std::map<std::string, std::string> entries;
  for (std::string line; std::getline(table, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos) entries[line.substr(0, eq)] = line.substr(eq + 1);
  }
  const std::pair<const char*, const char*> words[] = {
      {"IDS_CLI_HELP_USAGE", "Usage"},
      {"IDS_CLI_HELP_OPTIONS", "Options"},
      {"IDS_CLI_HELP_OPTIONS_MARK", "OPTIONS"},
      {"IDS_CLI_HELP_COMMANDS", "Subcommands"},
      {"IDS_CLI_HELP_COMMAND_MARK", "SUBCOMMAND"},
      {"IDS_CLI_HELP_COMMANDS_MARK", "SUBCOMMANDS"},
      {"IDS_CLI_HELP_ARGUMENTS", "Positionals"}};
  for (const auto& [key, word] : words) EXPECT_EQ(entries[key], word) << key;
}

// The faults the libraries find in a file (the correction file's verdict, what a path is, the
// write rule's refusal) read in the language chosen as well: the English as the libraries word it,
// the Chinese with no English word but the file's own key names and values.
TEST_F(CliTest, FileFaultsAreInOneLanguage) {
  const std::string good = GoodCor();
  Write("lf.cor", [&] {
    std::string lf = good;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    return lf;
  }());
  Write("fields.cor", WithLine(good, "PNT5=", "PNT5=1 2 3"));
  Write("nan.cor", WithLine(good, "PNT5=", "PNT5=1 2 3 abc"));
  Write("short.cor", WithLine(good, "PNT5=", ""));
  Write("order.cor", WithLine(good, "order=3", "order=7"));
  Write("size.cor", WithLine(good, "WorkSize=", "WorkSize=abc"));
  Write("hex.cor", WithLine(good, "caltype=", "caltype=0x2"));
  Write("one.cor", WithLine(good, "caltype=", "caltype=1"));
  Write("quoted.cor", WithLine(good, "PNT5=", "PNT5=\"1 2 3 4\""));
  Write("equals.cor", WithLine(good, "PNT5=", "PNT5=1 2 3 4=5"));
  Write("text.txt", "hello\r\n");
  Write("empty.cor", "");
  Write("pic.svg", "hello\r\n");
  // A FIFO and a link to it where the system has them (POSIX).
  const bool fifos = orv::testing::MakeFifo(dir.Path(L"fifo")) &&
                     orv::testing::MakeSymbolicLink(L"fifo", dir.Path(L"link.svg"));
  Write("m.txt", NineLines());
  std::string large;  // measured in the wrong unit: the engine's distortion check refuses it
  for (int row = 1; row <= 9; ++row) {
    large += std::to_string(row) + " " + std::to_string((row - 1) % 3 * 52 - 52) + " " +
             std::to_string(52 - (row - 1) / 3 * 52) + "\r\n";
  }
  Write("large.txt", large);
  std::string letters = NineLines();
  letters.replace(letters.find("3 40.0430"), 9, "3 abc");
  Write("letters.txt", letters);
  std::string comma = NineLines();
  comma.replace(comma.find("2 0.0030"), 8, "2 0,0030");
  Write("comma.txt", comma);
  std::string gap = NineLines();  // row 9 missing, row 5 twice and a row beyond the grid
  gap.replace(gap.find("9 "), 2, "5 ");
  Write("gap.txt", gap + "12 1 1\r\n");
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  const std::pair<std::string, const char*> cases[] = {
      {"info none.cor", "none.cor: no such file"},
      {"info .", ".: is a folder, not a file"},
      {"info fifo", "fifo: is a FIFO, not a regular file"},
      {"info empty.cor", "empty.cor: not a correction file (the file is empty)"},
      {"info text.txt", "text.txt: not a correction file (no [CalCoefs] values)"},
      {"info lf.cor", "its lines end in LF only, correction files end each line with CR LF"},
      {"info one.cor", "holds no field correction (caltype 1 or no caltype"},
      {"info hex.cor", "damaged: CalCoefs caltype '0x2' is no whole number"},
      {"info size.cor", "damaged: WorkSize 'abc' is no field size in mm"},
      {"info order.cor", "damaged: order 7 names no stack"},
      {"info short.cor", "damaged: stack Cal3 in use holds 5 of 9 points (no PNT5)"},
      {"map fields.cor", "holds 5 of 9 points (PNT5: 3 fields, expected 4)"},
      {"report nan.cor -o o.svg", "(PNT5: 'abc' is no finite number)"},
      {"info quoted.cor", "damaged: line 14: the value of PNT5 is in quotes (the correction"},
      {"info equals.cor", "damaged: line 14: a second '=' in the line of PNT5 (the correction"},
      {fit + "--through short.cor -o o.cor m.txt", "short.cor: damaged: stack Cal3"},
      {fit + "-o text.txt m.txt",
       "-o text.txt: not a correction file (no [CalCoefs] values); it is not replaced (choose"},
      {fit + "-o fifo m.txt", "-o fifo: is a FIFO, not a regular file; it is not replaced"},
      {"report good.cor -o pic.svg", "not a picture (no PNG or SVG content); it is not replaced"},
      {"report good.cor -o link.svg", "link.svg: is a link to a FIFO, not a regular file"},
      // The work's own faults.
      {fit + "-o o.cor large.txt", "the fit is refused by the distortion check: the fitted"},
      {"map good.cor", "stdin:1: expected \"x y\" in mm"},  // reads "abc"
      {"report good.cor --measured large.txt -o o.svg", "large.txt: the fit is refused by the"},
      {"demo -o good.cor", "-o good.cor: is a file, not a folder"},
      // The measured-value file's faults.
      {fit + "-o o.cor letters.txt", "letters.txt:3: row 3: 'abc' is not a number"},
      {fit + "-o o.cor comma.txt", "comma.txt:2: row 2: '0,0030' has a decimal comma; write a"},
      {fit + "-o o.cor gap.txt", "gap.txt: no measured value for row 9"},
  };
  std::string allowed =  // the commands, the files' names and key names, the folder's path
      "orvcali info fit map report cor txt svg fifo mm CalCoefs caltype WorkSize order Cal PNT abc "
      "stdin " +
      orv::ToUtf8(dir.Path(L""));
  for (char& c : allowed) c = std::isalpha(static_cast<unsigned char>(c)) ? c : ' ';
  for (const auto& [args, english] : cases) {
    if (!InBuild(args)) continue;
    if (!fifos && (args.find("fifo") != std::string::npos || args.find("link") != std::string::npos))
      continue;
    const Result en = Run(args, "abc\n", "ORVCALI_LANG=en ");
    EXPECT_EQ(en.status, 2) << args << "\n" << en.err;
    EXPECT_NE(en.err.find(english), std::string::npos) << args << "\n" << en.err;
    EXPECT_FALSE(HasCjk(en.err)) << args << "\n" << en.err;
    const Result zh = Run(args, "abc\n", "ORVCALI_LANG=zh_CN ");
    EXPECT_EQ(zh.status, 2) << args << "\n" << zh.err;
    EXPECT_TRUE(HasCjk(zh.err)) << args << "\n" << zh.err;
    std::string typed = args;
    for (char& c : typed) c = c == '.' ? ' ' : c;
    const std::vector<std::string> stray = StrayWords(zh.err, typed + " " + allowed);
    EXPECT_TRUE(stray.empty()) << args << "\n" << zh.err << "(first: " << stray.front() << ")";
    EXPECT_FALSE(Exists("o.cor") || Exists("o.svg")) << args;
  }
  EXPECT_EQ(Read("text.txt"), "hello\r\n");
  EXPECT_EQ(Read("pic.svg"), "hello\r\n");
  // What a fit that succeeds says on standard error (the summary and "wrote"), and the reports
  // on standard output; English keeps its tables' words.
  const std::string keys = " um ValSize TagSize nStack RMS x o " + orv::ToUtf8(dir.Path(L"demo"));
  for (const char* args :
       {"fit --points 3 --area 80 --field 100 -o o.cor m.txt", "info good.cor", "info short.cor",
        "sim verify good.cor --area 80 --field 120 --grid 9", "demo -o demo"}) {
    const Result zh = Run(args, "", "ORVCALI_LANG=zh_CN ");
    const std::string said = zh.out + zh.err;
    std::string words = allowed + keys + " " + args;
    for (char& c : words) c = std::isalpha(static_cast<unsigned char>(c)) ? c : ' ';
    const std::vector<std::string> stray = StrayWords(said, words);
    EXPECT_TRUE(HasCjk(said) && stray.empty()) << args << "\n" << said;
    const Result en = Run(args, "", "ORVCALI_LANG=en ");
    EXPECT_FALSE(HasCjk(en.out + en.err)) << args << "\n" << en.out << en.err;
  }
  EXPECT_NE(Run("info good.cor", "", "ORVCALI_LANG=en ").out.find(
                "  caltype   2  (kind of correction: 2 = from this file's points)\n"
                "  order     3  (points per side of the stack in use)\n"),
            std::string::npos);
}

TEST_F(CliTest, MapRejectsBadInput) {
  EXPECT_EQ(Run("map").status, 2);
  EXPECT_EQ(Run("map none.cor").status, 2);
  EXPECT_EQ(Run("frobnicate").status, 2);

  GoodCor();
  // Decimal numbers only: strtod alone would map "0x10" as 16 mm.
  const std::pair<std::string, const char*> cases[] = {
      {"0x10 0\n", "stdin:1: expected \"x y\" in mm"},
      {"0 0\n 1e1 0x1p3\n", "stdin:2: expected"},
      {"0 0\n" + std::string(5000, '1') + "\n", "stdin:2: a line longer than 4096 bytes"},
      {std::string("1 2\0x\n", 6), "stdin:1: expected"},  // a NUL does not end the line
      // Beyond a point's single precision: no point, not the field's centre.
      {"3.5e38 0\n", "stdin:1: 3.5e38 is beyond the range of a point"},
      {"0 0\n0 -1e39\n", "stdin:2: -1e39 is beyond the range of a point"},
  };
  for (const auto& [input, expect] : cases) {
    const Result r = Run("map good.cor", input);
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_NE(r.err.find(expect), std::string::npos) << r.err;
  }
#if !defined(_WIN32)
  // An input without line ends is refused at once, not read into memory without end.
  EXPECT_EQ(Shell("timeout 20 " ORVCALI_BIN " map good.cor </dev/zero >/dev/null 2>err.txt"), 2)
      << Read("err.txt");
#endif
  // A UTF-8 byte-order mark before the first point is no part of it.
  const Result bom = Run("map good.cor",
                         "\xEF\xBB\xBF"
                         "0 0\n");
  EXPECT_EQ(bom.status, 0) << bom.err;
  EXPECT_EQ(bom.out, Run("map good.cor", "0 0\n").out);
  // A line of 4096 bytes is taken, and the last line needs no line end.
  const Result edge = Run("map good.cor", std::string(4093, ' ') + "0 0\n1 1");
  EXPECT_EQ(edge.status, 0) << edge.err;
  EXPECT_EQ(std::count(edge.out.begin(), edge.out.end(), '\n'), 2) << edge.out;
}

// Names outside ASCII reach the files as typed, in the folder and through a relative path:
// in the system code page and outside it (Windows: the wide command line, not the code page's
// argv, whose 1252 turns 测量 into ?? and whose 936 turns café into caf\xA8\xA6). orvcali_cli_test
// runs under code page 1252 on Windows, orvcali_cli_test_zh under 936.
TEST_F(CliTest, FileNamesOutsideAsciiAreTakenAsTyped) {
  const std::string up = orv::kWindowsBuild ? "..\\" : "../";
  const struct {
    const char* name;
    const char* pages;  // the Windows code pages that have it
  } names[] = {
      {"caf\u00e9", "1252 936"}, {"\u6d4b\u91cf", "936"}, {"\u03a9mega", "936"},
      {"\ud55c\uae00", ""},  // Hangul: in neither
  };
  ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(L"work")));
  for (const auto& [name, pages] : names) {
    const std::string where = std::string(name) + " (code page " + orv::AnsiCodePage() +
                              "; Windows pages that have it: " + pages + ")";
    Write(std::string(name) + ".txt", NineLines());
    const std::string fit = "fit --points 3 --area 80 --field 100 -o '" + up + name + ".cor' '" +
                            up + name + ".txt'";
    const Result r = Run(fit, "", "", L"work");
    EXPECT_EQ(r.status, 0) << where << ": " << r.err;
    EXPECT_TRUE(orv::Fs().FileExists(dir.Path(orv::FromUtf8(std::string(name) + ".cor")))) << where;
    EXPECT_NE(r.err.find(std::string("wrote ") + up + name + ".cor"), std::string::npos)
        << where << ": " << r.err;
    const Result info = Run(std::string("info '") + name + ".cor'");
    EXPECT_NE(info.out.find(std::string(name) + ".cor\n[CalCoefs]"), std::string::npos)
        << where << ": " << info.out << info.err;
    const Result demo = Run("demo -q --seed 2 -o '" + up + name + "'", "", "", L"work");
    EXPECT_EQ(demo.status, 0) << where << ": " << demo.err;
    EXPECT_TRUE(orv::Fs().FileExists(dir.Path(orv::FromUtf8(std::string(name) + "/demo_3x3.cor"))))
        << where;
  }
}

#if !defined(_WIN32)
// A file name is its bytes: names that are no UTF-8 (a Latin-1 byte, a lone continuation byte, a
// cut sequence) are read and written under those very bytes, as UTF-8 and CJK names are, by
// fit, info, map and report. Messages stay UTF-8: the tool's own show such a byte as \xNN, a
// path's name in a summary as '?'.
TEST_F(CliTest, FileNamesOfAnyBytesAreReadAndWritten) {
  const std::string folder = orv::EncodePath(dir.Path(L""));
  const auto on_disk = [&](const std::string& name) {
    struct stat st;
    return ::stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  for (const std::string name :
       {"caf\xE9", "x\x80y", "cut\xE4\xB8", "caf\xC3\xA9", "\xE6\xA0\x87\xE5\xAE\x9A"}) {
    const std::string q = "'" + name;  // quoted for the shell, ending added by each use
    Write(name + ".txt", NineLines());
    const Result fit = Run("fit --points 3 --area 80 --field 100 -o " + q + ".cor' " + q + ".txt'");
    ASSERT_EQ(fit.status, 0) << name << ": " << fit.err;
    EXPECT_TRUE(on_disk(name + ".cor")) << name;
    const Result info = Run("info " + q + ".cor'");
    EXPECT_EQ(info.status, 0) << name << ": " << info.err;
    EXPECT_NE(info.out.find("verdict: usable"), std::string::npos) << name << ": " << info.out;
    const Result map = Run("map " + q + ".cor'", "0 0\n");
    EXPECT_EQ(map.status, 0) << name << ": " << map.err;
    const Result report = Run("report " + q + ".cor' --measured " + q + ".txt' -o " + q + ".svg'");
    EXPECT_EQ(report.status, 0) << name << ": " << report.err;
    EXPECT_TRUE(on_disk(name + ".svg")) << name;
  }
  const Result latin1 = Run("fit --points 3 --area 80 --field 100 -o 'caf\xE9.cor' 'caf\xE9.txt'");
  EXPECT_NE(latin1.out.find("caf?.cor: 3 x 3 points fitted"), std::string::npos) << latin1.out;
  EXPECT_NE(latin1.err.find("wrote caf\\xE9.cor\n"), std::string::npos) << latin1.err;
  const Result missing = Run("info 'gone\xE9.cor'");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "orvcali: info: gone\\xE9.cor: no such file\n");
}
#endif

// Points the engine refuses are bad input, reported with the check that refused them, not as a
// file that could not be written; the folder is left as it was.
TEST_F(CliTest, FitTheEngineRefusesSaysSo) {
  Write("m.txt", NineLines());  // marks over 80 mm, given as if over 99 mm
  const Result r = Run("fit --points 3 --area 99 --field 100 -o out.cor m.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("out.cor: the fit is refused by the"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("could not be written"), std::string::npos) << r.err;
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"m.txt"});
}

// A correction fitted for another field than the simulated head's is named, since the errors
// it shows there are no fault of the fit.
TEST_F(CliTest, SimWarnsOfAnotherField) {
  GoodCor();  // fitted for a 100 mm field
  const Result other = Run("sim verify good.cor --area 80 --field 200");
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_NE(other.err.find("warning: good.cor was fitted for a 100 mm field"), std::string::npos)
      << other.err;
  const Result same = Run("sim measure --points 3 --area 80 --field 100 --through good.cor");
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.err, "");
}

// A known measuring noise: the fit says the smoothing was chosen for it, a second round through
// the first divides it down.
TEST_F(CliTest, FitWithTheMeasuringNoise) {
  const std::string sizes = " --points 9 --area 80 --field 100";
  const Result first = Run("sim measure" + sizes);
  ASSERT_EQ(first.status, 0) << first.err;
  Write("m1.txt", first.out);
  const Result fit = Run("fit" + sizes + " --noise-um 5 -o a.cor m1.txt");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_NE(fit.out.find("smoothing chosen for a measuring noise of 5.00 "), std::string::npos)
      << fit.out;
  const Result plain = Run("fit" + sizes + " -o b.cor m1.txt");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("measuring noise"), std::string::npos) << plain.out;
  EXPECT_NE(Read("a.cor"), Read("b.cor"));

  const Result second = Run("sim measure" + sizes + " --through a.cor");
  ASSERT_EQ(second.status, 0) << second.err;
  Write("m2.txt", second.out);
  const Result again =
      Run("fit" + sizes + " --noise-um 5 --base a.cor --through a.cor -o c.cor m2.txt");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("noise of 3.54 "), std::string::npos);
  EXPECT_NE(again.out.find(" (rounds averaged)"), std::string::npos) << again.out;
}

TEST_F(CliTest, FitThenMapThroughTheResult) {
  Write("m.txt", "No X Y\r\n" + NineLines());
  const Result fit = Run("fit --points 3 --area 80 --field 100 -o out.cor m.txt");
  ASSERT_EQ(fit.status, 0) << fit.err;
  const std::string cor = Read("out.cor");
  EXPECT_NE(cor.find("[Cal3]"), std::string::npos);
  EXPECT_NE(cor.find("PNT0=-40.000000 40.000000 -40.037000 40.038000"), std::string::npos) << cor;

  // A point measured 0.1 % out is commanded 0.1 % in.
  const Result map = Run("map --mm out.cor", "40 0\n\n-40 -40\n");
  ASSERT_EQ(map.status, 0) << map.err;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(map.out.c_str(), "%lf %lf %lf %lf", &x1, &y1, &x2, &y2), 4) << map.out;
  EXPECT_NEAR(x1, (40 - 0.003) / 1.001, 0.01);
  EXPECT_NEAR(x2, (-40 - 0.003) / 1.001, 0.01);
  EXPECT_NEAR(y2, (-40 + 0.002) / 1.001, 0.01);

  // A device that reports distances without sign: the nominal quadrant gives the sign.
  std::string unsigned_lines = NineLines();
  unsigned_lines.erase(std::remove(unsigned_lines.begin(), unsigned_lines.end(), '-'),
                       unsigned_lines.end());
  Write("u.txt", unsigned_lines);
  ASSERT_EQ(Run("fit --points 3 --area 80 --field 100 -o u.cor u.txt").status, 0);
  const std::string unsigned_cor = Read("u.cor");
  EXPECT_NE(unsigned_cor.find("PNT6=-40.000000 -40.000000 -40.037000 -40.042000"),
            std::string::npos)
      << unsigned_cor;

  // A row given twice is named: the later line counts, as in the dialog's import.
  Write("twice.txt", NineLines() + "5 0.004 -0.001\r\n");
  const Result twice = Run("fit --points 3 --area 80 --field 100 -o twice.cor twice.txt");
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_NE(twice.err.find("warning: twice.txt:10: row 5 is given again"), std::string::npos)
      << twice.err;

  const Result bad = Run("map out.cor", "1 2 3\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("stdin:1:"), std::string::npos);
}

// The simulated bench: measure, fit, verify, as the README shows it.
// Points the engine refuses are bad input: exit 2, the check, its figure and a hint, no file.
TEST_F(CliTest, FitNamesTheCheckThatRefusesThePoints) {
  std::string text;
  int row = 1;
  for (int y : {40, 0, -40}) {
    for (int x : {-40, 0, 40}) {
      char line[64];
      // X read 10 % large, as a wrong field size gives, on a head 0.06 mm off centre.
      std::snprintf(line, sizeof line, "%d %.4f %.4f\n", row++, x * 1.10 + 0.06, y * 1.0);
      text += line;
    }
  }
  Write("m.txt", text);
  const Result r = Run("fit --points 3 --area 80 --field 100 -o out.cor m.txt");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("refused by the distortion check: the fitted distortion reaches 5.06 mm"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("check the field size and the units"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists("out.cor"));
}

TEST_F(CliTest, SimulatedRoundImprovesTheField) {
  const Result measured = Run("sim measure --points=9 --area 80 --field=100 --seed 3");
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_EQ(std::count(measured.out.begin(), measured.out.end(), '\n'), 81);
  Write("m.txt", measured.out);
  const Result fit = Run("fit --points 9 --area 80 --field 100 -o c.cor m.txt");
  ASSERT_EQ(fit.status, 0) << fit.err;

  double rms = 0, max = 0;
  const Result verify = Run("sim verify c.cor --area 80 --field 100 --grid 21 --seed 3");
  ASSERT_EQ(verify.status, 0) << verify.err;
  ASSERT_EQ(std::sscanf(verify.out.c_str(),
                        "inside the area (%*g mm, %*d points): rms %lf %*s max %lf", &rms, &max),
            2)
      << verify.out;
  EXPECT_LT(rms, 40.0) << verify.out;  // about 200 um uncorrected

  EXPECT_EQ(Run("sim verify none.cor --area 80 --field 100").status, 2);
  EXPECT_EQ(Run("sim measure --points 9 --area 80 --field 100 --through none.cor").status, 2);
  EXPECT_EQ(Run("sim measure --points 4 --area 80 --field 100").status, 2);
  EXPECT_EQ(Run("sim frobnicate").status, 2);
}

// The camera road's correction lies in the board's frame: against the galvo's axes its marks
// are off by the board's placement, in the board's frame they land. Each line names its frame.
TEST_F(CliTest, VerifyMeasuresInTheFrameItIsAskedFor) {
  if (!InBuild("sim ccd")) GTEST_SKIP() << "no camera in this build";
  const Result ccd = Run("sim ccd --seed 3 -o road", "", "ORVCALI_LANG=en ");
  ASSERT_EQ(ccd.status, 0) << ccd.err;
  // The road says where its board lay; verify finds the same from the landed marks.
  double dx = 0, dy = 0, turn = 0;
  const size_t lies = ccd.out.find("the board lies ");
  ASSERT_NE(lies, std::string::npos) << ccd.out;
  ASSERT_EQ(std::sscanf(ccd.out.c_str() + lies, "the board lies %lf, %lf mm and %lf mrad", &dx,
                        &dy, &turn),
            3)
      << ccd.out;
  struct Case {
    const char* frame;
    const char* says;
    double rms_above, rms_below;
  } cases[] = {{"", "against the galvo's axes", 100, 1e9},
               {" --frame galvo", "against the galvo's axes", 100, 1e9},
               {" --frame board", "in the board's frame", 0, 20}};
  for (const Case& c : cases) {
    const std::string args =
        std::string("sim verify road/ccd_9x9.cor --area 80 --field 100 --seed 3") + c.frame;
    const Result r = Run(args, "", "ORVCALI_LANG=en LC_ALL=C ");
    ASSERT_EQ(r.status, 0) << args << "\n" << r.err;
    double rms = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "inside the area (%*g mm, %*d points): rms %lf", &rms), 1)
        << args << "\n" << r.out;
    EXPECT_GT(rms, c.rms_above) << args << "\n" << r.out;
    EXPECT_LT(rms, c.rms_below) << args << "\n" << r.out;
    const size_t end1 = r.out.find('\n'), end2 = r.out.find('\n', end1 + 1);
    ASSERT_NE(end2, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(0, end1).find(c.says), std::string::npos) << args << "\n" << r.out;
    EXPECT_NE(r.out.substr(end1, end2 - end1).find(c.says), std::string::npos)
        << args << "\n" << r.out;
    const size_t off = r.out.find("the board's frame lies (");
    EXPECT_EQ(off != std::string::npos, std::string(c.frame) == " --frame board") << r.out;
    if (off == std::string::npos) continue;
    double vx = 0, vy = 0, vturn = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + off, "the board's frame lies (%lf, %lf) mm and %lf mrad",
                          &vx, &vy, &vturn),
              3)
        << r.out;
    EXPECT_NEAR(vx, dx, 0.01) << r.out;
    EXPECT_NEAR(vy, dy, 0.01) << r.out;
    EXPECT_NEAR(vturn, turn, 0.05) << r.out;
  }
}

// A build without pictures or the camera (Windows, so far) has their commands all the same,
// with every option, and each says it is not in this build: exit 1, no file, no crash.
TEST_F(CliTest, CommandsNotInTheBuildSaySo) {
  if (ORVCALI_HAS_PICTURES && ORVCALI_HAS_CAMERA) GTEST_SKIP() << "this build has them all";
  GoodCor();
  struct Case {
    std::string args;
    int status;  // 1: the command cannot work; 2: sim verify's check of the picture's name
    const char* says;
  };
  std::vector<Case> cases;
  if (!ORVCALI_HAS_PICTURES) {
    for (const char* args : {"report good.cor -o x.svg", "report x.cor",
                             "report good.cor --measured nine.txt --scale-um 20 --output x.png"})
      cases.push_back({args, 1, "pictures are not in this build"});
    cases.push_back({"sim verify good.cor --area 80 --field 100 --grid 5 --report x.svg", 2,
                     "--report x.svg: pictures are not in this build"});
  }
  if (!ORVCALI_HAS_CAMERA) {
    for (const char* args : {"camera calibrate --board 9x6 --spacing 5 a.png", "sim ccd"})
      cases.push_back({args, 1, "camera commands are not in this build"});
  }
  for (const auto& [args, status, says] : cases) {
    const Result r = Run(args, "", "ORVCALI_LANG=en ");
    EXPECT_EQ(r.status, status) << args << "\n" << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << args << "\n" << r.err;
    EXPECT_FALSE(Exists("x.svg") || Exists("x.png")) << args;
  }
  if (!ORVCALI_HAS_PICTURES) {
    const Result help = Run("report --help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--measured"), std::string::npos) << help.out;
  }
}

// The pictures: a correction file, marks measured through it and a verification run, in both
// formats; bad input gives 2, a picture that cannot be written 1 and no file.
TEST_F(CliTest, ReportDrawsTheCorrectionAndTheVerificationRun) {
  if (!ORVCALI_HAS_PICTURES) GTEST_SKIP() << "no pictures in this build";
  const Result measured = Run("sim measure --points 9 --area 80 --field 100 --seed 3");
  ASSERT_EQ(measured.status, 0) << measured.err;
  Write("m.txt", measured.out);
  ASSERT_EQ(Run("fit --points 9 --area 80 --field 100 -o c.cor m.txt").status, 0);
  const Result through =
      Run("sim measure --points 9 --area 80 --field 100 --seed 3 --through c.cor");
  ASSERT_EQ(through.status, 0) << through.err;
  Write("t.txt", through.out);

  for (const char* args :
       {"report c.cor -o c.svg", "report c.cor --output c.png",
        "report c.cor --measured t.txt -o t.png",
        "sim verify c.cor --area 80 --field 100 --grid 21 --seed 3 --report v.svg --scale-um 50"}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
  }
  EXPECT_EQ(Read("c.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(Read("t.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const Result from_stdin = Run("report c.cor --measured - -o s.png", through.out);
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(Read("s.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const Result to_stdout = Run("report c.cor -o -");  // '-': SVG on standard output
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(to_stdout.out.find("</svg>"), std::string::npos);
  for (const char* svg : {"c.svg", "v.svg"}) {
    const std::string text = Read(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos) << svg;
    EXPECT_NE(text.find("</svg>"), std::string::npos) << svg;
  }

  Write("junk.cor", "\x89\x01 not a correction file\n");
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"report none.cor -o x.png", 2, "none.cor"},
      {"report junk.cor -o x.png", 2, "junk.cor"},
      {"report c.cor -o x.jpg", 2, "x.jpg"},
      {"report c.cor", 2, "-o"},
      {"report c.cor --measured none.txt -o x.png", 2, "none.txt"},
      {"report c.cor --scale-um -5 -o x.png", 2, "--scale-um"},
      {"report c.cor -o missing/x.png", 1, "nothing written"},
      {"sim verify c.cor --area 80 --field 100 --grid 5 --report missing/v.png", 1, "v.png"},
      {"sim verify c.cor --area 80 --field 100 --report v.gif", 2, "v.gif"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(Exists("x.png"));
  EXPECT_FALSE(Exists("missing"));
}

TEST_F(CliTest, DemoWritesItsCorrectionsAndTheTable) {
  ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(L"out")));
  const Result demo = Run("demo --out out");
  ASSERT_EQ(demo.status, 0) << demo.err;
  for (const char* file : {"out/demo_3x3.cor", "out/demo_9x9.cor", "out/demo_9x9_2.cor"}) {
    EXPECT_TRUE(Exists(file)) << file;
  }
  double before = 0, after = 0;
  const size_t first = demo.out.find("uncorrected");
  const size_t last = demo.out.find("9 x 9 through 9 x 9");
  ASSERT_NE(first, std::string::npos) << demo.out;
  ASSERT_NE(last, std::string::npos) << demo.out;
  ASSERT_EQ(std::sscanf(demo.out.c_str() + first, "uncorrected %lf", &before), 1);
  ASSERT_EQ(std::sscanf(demo.out.c_str() + last, "9 x 9 through 9 x 9 %lf", &after), 1);
  EXPECT_GT(before, 100.0) << demo.out;
  EXPECT_LT(after, 20.0) << demo.out;
  EXPECT_EQ(Run("demo --out made -q").status, 0);  // --out is -o; the folder is made
  EXPECT_TRUE(Exists("made/demo_9x9_2.cor"));
}

// --help on standard output with status 0 for the tool and every command, --version.
TEST_F(CliTest, HelpAndVersion) {
  const std::pair<const char*, const char*> cases[] = {
      {"--help", "Usage: orvcali [OPTIONS]"},
      {"-h", "Usage: orvcali [OPTIONS]"},
      {"info --help", "Usage: orvcali info"},
      {"fit -h", "--through ACTIVE.cor"},
      {"fit --help", "-o,--output FILE"},
      {"fit --help", "--noise-um S"},
      {"map --help", "galvo units"},
      {"sim --help", "measure"},
      {"sim measure --help", "--noise MM"},
      {"sim verify --help", "--grid N"},
      {"demo --help", "--seed S"},
      {"--help-all", "Usage: orvcali sim verify"},
      {"--version", "orvcali 0."},
  };
  for (const auto& [args, expect] : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_NE(r.out.find(expect), std::string::npos) << args << "\n" << r.out;
    EXPECT_EQ(r.err, "") << args;
  }
  // No command at all is bad usage: the help goes to standard error.
  const Result none = Run("");
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("Usage: orvcali"), std::string::npos);
}

// Bad usage: status 2 and one message naming the word at fault, in the form
// "orvcali: <command>: ...".
TEST_F(CliTest, BadUsageNamesTheWord) {
  const std::string area = " --area 80 --field 100";
  const std::pair<std::string, std::string> cases[] = {
      {"frobnicate", "orvcali: unknown command frobnicate"},
      {"sim frobnicate", "orvcali: sim: unknown command frobnicate"},
      {"--frob", "orvcali: unknown option --frob"},
      {"info a.cor b.cor", "orvcali: info: unexpected argument b.cor"},
      {"map --mm --degrees a.cor", "orvcali: map: unknown option --degrees"},
      {"sim measure --points 3" + area + " --seed 1.5", "orvcali: sim measure: --seed"},
      {"sim measure --points 3" + area + " --seed=-2", "orvcali: sim measure: --seed"},
      {"sim verify a.cor" + area + " --seed 1e3", "orvcali: sim verify: --seed"},
      {"demo --seed x", "orvcali: demo: --seed"},
      {"demo -o stdin.txt", "orvcali: demo: -o stdin.txt: is a file, not a folder"},
      {"sim measure --points 4" + area, "--points 4: must be one of"},
      {"sim measure --points 3 --area 80 --field nan", "--field: expected a size in mm, not 'nan'"},
      {"sim measure --points 3" + area + " --noise 11", "--noise 11"},
      // Numbers are decimal and bare: no hexadecimal, no unit, no blank; each option once.
      {"sim measure --points 3 --field 100 --area 0x50",
       "--area: expected a size in mm, not '0x50'"},
      {"sim measure --points 3 --field 100 --area=80mm",
       "--area: expected a size in mm, not '80mm'"},
      {"sim measure --points 0x3" + area, "--points: expected one of 3, 5, 9, 17, 33, 65, 25"},
      {"sim measure --points 3.0" + area, "--points: expected one of"},
      {"sim measure --points 3" + area + " --noise 0x1", "--noise: expected a distance in mm"},
      {"fit --points 9" + area + " --noise-um 5um -o a.cor m.txt",
       "--noise-um: expected a standard deviation in "},
      {"fit --points 9" + area + " --noise-um 0 -o a.cor m.txt",
       std::string("--noise-um 0: expected a standard deviation from 0.01 to 1000 ") + kPlainUm},
      {"sim verify a.cor" + area + " --grid 0x10", "--grid: expected a whole number"},
      {"report a.cor --scale-um 0x10 -o a.svg", "--scale-um: expected a size in "},
      {"sim measure --points 3 --points 5" + area,
       "orvcali: sim measure: --points: given more than once"},
      // A grid whose points miss the area would report 0 um there.
      {"sim verify a.cor" + area + " --grid 2", "puts 0 point(s) per side inside the area"},
      {"sim verify a.cor" + area + " --grid 1", "--grid 1"},
      {"sim verify a.cor" + area + " --frame camera", "--frame: expected one of galvo, board"},
  };
  for (const auto& [args, expect] : cases) {
    if (!InBuild(args)) continue;
    const Result r = Run(args, "", "LC_ALL=C ");  // the micrometre as "um"
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(expect), std::string::npos) << args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
}

// One verdict per file, the same in every command: a stack in use that lost points or has an
// unreadable point line is damaged, and nothing maps, verifies or marks through it.
TEST_F(CliTest, EveryCommandGivesTheSameVerdict) {
  const std::string good = GoodCor();
  ASSERT_NE(good.find("PNT8="), std::string::npos) << good;
  std::string cut = good;
  for (const char* key : {"PNT5=", "PNT6=", "PNT7=", "PNT8="}) cut = WithLine(cut, key, "");
  std::string lf_only;
  for (char c : good)
    if (c != '\r') lf_only += c;
  struct Case {
    const char* what;
    std::string bytes;
    const char* verdict;  // "" when usable
  };
  const Case cases[] = {
      {"complete", good, ""},
      {"edited nominal point", WithLine(good, "PNT4=", "PNT4=0.500000 0.250000 0.4 0.3"), ""},
      {"cut after PNT4", cut, "damaged: stack Cal3 in use holds 5 of 9 points (no PNT5"},
      {"three fields", WithLine(good, "PNT4=", "PNT4=1 2 3"),
       "damaged: stack Cal3 in use holds 4 of 9 points (PNT4: 3 fields, expected 4)"},
      {"extra field", WithLine(good, "PNT2=", "PNT2=1 2 3 4 5"), "PNT2: 5 or more fields"},
      {"empty field", WithLine(good, "PNT2=", "PNT2="), "PNT2: 0 fields"},
      {"NaN point", WithLine(good, "PNT8=", "PNT8=40 -40 nan -40"), "'nan' is no finite number"},
      {"LF-only lines", lf_only, "not a correction file: its lines end in LF only"},
      {"empty", "", "not a correction file (the file is empty)"},
      {"caltype 1", WithLine(good, "caltype=", "caltype=1"), "holds no field correction"},
      {"field size no number", WithLine(good, "WorkSize=", "WorkSize=abc"),
       "damaged: WorkSize 'abc' is no field size in mm"},
      {"field size 1e30 mm", WithLine(good, "WorkSize=", "WorkSize=1e30"),
       "damaged: WorkSize '1e30' is no field size in mm"},
      // The number rule: hexadecimal is no decimal, in values as in points; points lie near the
      // field; a whole number too large for the readers is named so.
      {"hexadecimal field size", WithLine(good, "WorkSize=", "WorkSize=0x64"),
       "damaged: WorkSize '0x64' is no field size in mm"},
      {"hexadecimal point", WithLine(good, "PNT4=", "PNT4=0x10 0 0 0"),
       "PNT4: '0x10' is no decimal number"},
      {"point far beyond the field", WithLine(good, "PNT4=", "PNT4=0 0 100000 0"),
       "PNT4: '100000' lies beyond the field (at most 100 mm from its centre)"},
      {"LineCount of ten digits", WithLine(good, "LineCount=", "LineCount=2147483647"),
       "LineCount '2147483647' is a whole number larger than the readers take"},
  };
  const char* commands[] = {
      "info f.cor",
      "map f.cor",
      "sim verify f.cor --area 80 --field 100 --grid 5",
      "sim measure --points 3 --area 80 --field 100 --through f.cor",
      "fit --points 3 --area 80 --field 100 --through f.cor -o out.cor nine.txt",
      "fit --points 3 --area 80 --field 100 --base f.cor -o out.cor nine.txt",
  };
  for (const Case& c : cases) {
    Write("f.cor", c.bytes);
    for (const char* command : commands) {
      const Result r = Run(command, "10 10\n");
      const std::string where = std::string(c.what) + ", " + command + "\n" + r.err;
      if (*c.verdict == 0) {
        EXPECT_EQ(r.status, 0) << where;
      } else {
        EXPECT_EQ(r.status, 2) << where;
        EXPECT_NE(r.err.find(": f.cor: "), std::string::npos) << where;
        EXPECT_NE(r.err.find(c.verdict), std::string::npos) << where;
        EXPECT_FALSE(Exists("out.cor")) << where;
      }
      orv::Fs().DeleteFile(dir.Path(L"out.cor"));
    }
  }
  // info shows the damage in its listing, too.
  Write("f.cor", cut);
  const Result info = Run("info f.cor");
  EXPECT_NE(info.out.find("in use, damaged: no PNT5"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("verdict: damaged"), std::string::npos) << info.out;

  // A file without its own field size: usable by a card, which gives one, and neither info nor map
  // calls it usable for map.
  Write("f.cor", WithLine(good, "WorkSize=", ""));
  const Result no_field_info = Run("info f.cor");
  EXPECT_EQ(no_field_info.status, 0) << no_field_info.err;
  EXPECT_NE(no_field_info.out.find("verdict: usable with a card's field size; the file names none "
                                   "of its own (no WorkSize in [CalCoefs]), so map"),
            std::string::npos)
      << no_field_info.out;
  const Result no_field_map = Run("map f.cor", "10 10\n");
  EXPECT_EQ(no_field_map.status, 2) << no_field_map.err;
  EXPECT_NE(no_field_map.err.find("f.cor: the file names no field size of its own (no WorkSize in "
                                  "[CalCoefs])"),
            std::string::npos)
      << no_field_map.err;

  // A file sound in form whose points the engine gives no correction for (the centre measured
  // 70 mm off) is no usable file to info --refit either, as it is none to map. Without --refit
  // info fits nothing: it says the points are not those the engine fitted, and how to check them.
  Write("f.cor", WithLine(good, "PNT4=", "PNT4=0 0 50 50"));
  const Result unchecked = Run("info f.cor");
  EXPECT_EQ(unchecked.status, 0) << unchecked.err;
  EXPECT_NE(unchecked.out.find("verdict: usable in form; the stack in use does not hold the "
                               "engine's fit of its points"),
            std::string::npos)
      << unchecked.out;
  EXPECT_NE(Run("info " + std::string("good.cor")).out.find("verdict: usable\n"),
            std::string::npos);
  const Result refused = Run("info --refit f.cor");
  EXPECT_EQ(refused.status, 2) << refused.err;
  EXPECT_NE(refused.out.find("verdict: the correction engine cannot use this file"),
            std::string::npos)
      << refused.out;
  const Result mapped = Run("map f.cor", "10 10\n");
  EXPECT_EQ(mapped.status, 1) << mapped.err;
  EXPECT_NE(mapped.err.find("f.cor: the correction engine cannot use this file"), std::string::npos)
      << mapped.err;
}

// What is no file is named as what it is, and never read (a FIFO would block, a device has no
// end).
TEST_F(CliTest, NoFileWhereAFileIsExpected) {
  const bool fifos = orv::testing::MakeFifo(dir.Path(L"fifo"));
  Write("nine.txt", NineLines());
  const std::string device = kDevice;
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"info .", "orvcali: info: .: is a folder, not a file"},
      {"info " + device, device + ": is a character device, not a regular file"},
      {"info none.cor", "orvcali: info: none.cor: no such file"},
  };
  if (fifos) {
    cases.insert(cases.end(), {
        {"info fifo", "orvcali: info: fifo: is a FIFO, not a regular file"},
        {fit + "-o out.cor fifo", "fifo: is a FIFO"},
        {fit + "-o fifo nine.txt", "-o fifo: is a FIFO"},
        {"map fifo", "fifo: is a FIFO"},
    });
  }
  // Windows' reserved names are devices in every folder, with any extension (before Windows
  // 11): read, written or made a folder, each is refused as what it is, never "//CON: path not
  // found" nor a write to the console.
  if (orv::kWindowsBuild) {
    for (const std::string name : {"CON", "NUL", "COM1", "nul.cor", "work\\aux.txt"}) {
      cases.insert(cases.end(), {
          {"info " + name, "info: " + name + ": is a character device, not a regular file"},
          {fit + "-o " + name + " nine.txt",
           "fit: -o " + name + ": is a character device, not a regular file; it is not replaced"},
          {"map " + name, "map: " + name + ": is a character device"},
          {"demo -q -o " + name, "demo: -o " + name + ": is a character device, not a folder"},
      });
    }
    ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(L"work")));
  }
  for (const auto& [args, expect] : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(expect), std::string::npos) << args << "\n" << r.err;
  }
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"nine.txt"}) << "a file was left behind";
}

// The output is never one of the inputs, however it is spelt.
TEST_F(CliTest, OutputThatIsAnInputIsRefused) {
  const std::string good = GoodCor();
  ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(L"sub")));
  Write("m.txt", NineLines());
  ASSERT_TRUE(orv::testing::MakeHardLink(dir.Path(L"m.txt"), dir.Path(L"hard")));
  // Pictures named .svg that are links to the inputs: a picture would replace the input (where
  // the system lets the tests make links).
  const bool links = orv::testing::MakeSymbolicLink(L"good.cor", dir.Path(L"cor.svg")) &&
                     orv::testing::MakeSymbolicLink(L"m.txt", dir.Path(L"m.svg"));
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"report good.cor -o cor.svg", "-o cor.svg is the input good.cor itself"},
      {"report good.cor --measured m.txt -o m.svg", "-o m.svg is the input m.txt itself"},
      {"sim verify good.cor --area 80 --field 100 --report cor.svg",
       "--report cor.svg is the input good.cor itself"},
      {fit + "-o m.txt m.txt", "-o m.txt is the input m.txt itself"},
      {fit + "-o ./sub/../m.txt m.txt", "is the input m.txt itself"},
      {fit + "-o hard m.txt", "-o hard is the input m.txt itself"},
      {fit + "--base good.cor -o good.cor m.txt", "is the input good.cor itself"},
      {fit + "--through good.cor -o ./good.cor m.txt", "is the input good.cor itself"},
      // The writer would merge into it and drop its lines: another kind of file is kept.
      {fit + "-o nine.txt m.txt",
       "-o nine.txt: not a correction file (no [CalCoefs] values); it "
       "is not replaced"},
  };
  // Windows' names are the same whatever their case.
  if (orv::kWindowsBuild) cases.emplace_back(fit + "-o M.TXT m.txt", "-o M.TXT is the input m.txt");
  for (const auto& [args, expect] : cases) {
    if (!InBuild(args) || (!links && args.find(".svg") != std::string::npos)) continue;
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(expect), std::string::npos) << args << "\n" << r.err;
    EXPECT_EQ(Read("m.txt"), NineLines()) << args;
    EXPECT_EQ(Read("nine.txt"), NineLines()) << args;
    EXPECT_EQ(Read("good.cor"), good) << args;
  }
}

#if !defined(_WIN32)  // the traps are POSIX objects (FIFOs, sockets, links)
// Every command that writes leaves each place that is not its to replace as it was, says so and
// fails: a FIFO, a folder, a socket, a file of another kind, and links to a FIFO, to /dev/null,
// to a folder and to a file of another kind.
TEST_F(CliTest, NoCommandReplacesWhatIsNotItsFile) {
  GoodCor();
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  struct Writer {
    std::string args;  // with @ for the case's folder
    std::string file;  // the trap, inside the case's folder
    int status;        // 2: refused before any work
  };
  const Writer writers[] = {
      {"report good.cor -o @/out.svg", "out.svg", 2},
      {"report good.cor -o @/out.png", "out.png", 2},
      {"sim verify good.cor --area 80 --field 100 --report @/out.svg", "out.svg", 2},
      {fit + "-o @/out.cor nine.txt", "out.cor", 2},
      {"demo -o @", "demo_3x3.cor", 2},
      {"demo -o @", "demo_9x9_2.cor", 2},
      {"sim ccd --out @", "ccd_9x9.cor", 2},
      {"sim ccd --out @", "vision/camera.yml", 2},
      {"sim ccd --out @", "vision/npoints.yml", 2},
  };
  const std::string other = "notes of the operator\n";
  int n = 0;
  for (const Writer& w : writers) {
    for (orv::testing::Trap trap : orv::testing::kAllTraps) {
      const std::string folder = "c" + std::to_string(++n);
      ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(orv::FromUtf8(folder + "/vision"))));
      const std::wstring path = dir.Path(orv::FromUtf8(folder + "/" + w.file));
      ASSERT_TRUE(MakeTrap(trap, path, other)) << TrapName(trap);
      std::string args = w.args;
      args.replace(args.find('@'), 1, folder);
      const Result r = Run(args);
      EXPECT_EQ(r.status, w.status) << args << " over " << TrapName(trap);
      EXPECT_NE(r.err.find("it is not replaced"), std::string::npos)
          << args << " over " << TrapName(trap) << "\n"
          << r.err;
      EXPECT_EQ(TrapChanged(trap, path, other), "") << args << " over " << TrapName(trap);
      // Refused before the first write: no other output of the run was written either.
      if (w.file != "ccd_3x3.cor" && w.file != "demo_3x3.cor") {
        for (const char* first : {"ccd_3x3.cor", "demo_3x3.cor"}) {
          EXPECT_FALSE(orv::Fs().FileExists(dir.Path(orv::FromUtf8(folder + "/" + first))))
              << args << " over " << TrapName(trap) << " wrote " << first;
        }
      }
    }
  }
  EXPECT_EQ(Read("nine.txt"), NineLines());
}

// The system's names of standard output write to standard output, so that a shell's ">>" appends;
// the names of other open files are refused, never renamed over.
TEST_F(CliTest, StandardOutputByItsSystemNamesAppends) {
  GoodCor();
  const std::string fit = ORVCALI_BIN " fit --points 3 --area 80 --field 100 ";
  const struct {
    std::string line;
    int status;
    const char* appended;  // what the file holds after "earlier results"
  } cases[] = {
      {fit + "-o /dev/stdout nine.txt", 0, "[CalCoefs]"},
      {fit + "-o /dev/fd/1 nine.txt", 0, "[CalCoefs]"},
      {fit + "-o /proc/self/fd/1 nine.txt", 0, "[CalCoefs]"},
      {fit + "-o /proc/self/fd/3 nine.txt 3>>results.txt", 2, ""},
      {fit + "-o /dev/stderr nine.txt", 2, ""},
      {ORVCALI_BIN " report good.cor -o /dev/stdout", 0, "<svg"},
      {ORVCALI_BIN " sim verify good.cor --area 80 --field 100 --report /dev/fd/3.svg", 2, ""},
  };
  for (const auto& c : cases) {
    if (!InBuild(c.line.substr(c.line.find(' ') + 1))) continue;
    Write("results.txt", "earlier results\n");
    EXPECT_EQ(Shell(c.line + " >>results.txt 2>err.txt"), c.status) << c.line << Read("err.txt");
    const std::string after = Read("results.txt");
    EXPECT_EQ(after.rfind("earlier results\n", 0), 0u) << c.line << "\n" << after.substr(0, 80);
    EXPECT_NE(after.find(c.appended), std::string::npos) << c.line << "\n" << after.substr(0, 80);
  }
}

// Every command that writes, run again and again while its output's name flips between a file
// of its own kind and a link to an operator's note elsewhere (another program swapping the two
// names as fast as it can): each run writes, refuses, or fails on what it reads back, and the
// note is never replaced, nor the link replaced by a file.
TEST_F(CliTest, AFlippingLinkNeverGetsAForeignFileReplaced) {
  const std::string good = GoodCor();
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "old";
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n";
  const std::string yml = "%YAML:1.0\n---\nimage_width: 640\n";
  struct Writer {
    std::string args;  // with @ for the case's folder
    std::string file;  // the flipping name, inside the case's folder
    std::string own;   // a file of its kind at that name
    double seconds;
  } const writers[] = {
      {fit + "-o @/out.cor nine.txt", "out.cor", good, 2},
      {"report good.cor -o @/out.svg", "out.svg", svg, 2},
      {"report good.cor -o @/out.png", "out.png", png, 2},
      {"sim verify good.cor --area 80 --field 100 --report @/out.svg", "out.svg", svg, 2},
      {"demo -o @", "demo_3x3.cor", good, 2},
      {"sim ccd --out @", "ccd_9x9.cor", good, 3},
      {"sim ccd --out @", "vision/camera.yml", yml, 3},
  };
  int n = 0;
  for (const Writer& w : writers) {
    if (!InBuild(w.args)) continue;
    const std::string folder = "race" + std::to_string(++n);
    ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(orv::FromUtf8(folder + "/vision"))));
    std::string args = w.args;
    args.replace(args.find('@'), 1, folder);
    const std::wstring path = dir.Path(orv::FromUtf8(folder + "/" + w.file));
    const std::wstring name = path.substr(path.rfind(L'/') + 1);
    int bad_status = 0;
    std::string bad_err;
    const std::string damage = orv::testing::WriteWhileNameFlips(
        orv::FolderOf(path), name, dir.Path(orv::FromUtf8(folder + "-notes.txt")), w.own,
        [&] {
          const Result r = Run(args);
          // Written, refused (2), or a later step failed on what the name named then (1); a
          // refusal, the tool's own or a service's, is always 2.
          const bool refused = r.err.find("it is not replaced") != std::string::npos;
          if (r.status < 0 || r.status > 2 || (r.status == 1 && refused))
            bad_status = r.status, bad_err = r.err;
        },
        w.seconds);
    EXPECT_EQ(damage, "") << args;
    EXPECT_EQ(bad_status, 0) << args << "\n" << bad_err;
  }
  EXPECT_EQ(Read("good.cor"), good);
}
#endif

// The same bad input gets the same verdict from every command that reads it, and options that
// take no effect alone are refused.
TEST_F(CliTest, SameBadInputSameVerdict) {
  const std::string good = GoodCor();
  std::string zeros, far;
  for (int k = 1; k <= 9; ++k) zeros += std::to_string(k) + " 0 0\r\n";
  for (int k = 0; k < 9; ++k) {
    far += std::to_string(k + 1) + " " + std::to_string((k % 3 - 1) * 120) + " " +
           std::to_string((1 - k / 3) * 120) + "\r\n";
  }
  Write("zeros.txt", zeros);
  Write("far.txt", far);
  for (const char* file : {"zeros.txt", "far.txt"}) {
    const Result fit = Run(std::string("fit --points 3 --area 80 --field 100 -o x.cor ") + file);
    EXPECT_EQ(fit.status, 2) << file << fit.err;
    if (!ORVCALI_HAS_PICTURES) continue;
    const Result report = Run(std::string("report good.cor --measured ") + file + " -o x.svg");
    EXPECT_EQ(report.status, fit.status) << file << report.err;
  }
  // A calibration area that is no size makes the file damaged.
  for (const char* value : {"nan", "-80", "1e300"}) {
    std::string bad = good;
    const size_t at = bad.find("ValSize=");
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, bad.find("\r\n", at) - at, std::string("ValSize=") + value);
    Write("bad.cor", bad);
    const Result r = Run("sim verify bad.cor --area 80 --field 100");
    EXPECT_EQ(r.status, 2) << value;
    EXPECT_NE(r.err.find("ValSize"), std::string::npos) << r.err;
  }
  const std::pair<std::string, const char*> refused[] = {
      {"sim verify good.cor --area 80 --field 100 --scale-um 5", "give --report too"},
      {"sim ccd --camera-seed 1.5", "whole number"},
      {"sim ccd --camera-seed -1", "whole number"},
  };
  for (const auto& [args, says] : refused) {
    if (!InBuild(args)) continue;
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(says), std::string::npos) << args << "\n" << r.err;
  }
}

// map works with the file's own field size: a correction fitted for 200 mm maps (50, 50) near
// 50 * 65535 / 200 + 32768, not as if the field were 100 mm.
TEST_F(CliTest, MapUsesTheFieldSizeOfTheFile) {
  std::string exact;
  int row = 1;
  for (int y : {80, 0, -80})
    for (int x : {-80, 0, 80})
      exact += std::to_string(row++) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  Write("exact.txt", exact);
  ASSERT_EQ(Run("fit --points 3 --area 160 --field 200 -o f200.cor exact.txt").status, 0);
  const Result r = Run("map f200.cor", "50 50\n");
  ASSERT_EQ(r.status, 0) << r.err;
  double gx = 0, gy = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf", &gx, &gy), 2) << r.out;
  EXPECT_NEAR(gx, 49151.75, 30.0);
  EXPECT_NEAR(gy, 49151.75, 30.0);
}

// "-" for standard input and output; a byte-order mark and a NUL byte in a measured file.
TEST_F(CliTest, StandardStreamsAndOddBytes) {
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  const Result to_stdout = Run(fit + "-o - -", NineLines());
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out.find("[CalCoefs]\r\n"), 0u) << to_stdout.out;
  EXPECT_NE(to_stdout.out.find("[Cal3]\r\n"), std::string::npos) << to_stdout.out;
  EXPECT_NE(to_stdout.err.find("3 x 3 points fitted"), std::string::npos) << to_stdout.err;
  EXPECT_EQ(Files(), std::vector<std::wstring>{}) << "a file was left behind";
  const Result info = Run("info -", to_stdout.out);
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("verdict: usable"), std::string::npos) << info.out;

  Write("bom.txt", "\xEF\xBB\xBF" + NineLines());
  const Result bom = Run(fit + "-o bom.cor bom.txt");
  EXPECT_EQ(bom.status, 0) << bom.err;

  std::string nul = NineLines();
  nul.replace(nul.find("3 40.0430"), 9, std::string("3 4\0x", 5));
  Write("zero.txt", nul);  // not "nul.txt": the device NUL on Windows
  const Result bad = Run(fit + "-o zero.cor zero.txt");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("zero.txt:3: row 3: '4\\x00x' is not a number\n"), std::string::npos)
      << bad.err;
}

// Every write is checked: a full disk, a file size limit and a reader that went away are
// failures with a message, and no partial file is left.
#if !defined(_WIN32)  // a file size limit, /dev/full and a shell's pipe
TEST_F(CliTest, FailedWritesAreReported) {
  Write("m.txt", NineLines());
  EXPECT_EQ(Shell("ulimit -f 1 && " ORVCALI_BIN
                  " fit --points 3 --area 80 --field 100 -o out.cor m.txt 2>stderr.txt"),
            1)
      << Read("stderr.txt");
  EXPECT_NE(Read("stderr.txt").find("out.cor: the correction file could not be written (File too large)"),
            std::string::npos)
      << Read("stderr.txt");
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"m.txt"}) << "a partial file was left behind";

  // 4225 lines fill a pipe, so the tool is still writing when the reader leaves.
  const std::string measure = ORVCALI_BIN " sim measure --points 65 --area 80 --field 100";
  const std::pair<std::string, const char*> cases[] = {
      {measure + " >/dev/full 2>err.txt", "standard output: No space left on device"},
      {measure + " 2>err.txt | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}",
       "standard output: Broken pipe"},
      {ORVCALI_BIN " --help >/dev/full 2>err.txt", "standard output: No space left on device"},
      {ORVCALI_BIN " fit --points 3 --area 80 --field 100 -o - m.txt >/dev/full 2>err.txt",
       "standard output: No space left on device"},
  };
  for (const auto& [line, expect] : cases) {
    EXPECT_EQ(Shell(line), 1) << line;
    const std::string err = Read("err.txt");
    EXPECT_NE(err.find(expect), std::string::npos) << line << "\n" << err;
    // One message, and no summary of a fit whose file never arrived.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << line << "\n" << err;
  }
}
#endif

// Every command that writes a file names it on standard error, and --quiet silences that; the
// micrometre reads "µm" in a UTF-8 locale and "um" in another, in the messages as in pictures;
// an output folder is made when missing.
TEST_F(CliTest, SaysWhatItWroteInTheLocalesUnits) {
  GoodCor();
  const struct {
    const char* args;
    const char* wrote;  // "" : nothing said
  } cases[] = {
      {"fit --points 3 --area 80 --field 100 -o a.cor nine.txt", "orvcali: fit: wrote a.cor\n"},
      {"fit --points 3 --area 80 --field 100 -o a.cor nine.txt -q", ""},
      {"report good.cor -o a.svg", "orvcali: report: wrote a.svg\n"},
      {"report good.cor -o a.svg --quiet", ""},
      {"sim verify good.cor --area 80 --field 100 --grid 5 --report v.svg",
       "orvcali: sim verify: wrote v.svg\n"},
  };
  for (const auto& c : cases) {
    if (!InBuild(c.args)) continue;
    const Result r = Run(c.args, "", "LC_ALL=C.UTF-8 ORVCALI_LANG=en ");
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    if (*c.wrote == 0) {
      EXPECT_EQ(r.err.find("wrote"), std::string::npos) << c.args << ": " << r.err;
    } else {
      EXPECT_NE(r.err.find(c.wrote), std::string::npos) << c.args << ": " << r.err;
    }
  }
  // Units by the locale's character set (the pictures draw theirs with the same rule, as glyphs);
  // on Windows always the micro sign, which every console shows (ToolStreams).
  for (const char* locale : {"C.UTF-8", "C"}) {
    const bool utf8 = orv::kWindowsBuild || std::string(locale) == "C.UTF-8";
    const std::string env = std::string("LC_ALL=") + locale + " ORVCALI_LANG=en ";
    const Result fit = Run("fit --points 3 --area 80 --field 100 -o b.cor nine.txt", "", env);
    EXPECT_NE(fit.out.find(utf8 ? " \xC2\xB5m" : " um"), std::string::npos) << locale << fit.out;
    EXPECT_EQ(fit.out.find(utf8 ? " um" : "\xC2\xB5"), std::string::npos) << locale << fit.out;
    // The help's units too, in the options' texts and in the checks' messages.
    const Result help = Run("fit --help", "", env);
    EXPECT_NE(help.out.find(utf8 ? "in \xC2\xB5m (0.01" : "in um (0.01"), std::string::npos)
        << locale << help.out;
    EXPECT_EQ(help.out.find(utf8 ? " um" : "\xC2\xB5"), std::string::npos) << locale << help.out;
    if (!ORVCALI_HAS_PICTURES) continue;
    const Result bad = Run("report good.cor --scale-um 0x10 -o a.svg", "", env);
    EXPECT_NE(bad.err.find(utf8 ? "a size in \xC2\xB5m" : "a size in um"), std::string::npos)
        << locale << bad.err;
  }
  // A plural only for more than one.
  EXPECT_NE(Run("fit --points 3 --area 80 --field 100 -o c.cor nine.txt").out.find(" 0 outliers"),
            std::string::npos);
  // An output folder is made with its parents.
  const Result demo = Run("demo -o new/deeper -q");
  EXPECT_EQ(demo.status, 0) << demo.err;
  EXPECT_TRUE(Exists("new/deeper/demo_9x9_2.cor"));
}

// report --measured with the values of another grid says so in those words.
TEST_F(CliTest, ReportNamesAGridMismatch) {
  if (!ORVCALI_HAS_PICTURES) GTEST_SKIP() << "no pictures in this build";
  GoodCor();
  std::string many;
  for (int i = 1; i <= 81; ++i) many += std::to_string(i) + " 1.0 1.0\r\n";
  Write("many.txt", many);
  const Result r = Run("report good.cor --measured many.txt -o m.svg", "", "ORVCALI_LANG=en ");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("many.txt: grid mismatch: 81 measured values for a 3 x 3 correction"),
            std::string::npos)
      << r.err;
}

}  // namespace
