#include "calibration/measured_text.h"

#include <gtest/gtest.h>

namespace {

using orv::ImportMeasuredText;
using orv::MeasuredFault;
using orv::MeasuredImport;
using orv::MeasuredNote;
using orv::NominalRow;

// The 3 x 3 table over 80 mm, row 1 at (-40, 40).
std::vector<NominalRow> Table() {
  std::vector<NominalRow> rows;
  for (double y : {40.0, 0.0, -40.0})
    for (double x : {-40.0, 0.0, 40.0}) rows.push_back({true, x, y});
  return rows;
}

std::string Lines(int from, int to) {
  std::string text;
  for (int r = from; r <= to; ++r) text += std::to_string(r) + " 1.5 2.5\n";
  return text;
}

// The refusals: which fault, on which line and row, and what is kept of the lines before it.
TEST(MeasuredImport, RefusesValuesThatAreNotEntirelyNumbers) {
  struct Case {
    const char* what;
    std::string text;
    MeasuredFault::Kind kind;
    int line, row;
    std::wstring field;
    size_t values_kept;
  };
  const Case cases[] = {
      {"decimal comma", Lines(1, 3) + "4 1,5 2\n" + Lines(5, 9), MeasuredFault::kDecimalComma, 4,
       4, L"1,5", 0},
      {"comma in Y of a two-field line", "1 1\n2 2\n3 3,25\n" + Lines(4, 9),
       MeasuredFault::kDecimalComma, 3, 3, L"3,25", 0},
      // A two-word header would otherwise shift every row by one.
      {"two-word header", "X Y\n" + Lines(1, 9), MeasuredFault::kNotANumber, 1, 1, L"X", 0},
      {"unit after the value", Lines(1, 8) + "9 1.5mm 2\n", MeasuredFault::kNotANumber, 9, 9,
       L"1.5mm", 0},
      {"four fields keep the rows before", Lines(1, 2) + "3 1 2 3\n" + Lines(4, 9),
       MeasuredFault::kFieldCount, 3, 0, L"3 1 2 3", 2},
      // A number, but none a point holds (single precision): not passed on as no number at all.
      {"beyond single precision", Lines(1, 5) + "6 1e308 0\n" + Lines(7, 9),
       MeasuredFault::kOutOfRange, 6, 6, L"1e308", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MeasuredImport r = ImportMeasuredText(c.text, 3, Table());
    EXPECT_EQ(r.fault.kind, c.kind);
    EXPECT_EQ(r.fault.line, c.line);
    EXPECT_EQ(r.fault.row, c.row);
    EXPECT_EQ(r.fault.text, c.field);
    EXPECT_EQ(r.values.size(), c.values_kept);
  }
  EXPECT_EQ(ImportMeasuredText(Lines(1, 8), 3, Table()).fault.kind, MeasuredFault::kLineCount);
  EXPECT_EQ(ImportMeasuredText("", 3, Table()).fault.kind, MeasuredFault::kLineCount);
  EXPECT_EQ(ImportMeasuredText(Lines(1, 12), 0, Table()).fault.kind, MeasuredFault::kNone);
  // The lines are counted as they are read: millions of them are refused by their count, which
  // stops past the most a grid allows, before any line is kept.
  std::string many;
  for (int k = 0; k < 2'000'000; ++k) many += "1\n";
  for (const auto& [points, most] : {std::pair{3, size_t{11}}, std::pair{0, orv::kMaxMeasuredLines}}) {
    const MeasuredImport r = ImportMeasuredText(many, points, Table());
    EXPECT_EQ(r.fault.kind, MeasuredFault::kLineCount) << points;
    EXPECT_TRUE(r.fault.more) << points;
    EXPECT_EQ(r.fault.count, most + 1) << points;
  }
}

TEST(MeasuredImport, SkipsAndTellsRowsBeyondTheTableHeadersAndRepeats) {
  // A header, row 12 of a 9-row table, row 2 twice, and a row without nominal point.
  std::vector<NominalRow> rows = Table();
  rows[6].present = false;
  const MeasuredImport r =
      ImportMeasuredText("No X Y\n" + Lines(1, 6) + "12 1 1\n2 0.5 -3\n7 1 1\n8 1 1\n", 3, rows);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.notes.size(), 3u);
  EXPECT_EQ(r.notes[0].kind, MeasuredNote::kNoRowNumber);
  EXPECT_EQ(r.notes[1].kind, MeasuredNote::kBeyondGrid);
  EXPECT_EQ(r.notes[1].line, 8);
  EXPECT_EQ(r.notes[1].row, 12);
  EXPECT_EQ(r.notes[2].kind, MeasuredNote::kRowAgain);
  EXPECT_EQ(r.notes[2].row, 2);
  ASSERT_EQ(r.values.size(), 8u);  // rows 1-6, 2 again, 8; 7 has no nominal point
  // Row 1 (-40, 40): X takes the nominal's minus sign, as text and as number.
  EXPECT_EQ(r.values[0].x_text, L"-1.5");
  EXPECT_EQ(r.values[0].x, -1.5);
  EXPECT_EQ(r.values[0].y_text, L"2.5");
  // Row 2 (0, 40) again: a negative measured value stays, a zero nominal gives no sign.
  EXPECT_EQ(r.values[6].row, 2);
  EXPECT_EQ(r.values[6].x_text, L"0.5");
  EXPECT_EQ(r.values[6].y, -3.0);
  EXPECT_EQ(r.values[7].row, 8);
}

// What the writer writes, the importer reads back row for row: the header line is skipped, the
// values keep their sign and their decimals, a value that rounds to zero has no minus sign.
TEST(MeasuredExport, ReadsBackThroughTheImporter) {
  std::vector<tagCalPoint> points;
  for (const NominalRow& row : Table()) points.push_back({row.x, row.y, row.x * 1.001, row.y});
  points[4].xMeasured = -0.00004;
  points[8].yMeasured = -40.01249;
  const std::string text = orv::FormatMeasuredText(points, 4);
  EXPECT_EQ(text.substr(0, 28), "No X Y\r\n1 -40.0400 40.0000\r\n");
  EXPECT_NE(text.find("\r\n5 0.0000 0.0000\r\n"), std::string::npos) << text;
  const MeasuredImport r = ImportMeasuredText(text, 3, Table());
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.values.size(), 9u);
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(r.values[k].row, static_cast<int>(k) + 1);
    EXPECT_NEAR(r.values[k].x, points[k].xMeasured, 0.5e-4);
    EXPECT_NEAR(r.values[k].y, points[k].yMeasured, 0.5e-4);
  }
  EXPECT_EQ(r.values[8].y_text, L"-40.0125");
}

// The write rule replaces a measured-value file only by one, told by the whole file: the
// writer's own file and a device's "X Y" lines are one; a correction file, a picture, other text,
// a note of one line of two words, a long line of JSON, a file cut short or one of more lines than
// any grid are not.
TEST(MeasuredExport, TellsAMeasuredValueFileByItsLines) {
  const orv::WrittenKind& kind = orv::MeasuredFileKind();
  std::string long_file = "No X Y\r\n";
  for (int k = 1; k <= 65 * 65; ++k) long_file += std::to_string(k) + " -40.0125 40.0031\r\n";
  const std::string json = "{\"points\": [" + std::string(5000, '1') + "]}";
  const struct {
    std::string content;
    bool whole;
    bool measured;
  } cases[] = {
      {orv::FormatMeasuredText({{0, 0, 1.5, -2.5}}, 4), true, true},
      {"1.5 2.5\n-3 4e-1\n", true, true},
      {long_file, true, true},
      {long_file + "1 2\r\n1 2\r\n", true, false},  // more lines than the largest grid
      {long_file, false, false},                    // only the first bytes of a larger file
      {"hello world\n", true, false},
      {"No X Y\r\n", true, false},
      {json, true, false},
      {"[FileBegin]\r\n[CalCoefs]\r\nWorkSize=1.000000e+02\r\n", true, false},
      {"No X Y\r\n1 2 three\r\n", true, false},
      {"\x89PNG\r\n\x1a\n" + std::string(1, '\0'), true, false},
      {"1 2 3 4\n", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!kind.why_not(c.content, c.whole), c.measured)
        << c.content.substr(0, 30) << " (" << c.content.size() << " bytes)";
  }
}

}  // namespace
