// orvcali's camera commands run as a user runs them: the board calibration on real photographs
// of a printed chessboard (9 x 6 inner corners, 640 x 480), and the camera road on the simulation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/name_flipper.h"
#include "platform/text_codec.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CameraCli : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orvcali-camera-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  Result Run(const std::string& args, const std::string& env = "") {
    const std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
    // Its own data folder, so that runs of other tests beside this one touch none of its files.
    const std::string cmd = env + "ORVCALI_HOME=" + dir_.string() + " " ORVCALI_BIN " " + args +
                            " >" + out + " 2>" + err;
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }
  static std::string Photo(int k) {
    return std::string(TESTDATA) + "/left0" + std::to_string(k) + ".jpg";
  }
  static std::string Photos() {
    std::string s;
    for (int k = 1; k <= 5; ++k) s += " " + Photo(k);
    return s;
  }
  std::filesystem::path dir_;
};

double JsonNumber(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return NAN;
  return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

TEST_F(CameraCli, CalibratesOnRealPhotographs) {
  const Result text = Run("camera calibrate --board 9x6 --spacing 25" + Photos());
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("views used: 5 of 5"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("reprojection error: "), std::string::npos);

  const Result json = Run("camera calibrate --board 9x6 --spacing 25 --json" + Photos());
  ASSERT_EQ(json.status, 0) << json.err;
  for (const char* key :
       {"views", "rms_px", "fx", "fy", "cx", "cy", "k1", "k2", "p1", "p2", "k3"}) {
    EXPECT_FALSE(std::isnan(JsonNumber(json.out, key))) << key << " in " << json.out;
  }
  EXPECT_EQ(JsonNumber(json.out, "views"), 5);
  EXPECT_LT(JsonNumber(json.out, "rms_px"), 0.5);
  // A 640 x 480 camera: focal length and principal point where such a lens puts them.
  EXPECT_NEAR(JsonNumber(json.out, "fx"), 535, 40);
  EXPECT_NEAR(JsonNumber(json.out, "cx"), 320, 40);
  EXPECT_NEAR(JsonNumber(json.out, "cy"), 240, 40);
  EXPECT_NE(json.out.find("\"missed\": []"), std::string::npos);

  // The same pictures through a capture pattern (decoded in colour, then made grey) give nearly
  // the same calibration.
  const Result pattern = Run("camera calibrate --board 9x6 --spacing 25 --json " +
                             std::string(TESTDATA) + "/left0%d.jpg");
  ASSERT_EQ(pattern.status, 0) << pattern.err;
  EXPECT_EQ(JsonNumber(pattern.out, "views"), 5);
  EXPECT_NEAR(JsonNumber(pattern.out, "fx"), JsonNumber(json.out, "fx"), 3.0);
}

TEST_F(CameraCli, NamesPicturesWithoutTheBoardAndRefusesBadInput) {
  // Looking for a board the photos do not show: every picture is named, and the work failed.
  const Result none = Run("camera calibrate --board 7x5 --spacing 25 --json " + Photo(1));
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("left01.jpg"), std::string::npos) << none.out;

  const std::string not_a_picture = (dir_ / "notes.txt").string();
  std::ofstream(not_a_picture) << "no picture here\n";
  const struct {
    std::string args;
    std::string says;
  } bad[] = {
      {"camera calibrate --spacing 25 " + Photo(1), "--board"},
      {"camera calibrate --board 9 --spacing 25 " + Photo(1), "--board"},
      {"camera calibrate --board 9x6 " + Photo(1), "--spacing"},
      {"camera calibrate --board 9x6 --spacing 0x19 " + Photo(1), "a size in mm"},
      {"camera calibrate --board 9x6 --spacing 25", "PICTURES"},
      {"camera calibrate --board 9x6 --spacing 25 " + not_a_picture, "notes.txt"},
      {"camera measure", "calibrate"},
  };
  for (const auto& b : bad) {
    const Result r = Run(b.args);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << b.args << ": " << r.err;
  }
}

TEST_F(CameraCli, SimCcdRunsTheCameraRoadWithinItsTargets) {
  const Result r = Run("sim ccd --seed 1 --camera-seed 2 --out " + dir_.string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("camera calibration: reprojection"), std::string::npos);
  // The 9 x 9 row: camera rms and max, then the area's rms and max (um).
  const size_t row = r.out.find("9 x 9 through 3 x 3");
  ASSERT_NE(row, std::string::npos) << r.out;
  double cam_rms = 0, cam_max = 0, area_rms = 0, area_max = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + row, "9 x 9 through 3 x 3 %lf %lf %lf %lf", &cam_rms,
                        &cam_max, &area_rms, &area_max),
            4);
  EXPECT_LE(cam_rms, 5.0);
  EXPECT_LE(cam_max, 15.0);
  EXPECT_LE(area_rms, 8.0);
  EXPECT_LE(area_max, 25.0);
  const size_t picked = r.out.find("picked in the picture and marked: rms ");
  ASSERT_NE(picked, std::string::npos);
  const double picked_rms = std::strtod(r.out.c_str() + picked + 38, nullptr);
  EXPECT_GT(picked_rms, 0.0);
  EXPECT_LE(picked_rms, 20.0);
  EXPECT_GT(area_rms, 0.0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ccd_3x3.cor"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ccd_9x9.cor"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "vision" / "camera.yml"));
}

// A PNG of 69 bytes whose header claims width x height pixels, its checksums right.
std::string PngClaiming(uint32_t width, uint32_t height) {
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return c ^ 0xffffffffu;
  };
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be(static_cast<uint32_t>(data.size())) + type + data + be(crc(type + data));
  };
  const std::string ihdr = be(width) + be(height) + std::string("\x08\x00\x00\x00\x00", 5);
  const std::string idat("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
         chunk("IEND", "");
}

// Pictures whose names are no UTF-8 are read under their own bytes, and --json stays JSON:
// such a byte is written as the messages show it, \xNN, never as another character (0xE9 is
// no "é" of this name).
TEST_F(CameraCli, PicturesOfAnyNameAreReadAndJsonStaysJson) {
  const std::string d = dir_.string() + "/";
  std::filesystem::copy_file(Photo(1), d + "l\xE9" "ft01.jpg");
  std::vector<uint8_t> png;
  ASSERT_TRUE(cv::imencode(".png", cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)), png));
  std::ofstream(d + "gr\xE9y.png", std::ios::binary).write(
      reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::string others;
  for (int k = 2; k <= 5; ++k) others += " " + Photo(k);
  const Result r = Run("camera calibrate --board 9x6 --spacing 25 --json '" + d + "l\xE9" "ft01.jpg'" +
                       others + " '" + d + "gr\xE9y.png'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(JsonNumber(r.out, "views"), 5) << r.out;
  EXPECT_NE(r.out.find("\"missed\": [\"" + d + "gr\\\\xE9y.png\"]"), std::string::npos) << r.out;
}

// A TIFF of one deflated strip that claims width x height pixels, little-endian or big-endian,
// its directory after pad bytes (a writer may put it anywhere in the file).
std::string TiffClaiming(uint32_t width, uint32_t height, bool little, size_t pad) {
  auto put = [&](std::string* s, uint32_t v, int n) {
    for (int k = 0; k < n; ++k) {
      const int shift = little ? 8 * k : 8 * (n - 1 - k);
      *s += static_cast<char>(v >> shift);
    }
  };
  std::string t = little ? "II" : "MM";
  put(&t, 42, 2);
  const uint32_t strip = 8;
  put(&t, static_cast<uint32_t>(strip + 16 + pad), 4);
  t += std::string(16, '\x78') + std::string(pad, '\0');  // the strip, then padding
  const uint32_t entries[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 8},
                                 {262, 3, 1},     {273, 4, strip},  {277, 3, 1}, {278, 4, height},
                                 {279, 4, 16}};
  put(&t, 9, 2);
  for (const auto& e : entries) {
    put(&t, e[0], 2);
    put(&t, e[1], 2);
    put(&t, 1, 4);
    if (e[1] == 3) {
      put(&t, e[2], 2);
      put(&t, 0, 2);
    } else {
      put(&t, e[2], 4);
    }
  }
  put(&t, 0, 4);
  return t;
}

// Input that used to crash, hang or pass for a calibration: refused with the cause, or counted
// right.
TEST_F(CameraCli, HostileAndWrongInputIsRefusedWithItsCause) {
  const std::string d = dir_.string() + "/";
  std::ofstream(d + "bomb.png", std::ios::binary) << PngClaiming(60000, 60000);
  std::ofstream(d + "big0.png", std::ios::binary) << PngClaiming(60000, 60000);
  ASSERT_EQ(mkfifo((d + "fifo.jpg").c_str(), 0600), 0);
  {
    std::vector<uint8_t> png;
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(8, 8, CV_8UC1, cv::Scalar(128)), png));
    const std::string text("\0\0\0\3tEXta\0b\0\0\0\1", 15);  // its checksum wrong
    std::string bytes(png.begin(), png.end());
    bytes.insert(33, text);  // after the signature and the header chunk
    std::ofstream(d + "tiny.png", std::ios::binary) << bytes;
  }
  std::filesystem::copy_file(Photo(1), d + "we%ird.jpg");
  // Two damaged saved files in one folder: each is named, the later one never hides the first.
  std::filesystem::create_directories(d + "damaged");
  std::ofstream(d + "damaged/camera.yml") << "%YAML:1.0\n---\nimage_width: 640\n";
  std::ofstream(d + "damaged/vision.yml") << "%YAML:1.0\n---\ncalib_space: 5.\n";
  std::ofstream(d + "bomb.tif", std::ios::binary) << TiffClaiming(30000, 30000, true, 0);
  std::ofstream(d + "bomb_be.tif", std::ios::binary) << TiffClaiming(30000, 30000, false, 0);
  std::ofstream(d + "bomb_far.tif", std::ios::binary)
      << TiffClaiming(30000, 30000, true, 300 * 1024);  // its directory past the first bytes
  std::ofstream(d + "picture.jp2", std::ios::binary)
      << std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) + std::string(64, '\0');
  {
    const std::string photo = Slurp(Photo(1));
    std::ofstream(d + "cut.jpg", std::ios::binary) << photo.substr(0, photo.size() / 2);
  }
  const std::string calibrate = "camera calibrate --board 9x6 --spacing 25 ";
  std::string others;
  for (int k = 2; k <= 5; ++k) others += " " + Photo(k);
  const struct {
    std::string args;
    int status;
    std::string says;  // on standard error, or for 0 on standard output
  } cases[] = {
      {calibrate + d + "bomb.png", 2, "60000 x 60000 pixels"},
      {calibrate + "'" + d + "big%d.png'", 2, "60000 x 60000 pixels"},
      {calibrate + d + "fifo.jpg", 2, "is a FIFO, not a regular file"},
      {"camera marks --points 3 --area 80 --calibration " + d + "damaged " + Photo(1), 2,
       d + "damaged/camera.yml: damaged (cut short: no image_height); " + d +
           "damaged/vision.yml: damaged (cut short: no cross_size); the defaults hold"},
      // Sizes read from every picture format before decoding, or the format refused.
      {calibrate + d + "bomb.tif", 2, "a picture of 30000 x 30000 pixels, beyond the cap"},
      {calibrate + d + "bomb_be.tif", 2, "a picture of 30000 x 30000 pixels, beyond the cap"},
      {calibrate + d + "bomb_far.tif", 2, "a picture of 30000 x 30000 pixels, beyond the cap"},
      {calibrate + d + "picture.jp2", 2, "a picture whose size cannot be read before decoding"},
      // A JPEG cut short is damaged, not a picture grey in its missing half.
      {calibrate + d + "cut.jpg" + others, 2, "cut.jpg: a damaged picture"},
      // A picture of 8 x 8 pixels with a damaged text chunk: no board, no crash, and no
      // decoder's warning on standard error.
      {calibrate + d + "tiny.png", 1, "no picture shows the whole board"},
      {calibrate + "'" + d + "we%ird.jpg'" + others, 0, "views used: 5 of 5"},
      {calibrate + "-- '" + d + "we%ird.jpg'" + others, 0, "views used: 5 of 5"},
      {"camera calibrate --board 9x6 --spacing 1e-300 " + Photo(1), 2, "out of range"},
      {"camera calibrate --board 9x6 --spacing 1e308 " + Photo(1), 2, "out of range"},
      // A board of another size fits the photos only poorly: a failure with the figure and a hint.
      {"camera calibrate --board 4x4 --spacing 25" + Photos(), 1, "check --board"},
      {"camera calibrate --board 3x3 --spacing 25" + Photos(), 1, "a larger board than --board 3x3"},
      // A board found as part of the larger one photographed is the wrong --board, however small
      // its error (8x6 in these 9x6 photographs fits within the 0.5 px gate).
      {"camera calibrate --board 8x6 --spacing 25" + Photos(), 1,
       "the pictures show a larger board than --board 8x6: in "},
      {"camera calibrate --board 7x5 --spacing 25" + Photos(), 1, "check --board"},
      // One photo five times is one view.
      {calibrate + Photo(1) + " " + Photo(1) + " " + Photo(1) + " " + Photo(1) + " " + Photo(1), 1,
       "counted once"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << c.args << "\n"
                                                                               << r.out << r.err;
    EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
  }
}

// Many pictures: each is read and dropped in turn, the fit uses a sample of at most 40 views,
// and progress is shown on standard error.
TEST_F(CameraCli, ManyPicturesUseABoundedSample) {
  std::string names;
  for (int k = 0; k < 55; ++k) {
    cv::Mat photo = cv::imread(Photo(1 + k % 5), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(photo.empty());
    photo.at<uint8_t>(0, k) ^= 1;  // another picture, the same view
    const std::string name = (dir_ / ("p" + std::to_string(k) + ".png")).string();
    ASSERT_TRUE(cv::imwrite(name, photo));
    names += " " + name;
  }
  const Result r = Run("camera calibrate --board 9x6 --spacing 25" + names);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find("views used: 40 of 55 (640 x 480 pixels), a sample spread over the pictures"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("50 pictures read, a board in 50"), std::string::npos) << r.err;
}

// A picture of another size is skipped and named; -o writes the calibration in the service's
// form (never over a file of another kind); every figure has its unit; a board not found says
// what --board counts.
TEST_F(CameraCli, SkipsOtherSizesStoresTheCalibrationAndNamesUnits) {
  const std::string small = (dir_ / "small.png").string();
  const cv::Mat photo = cv::imread(Photo(1), cv::IMREAD_GRAYSCALE);
  ASSERT_TRUE(cv::imwrite(small, photo(cv::Rect(0, 0, 320, 240))));
  const std::string out = (dir_ / "camera.yml").string();
  const Result r =
      Run("camera calibrate --board 9x6 --spacing 25 -o " + out + Photos() + " " + small);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("views used: 5 of 6"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("small.png: 320 x 240 pixels, not the size of the first picture"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("  " + small), std::string::npos) << r.out;  // among the missed
  EXPECT_NE(r.out.find("fx 5"), std::string::npos);
  EXPECT_NE(r.out.find(" px  fy "), std::string::npos) << r.out;
  // The file written is named on standard error, as every writer does, and --quiet silences it.
  EXPECT_NE(r.err.find("orvcali: camera calibrate: wrote " + out + "\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find(out + "\n"), std::string::npos) << r.out;
  const Result quiet = Run("camera calibrate --board 9x6 --spacing 25 -q -o " + out + Photos());
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("wrote"), std::string::npos) << quiet.err;
  const std::string stored = Slurp(out);
  for (const char* key : {"%YAML", "image_width: 640", "camera_matrix", "distortion", "rms_px"})
    EXPECT_NE(stored.find(key), std::string::npos) << key << "\n" << stored;

  const std::string notes = (dir_ / "notes.yml").string();
  std::ofstream(notes) << "my notes\n";
  const Result kept = Run("camera calibrate --board 9x6 --spacing 25 -o " + notes + Photos());
  EXPECT_EQ(kept.status, 2);
  EXPECT_NE(kept.err.find("not a camera file"), std::string::npos) << kept.err;
  EXPECT_EQ(Slurp(notes), "my notes\n");
  // Another program's YAML file is no camera file for starting with the YAML header.
  const std::string robot = (dir_ / "robot.yml").string();
  std::ofstream(robot) << "%YAML 1.2\n---\nrobot: arm\njoints: [0.1, 0.2]\n";
  const Result other = Run("camera calibrate --board 9x6 --spacing 25 -o " + robot + Photos());
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("key robot is none of the vision service's"), std::string::npos)
      << other.err;
  EXPECT_EQ(Slurp(robot), "%YAML 1.2\n---\nrobot: arm\njoints: [0.1, 0.2]\n");

  const Result none = Run("camera calibrate --board 10x7 --spacing 25" + Photos());
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("a board of 10 x 7 squares is 9x6"), std::string::npos) << none.err;
}

// The calibration written again and again while its name flips between a camera file and a link
// to an operator's note elsewhere: to -o FILE and into a folder (--calibration DIR, camera.yml).
// The note is never replaced, nor the link by a file.
TEST_F(CameraCli, AFlippingLinkNeverGetsAForeignFileReplaced) {
  fs::create_directories(dir_ / "race");
  const std::string calibrate = "camera calibrate --board 9x6 --spacing 25 -q ";
  const std::string photos = " " + Photo(1) + " " + Photo(2) + " " + Photo(3);
  for (const std::string& args : {calibrate + "-o " + (dir_ / "race" / "camera.yml").string(),
                                  calibrate + "--calibration " + (dir_ / "race").string()}) {
    int bad_status = 0;
    std::string bad_err;
    const std::string damage = orv::testing::WriteWhileNameFlips(
        orv::FromUtf8((dir_ / "race").string()), L"camera.yml",
        orv::FromUtf8((dir_ / "notes.txt").string()), "%YAML:1.0\n---\nimage_width: 640\n",
        [&] {
          const Result r = Run(args + photos);
          if (r.status != 0 && r.status != 2) bad_status = r.status, bad_err = r.err;
        },
        3.0);
    EXPECT_EQ(damage, "") << args;
    EXPECT_EQ(bad_status, 0) << args << "\n" << bad_err;
  }
}

}  // namespace

namespace {

// True when text holds a CJK ideograph (U+4E00..U+9FFF: UTF-8 lead bytes 0xE4..0xE9).
bool HasCjk(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xe4 && b <= 0xe9;
  });
}

// The lower-case English words of text (runs of two or more letters) that are not in allowed;
// option names (--board) are skipped.
std::vector<std::string> StrayWords(const std::string& text, const std::string& allowed) {
  std::vector<std::string> stray;
  for (size_t i = 0; i < text.size();) {
    const bool option = text[i] == '-' && i + 1 < text.size() && text[i + 1] == '-';
    size_t end = i;
    while (end < text.size() && (std::isalpha(static_cast<unsigned char>(text[end])) ||
                                 (option && (text[end] == '-' || std::isdigit(text[end])))))
      ++end;
    if (end == i) {
      ++i;
      continue;
    }
    const std::string word = text.substr(i, end - i);
    if (!option && word.size() > 1 && std::islower(static_cast<unsigned char>(word[0])) &&
        (" " + allowed + " ").find(" " + word + " ") == std::string::npos)
      stray.push_back(word);
    i = end;
  }
  return stray;
}

}  // namespace

// The camera commands' faults and reports read in the one language chosen: the English text
// as it stands, and in Chinese no English word but the commands, the options, the files' names
// and the units.
TEST_F(CameraCli, FaultsAndReportsAreInOneLanguage) {
  std::filesystem::create_directories(dir_ / "empty");
  std::ofstream(dir_ / "notes.txt") << "no picture here\n";
  const std::string cal = "camera calibrate --board 9x6 --spacing 25 ";
  const std::string marks = "camera marks --points 3 --area 80 --calibration ";
  const struct {
    std::string args;
    int status;
    std::string english;
  } cases[] = {
      {cal + dir_.string() + "/missing.jpg", 2, "missing.jpg: no such file"},
      {cal + dir_.string() + "/notes.txt", 2, "notes.txt: cannot read a picture from it"},
      {cal + dir_.string() + "/m%q.jpg", 2, "not a picture pattern (one %d, %02d or the like"},
      {"camera calibrate --board 7x5 --spacing 25 " + Photo(1), 1,
       "no board found in " + Photo(1) +
           "\norvcali: camera calibrate: no picture shows the whole board; check --board"},
      {cal + Photo(1) + " " + Photo(1) + " " + Photo(2), 1,
       "the same picture as " + Photo(1) + "; counted once\norvcali: camera calibrate: only 2 "
       "distinct picture(s) show the whole board"},
      {marks + dir_.string() + "/empty " + Photo(1), 2,
       "empty: no board calibration of the camera (camera.yml) in this folder"},
      {marks + dir_.string() + "/none " + Photo(1), 2, "none: no such folder"},
      {marks + dir_.string() + "/empty --json -o - " + Photo(1), 2,
       "--json prints its report on standard output: write the file with -o FILE"},
      {marks + dir_.string() + "/notes.txt " + Photo(1), 2, "notes.txt: not a folder"},
      {"camera marks --points 9 --area 2 --calibration " + dir_.string() + "/empty " + Photo(1),
       2, "no board calibration"},  // the calibration is looked at before the marks' spacing
  };
  std::string allowed = "orvcali camera calibrate marks jpg txt yml vision px mm " +
                        dir_.string() + " " + std::string(TESTDATA);
  for (char& c : allowed) c = std::isalpha(static_cast<unsigned char>(c)) ? c : ' ';
  for (const auto& c : cases) {
    const Result en = Run(c.args, "ORVCALI_LANG=en ");
    EXPECT_EQ(en.status, c.status) << c.args << "\n" << en.err;
    EXPECT_NE(en.err.find(c.english), std::string::npos) << c.args << "\n" << en.err;
    EXPECT_FALSE(HasCjk(en.err)) << c.args << "\n" << en.err;
    const Result zh = Run(c.args, "ORVCALI_LANG=zh_CN ");
    EXPECT_EQ(zh.status, c.status) << c.args << "\n" << zh.err;
    EXPECT_TRUE(HasCjk(zh.err)) << c.args << "\n" << zh.err;
    std::string typed = c.args;  // the files' names as typed
    for (char& ch : typed) ch = std::isalpha(static_cast<unsigned char>(ch)) ? ch : ' ';
    const std::vector<std::string> stray = StrayWords(zh.err, allowed + " " + typed);
    EXPECT_TRUE(stray.empty()) << c.args << "\n" << zh.err << "(first: " << stray.front() << ")";
  }
  // A calibration that succeeds: its report in each language.
  const Result en = Run(cal + Photos(), "ORVCALI_LANG=en ");
  ASSERT_EQ(en.status, 0) << en.err;
  EXPECT_NE(en.out.find("views used: 5 of 5 (640 x 480 pixels)\nreprojection error: "),
            std::string::npos)
      << en.out;
  EXPECT_NE(en.out.find("board: 9 x 6 inner corners, 25 mm squares\nno board found in: none"),
            std::string::npos)
      << en.out;
  EXPECT_FALSE(HasCjk(en.out + en.err));
  const Result zh = Run(cal + Photos(), "ORVCALI_LANG=zh_CN ");
  ASSERT_EQ(zh.status, 0) << zh.err;
  EXPECT_TRUE(HasCjk(zh.out));
  const std::vector<std::string> stray =
      StrayWords(zh.out + zh.err, allowed + " fx fy cx cy k1 k2 p1 p2 k3");
  EXPECT_TRUE(stray.empty()) << zh.out << "(first: " << stray.front() << ")";
}
