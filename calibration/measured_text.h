// The verification table's shared rules, used by the dialog and the command-line tool alike: the
// nominal grid that "reset" builds, and the one importer of the measured-value text file (lines
// between runs of CR/LF, empty lines not counted; fields between runs of spaces, tabs are no
// separators; "X Y" fills the next row, "N X Y" row N; a positive measured value under a negative
// nominal one takes its sign). Plain functions, thread-safe.
#pragma once

#include <string>
#include <vector>

#include "calibration/calibration_api.h"
#include "platform/write_rule.h"
#include "record/galvo_cal_record.h"

namespace orv {

// The n x n nominal points over the area val_size, first row at the top, each row from left to
// right, as the point table shows them (four decimals). Measured = nominal.
ORV_CALIBRATION_API std::vector<tagCalPoint> ResetGrid(int n, double val_size);

// The measured-value file of points' measured values, numbered as the point table numbers its
// rows (row 1 first): a "No X Y" header line, then "k X Y" per point in mm with decimals decimals,
// CR LF line ends. The one writer of the file; ImportMeasuredText reads it back row for row.
// Numbers never depend on the process locale.
ORV_CALIBRATION_API std::string FormatMeasuredText(const std::vector<tagCalPoint>& points,
                                                   int decimals);

// The most lines a measured-value file has: the largest grid's points and two more lines.
inline constexpr size_t kMaxMeasuredLines = 65 * 65 + 2;

// The kind of the measured-value file for the write rule (platform/write_rule.h), told by the
// whole file: an existing file is one when each of its lines holds two or three numbers ("X Y",
// "N X Y"), but for a header line of any two or three words first, with at least one line of
// numbers and no more lines than kMaxMeasuredLines. A correction file, a picture, a note of one
// line or any other text is none, and is never replaced by one.
ORV_CALIBRATION_API const orv::WrittenKind& MeasuredFileKind();

struct MeasuredLine {
  int number = 0;  // 1-based line of the file, for messages
  std::wstring text;
  std::vector<std::wstring> fields;
};

// bytes in the text code page (a leading UTF-8 byte-order mark is dropped); the lines that hold
// any character.
ORV_CALIBRATION_API std::vector<MeasuredLine> SplitMeasuredLines(const std::string& bytes);
// The number of those lines, counted without keeping them; counting stops past stop_after (the
// result is then stop_after + 1).
ORV_CALIBRATION_API size_t CountMeasuredLines(const std::string& bytes, size_t stop_after);

// A device that reports distances without sign: a positive measured value under a negative
// nominal one takes the minus sign (both compared in single precision).
inline bool TakesNominalSign(double nominal, double measured) {
  return static_cast<float>(nominal) < 0.0f && static_cast<float>(measured) > 0.0f;
}

// A row of the point table as the import sees it: whether it holds a nominal point (the table's
// column 1 is not empty) and that point.
struct NominalRow {
  bool present = false;
  double x = 0, y = 0;
};

// One measured value that the import puts into a row: the texts exactly as in the file, with the
// minus sign the nominal quadrant gives, and their numbers (sign included).
struct MeasuredValue {
  int row = 0;   // 1-based row of the table
  int line = 0;  // 1-based line of the file
  std::wstring x_text, y_text;
  double x = 0, y = 0;
  bool x_signed = false, y_signed = false;  // the sign rule gave the value its minus sign
  bool x_on_axis = false, y_on_axis = false;  // the nominal value is 0: no sign to take
};

// A line the import skips but the operator should hear of.
struct MeasuredNote {
  enum Kind {
    kNoRowNumber,  // "N X Y" whose N is 0, negative or no number (a header line)
    kBeyondGrid,   // row beyond the table's rows
    kRowAgain,     // a row given a second time: the later line wins
  };
  Kind kind;
  int line = 0;
  int row = 0;
};

// Why an import is refused.
struct MeasuredFault {
  enum Kind {
    kNone,
    kLineCount,     // the line count is outside n x n to n x n + 2 ("文件行数不对")
    kFieldCount,    // a line of other than two or three fields ("文件列数不对")
    kNotANumber,    // a measured value that is not entirely a number
    kDecimalComma,  // the same, when it is a number written with a decimal comma ("1,5")
    kOutOfRange,    // a number beyond a measured value's single precision ("1e308")
  };
  Kind kind = kNone;
  int line = 0;       // the line at fault (kFieldCount, kNotANumber, kDecimalComma, kOutOfRange)
  int row = 0;        // the row it names or fills (kNotANumber, kDecimalComma, kOutOfRange)
  std::wstring text;  // the field at fault, or the whole line for kFieldCount
  size_t count = 0;   // lines of the file (kLineCount), fields of the line (kFieldCount)
  bool more = false;  // kLineCount: the file has more than count - 1 lines (counting stopped)
};

struct MeasuredImport {
  // In file order, for rows that exist and hold a nominal point. On a kFieldCount fault, the
  // values of the lines before it (the dialog keeps those, as it always has); on any other fault,
  // none: a file with a value that is no number changes nothing.
  std::vector<MeasuredValue> values;
  std::vector<MeasuredNote> notes;
  MeasuredFault fault;
  bool ok() const { return fault.kind == MeasuredFault::kNone; }
};

// Reads bytes (the file, in the text code page) against the table's rows (row 1 first).
// points_per_side n > 0 is the selected grid: the file must have n x n to n x n + 2 lines; 0 takes
// any line count up to kMaxMeasuredLines (no grid selected). The lines are counted as they are
// read: a file of more is refused before any line is kept.
ORV_CALIBRATION_API MeasuredImport ImportMeasuredText(const std::string& bytes, int points_per_side,
                                  const std::vector<NominalRow>& rows);

}  // namespace orv
