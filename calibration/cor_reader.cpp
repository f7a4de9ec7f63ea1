// ReadCorFile: a record from a keyed text store. Every value has a default, so the reader never
// fails; counts from the file are bounded so that bad input cannot exhaust memory.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/cor_file.h"
#include "calibration/number_text.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"

namespace orv {

namespace {

constexpr float kHalfPiFloat = static_cast<float>(kHalfPi);

// A real through single precision, as every stored real is.
double Real(CIniFile& store, const CString& section, const CString& key, float def) {
  return static_cast<double>(store.GetFloat(section, key, def));
}

// WorkSize x 0.84 / 10 cut to a whole number, times 10; computed in double so that a size out of
// the int range (or not a number) cannot make the conversion undefined.
double DerivedValSize(double work_size) {
  return std::trunc(work_size * 0.84 / 10.0) * 10.0;
}

// A piece of a point converted like _wtof. A plain decimal number that makes up the whole piece
// ("-40.012500", as the writer puts them) is read exactly without the runtime, several times
// faster; anything else (an exponent, hex, overflow, trailing text) goes to the runtime's rules.
double PieceToDouble(std::wstring_view piece) {
  double value = 0;
  if (ParsePlainDecimal(piece, &value)) return value;
  char narrow[64] = {};
  if (piece.size() < sizeof narrow) {
    bool ascii = true;
    for (size_t i = 0; i < piece.size(); ++i) {
      ascii = ascii && piece[i] > 0 && piece[i] < 0x80;
      narrow[i] = static_cast<char>(piece[i]);
    }
    const char* end = narrow + piece.size();
    const auto r = std::from_chars(narrow, end, value);
    if (ascii && r.ec == std::errc() && r.ptr == end) return value;
  }
  return orv::wtof(std::wstring(piece).c_str());
}

// The same for a piece of UTF-8 text.
double PieceToDouble(std::string_view piece) {
  double value = 0;
  if (ParsePlainDecimal(piece, &value)) return value;
  std::wstring wide;
  orv::AppendWideOfUtf8(piece, &wide);
  return PieceToDouble(std::wstring_view(wide));
}

// Reads "PNT0", "PNT1", ... up to n^2 points; stops at the first missing or malformed one.
void ReadPoints(CIniFile& store, const CString& section, int order, tagStack& stack) {
  stack.Points.clear();
  const int count = order * order;
  std::vector<std::wstring_view> parts;
  std::vector<std::string_view> byte_parts;
  std::wstring key, scratch;
  for (int j = 0; j < count; ++j) {
    CorKeyInto(L"PNT", j, &key);
    tagCalPoint p;
    std::string_view bytes;
    double v[4];
    if (store.PeekUtf8(section.str(), key, &bytes) && ParsePlainNumbers(bytes, 4, v)) {
      p.xNominal = v[0];  // the writer's form, read in place
      p.yNominal = v[1];
      p.xMeasured = v[2];
      p.yMeasured = v[3];
    } else if (!bytes.empty()) {  // the file's own text, in any other form
      byte_parts.clear();
      SplitIniPieces(bytes, ' ', 5, &byte_parts);
      if (byte_parts.size() != 4) return;
      p.xNominal = PieceToDouble(byte_parts[0]);
      p.yNominal = PieceToDouble(byte_parts[1]);
      p.xMeasured = PieceToDouble(byte_parts[2]);
      p.yMeasured = PieceToDouble(byte_parts[3]);
    } else {
      const std::wstring_view text = store.GetView(section.str(), key, L"", &scratch);
      if (text.empty()) return;
      parts.clear();
      SplitIniPieces(text, L" ", 5, &parts);
      if (parts.size() != 4) return;
      p.xNominal = PieceToDouble(parts[0]);
      p.yNominal = PieceToDouble(parts[1]);
      p.xMeasured = PieceToDouble(parts[2]);
      p.yMeasured = PieceToDouble(parts[3]);
    }
    if (j == 0) stack.Points.reserve(static_cast<size_t>(count));
    stack.Points.push_back(p);
  }
}

void ReadScaleLines(CIniFile& store, const CString& section, double work_size, tagStack& stack) {
  if (!stack.XT.empty()) {
    stack.XT.clear();
    stack.YT.clear();
    stack.XA.clear();
    stack.YA.clear();
    stack.XR.clear();
    stack.YR.clear();
  }
  int count = store.GetInt(section, L"LineCount", 21);
  if (count > kMaxLineCount) count = kMaxLineCount;  // clamped
  stack.LineCount = count;
  if (count <= 1) return;
  const double step = work_size / (count - 1);
  for (int j = 0; j < count; ++j) {
    const float nominal = static_cast<float>(j * step - work_size * 0.5);
    stack.XT.push_back(Real(store, section, CorKey(L"XT", j), nominal));
    stack.YT.push_back(Real(store, section, CorKey(L"YT", j), nominal));
    stack.XA.push_back(Real(store, section, CorKey(L"XA", j), -100000.0f));
    stack.YA.push_back(Real(store, section, CorKey(L"YA", j), -100000.0f));
    stack.XR.push_back(Real(store, section, CorKey(L"XR", j), 1.0f));
    stack.YR.push_back(Real(store, section, CorKey(L"YR", j), 1.0f));
  }
}

void ReadStack(CIniFile& store, int slot, double val_size, double work_size, tagStack& stack) {
  const CString section = CorSectionOfSlot(slot);
  const int order = OrderOfSlot(slot);
  stack.order = order;
  ReadPoints(store, section, order, stack);
  // An incomplete stack keeps its parameters: they belong to the points it had.
  if (stack.Points.size() != static_cast<size_t>(order) * order) return;

  stack.grid = store.GetInt(section, L"grid", 0);
  const float half = static_cast<float>(val_size * 0.5);
  stack.AxisXL = Real(store, section, L"AxisXL", half);
  stack.AxisXR = Real(store, section, L"AxisXR", half);
  stack.AxisYT = Real(store, section, L"AxisYT", half);
  stack.AxisYB = Real(store, section, L"AxisYB", half);
  stack.TXL = Real(store, section, L"TXL", 0.0f);
  stack.TXR = Real(store, section, L"TXR", 0.0f);
  stack.TYT = Real(store, section, L"TYT", 0.0f);
  stack.TYB = Real(store, section, L"TYB", 0.0f);
  stack.SXL = Real(store, section, L"SXL", 1.0f);
  stack.SXR = Real(store, section, L"SXR", 1.0f);
  stack.SYT = Real(store, section, L"SYT", 1.0f);
  stack.SYB = Real(store, section, L"SYB", 1.0f);
  stack.OX = Real(store, section, L"OX", 0.0f);
  stack.OY = Real(store, section, L"OY", 0.0f);
  stack.PLX = Real(store, section, L"PLX", 0.0f);
  stack.PLY = Real(store, section, L"PLY", 0.0f);
  stack.Y2XAngle = Real(store, section, L"Y2XAngle", kHalfPiFloat);
  for (int j = 0; j < 20; ++j) stack.k[j] = Real(store, section, CorKey(L"k", j), 1.0f);
  if (slot == 0) ReadScaleLines(store, section, work_size, stack);
}

}  // namespace

bool ReadCorFile(CIniFile& store, GalvoCalRecord& record) {
  const CString coefs = L"CalCoefs";
  record.ValSize = Real(store, coefs, L"ValSize", -1.0f);
  if (record.ValSize < 0) {
    record.ValSize = record.WorkSize == 205.0 ? 165.0 : DerivedValSize(record.WorkSize);
  }
  record.TagSize = Real(store, coefs, L"TagSize", 4.0f);
  record.caltype = store.GetInt(coefs, L"caltype", 1);
  record.order = store.GetInt(coefs, L"order", 3);
  record.nStack = store.GetInt(coefs, L"nStack", 0);
  for (int slot = 0; slot < kStackCount; ++slot) {
    ReadStack(store, slot, record.ValSize, record.WorkSize, record.Stacks[slot]);
  }
  return true;
}

}  // namespace orv
