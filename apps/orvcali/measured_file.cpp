/*
 * Brings measured positions from text into a grid of correction points and words what went wrong
 * in the tool's language. The parsing is done by ImportMeasuredText, which gets the nominal places
 * and returns values, notes and a fault. A fault ends the import, notes become warnings, and the
 * values are copied by row number. The import succeeds only when every row has received a value.
 */
#include "apps/orvcali/measured_file.h"

#include <cstdio>

#include "apps/orvcali/cli_text.h"
#include "calibration/measured_text.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

std::string Where(const std::string& label, int line) {
  return label + ":" + std::to_string(line) + ": ";
}

std::string FaultText(const std::string& label, int n, const orv::MeasuredFault& fault) {
  const int rows = n * n;
  switch (fault.kind) {
    case orv::MeasuredFault::kLineCount:
      // With more set, the number shown is one below count. For n = 9 the message also gets 81
      // rows and 83, the rows plus two.
      return label + ": " +
             ToolText(fault.more ? "IDS_CLI_LINE_COUNT_MORE" : "IDS_CLI_LINE_COUNT",
                      {std::to_string(fault.more ? fault.count - 1 : fault.count),
                       std::to_string(n), std::to_string(rows), std::to_string(rows + 2)});
    case orv::MeasuredFault::kFieldCount: {
      // Tabs in the line add a hint to the message, as they are hard to see in a terminal.
      const bool tabs = fault.text.find(L'\t') != std::wstring::npos;
      return Where(label, fault.line) +
             ToolText("IDS_CLI_FIELD_COUNT",
                      {std::to_string(fault.count), tabs ? ToolText("IDS_CLI_TABS") : ""});
    }
    case orv::MeasuredFault::kNotANumber:
      return Where(label, fault.line) +
             ToolText("IDS_CLI_ROW_NOT_NUMBER", {std::to_string(fault.row), orv::ToUtf8(fault.text)});
    case orv::MeasuredFault::kDecimalComma:
      return Where(label, fault.line) +
             ToolText("IDS_CLI_ROW_DECIMAL_COMMA",
                      {std::to_string(fault.row), orv::ToUtf8(fault.text)});
    case orv::MeasuredFault::kOutOfRange:
      return Where(label, fault.line) +
             ToolText("IDS_CLI_ROW_OUT_OF_RANGE",
                      {std::to_string(fault.row), orv::ToUtf8(fault.text)});
    case orv::MeasuredFault::kNone:
      break;
  }
  return label + ": " + ToolText("IDS_CLI_CANNOT_IMPORT");
}

std::string NoteText(const std::string& label, int rows, const orv::MeasuredNote& note) {
  switch (note.kind) {
    case orv::MeasuredNote::kNoRowNumber:
      return Where(label, note.line) + ToolText("IDS_CLI_NO_ROW_NUMBER");
    case orv::MeasuredNote::kBeyondGrid:
      return Where(label, note.line) +
             ToolText("IDS_CLI_ROW_BEYOND", {std::to_string(note.row), std::to_string(rows)});
    case orv::MeasuredNote::kRowAgain:
      return Where(label, note.line) + ToolText("IDS_CLI_ROW_AGAIN", {std::to_string(note.row)});
  }
  return Where(label, note.line);
}

}  // namespace

// The points must come with their nominal places filled in. A fault in the text leaves points and
// warnings untouched, but missing rows are found only after both have been filled.
bool ImportMeasured(const std::string& label, const std::string& bytes, int n,
                    std::vector<tagCalPoint>* points, std::vector<std::string>* warnings,
                    std::string* error) {
  const int rows = static_cast<int>(points->size());
  std::vector<orv::NominalRow> nominal;
  for (const tagCalPoint& p : *points) nominal.push_back({true, p.xNominal, p.yNominal});
  const orv::MeasuredImport import = ImportMeasuredText(bytes, n, nominal);
  if (!import.ok()) {
    *error = FaultText(label, n, import.fault);
    return false;
  }
  for (const orv::MeasuredNote& note : import.notes) warnings->push_back(NoteText(label, rows, note));
  std::vector<bool> filled(points->size(), false);
  for (const orv::MeasuredValue& v : import.values) {
    // Rows count from 1, so row 1 goes to index 0; v.row must lie between 1 and the number of
    // points.
    tagCalPoint& p = (*points)[v.row - 1];
    p.xMeasured = v.x;
    p.yMeasured = v.y;
    filled[v.row - 1] = true;
  }
  // Without a table to look at, a row left without a measured value would be fitted at its
  // nominal place: refused.
  std::string missing;
  int missing_count = 0;
  for (size_t r = 0; r < filled.size(); ++r) {
    if (filled[r]) continue;
    // Names the first ten rows only, while the count runs on: with 12 missing, ten numbers are
    // followed by ", ...".
    if (++missing_count <= 10) missing += (missing.empty() ? "" : ", ") + std::to_string(r + 1);
  }
  if (missing_count > 0) {
    *error = label + ": " +
             ToolText(missing_count > 1 ? "IDS_CLI_NO_VALUE_ROWS" : "IDS_CLI_NO_VALUE_ROW",
                      {missing + (missing_count > 10 ? ", ..." : "")});
    return false;
  }
  return true;
}

}  // namespace orvcali
