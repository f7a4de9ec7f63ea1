// WriteCorFile: the record into a keyed text store, in the key order of the correction file.
#include <algorithm>
#include <string>

#include "calibration/cor_file.h"
#include "calibration/number_text.h"

namespace orv {

namespace {

void SetReal(CIniFile& store, const CString& section, const CString& key, double value) {
  store.SetFloat(section, key, static_cast<float>(value));
}

// One scale-line axis: for each line the position, the measured value and the ratio. Bounded by
// every one of the three arrays, so that a record whose arrays disagree in length is never read
// past its end.
void WriteScaleAxis(CIniFile& store, const CString& section, const wchar_t* names[3],
                    int line_count, const std::vector<double>* arrays[3]) {
  size_t count = std::min({arrays[0]->size(), arrays[1]->size(), arrays[2]->size()});
  if (line_count < 0) line_count = 0;
  count = std::min(count, static_cast<size_t>(line_count));
  for (size_t j = 0; j < count; ++j) {
    for (int a = 0; a < 3; ++a) {
      SetReal(store, section, CorKey(names[a], static_cast<int>(j)), (*arrays[a])[j]);
    }
  }
}

// The stack is written with its slot's points per side; the record itself is not changed.
void WriteStack(CIniFile& store, int slot, const tagStack& stack) {
  const CString section = CorSectionOfSlot(slot);
  const int order = OrderOfSlot(slot);
  const size_t limit = static_cast<size_t>(order) * order;
  const size_t count = std::min(limit, stack.Points.size());
  for (size_t j = 0; j < count; ++j) {
    // "%03.6f %03.6f %03.6f %03.6f": nominal X, nominal Y, measured X, measured Y.
    const tagCalPoint& p = stack.Points[j];
    std::wstring text;
    text.reserve(48);
    AppendFixedText(p.xNominal, &text);
    for (double v : {p.yNominal, p.xMeasured, p.yMeasured}) {
      text += L' ';
      AppendFixedText(v, &text);
    }
    store.SetString(section, CorKey(L"PNT", static_cast<int>(j)), CString(std::move(text)));
  }
  store.SetInt(section, L"order", order);
  store.SetInt(section, L"grid", stack.grid);
  SetReal(store, section, L"AxisXL", stack.AxisXL);
  SetReal(store, section, L"AxisXR", stack.AxisXR);
  SetReal(store, section, L"AxisYT", stack.AxisYT);
  SetReal(store, section, L"AxisYB", stack.AxisYB);
  SetReal(store, section, L"SXL", stack.SXL);
  SetReal(store, section, L"SXR", stack.SXR);
  SetReal(store, section, L"SYT", stack.SYT);
  SetReal(store, section, L"SYB", stack.SYB);
  SetReal(store, section, L"TXL", stack.TXL);
  SetReal(store, section, L"TXR", stack.TXR);
  SetReal(store, section, L"TYT", stack.TYT);
  SetReal(store, section, L"TYB", stack.TYB);
  SetReal(store, section, L"OX", stack.OX);
  SetReal(store, section, L"OY", stack.OY);
  SetReal(store, section, L"PLX", stack.PLX);
  SetReal(store, section, L"PLY", stack.PLY);
  SetReal(store, section, L"Y2XAngle", stack.Y2XAngle);
  for (int j = 0; j < 20; ++j) SetReal(store, section, CorKey(L"k", j), stack.k[j]);
  for (int j = 0; j < 8; ++j) SetReal(store, section, CorKey(L"s", j), stack.s[j]);
  if (slot != 0) return;

  // Scale lines live in the first stack only.
  store.SetInt(section, L"LineCount", stack.LineCount);
  const wchar_t* x_names[3] = {L"XT", L"XA", L"XR"};
  const std::vector<double>* x_arrays[3] = {&stack.XT, &stack.XA, &stack.XR};
  WriteScaleAxis(store, section, x_names, stack.LineCount, x_arrays);
  const wchar_t* y_names[3] = {L"YT", L"YA", L"YR"};
  const std::vector<double>* y_arrays[3] = {&stack.YT, &stack.YA, &stack.YR};
  WriteScaleAxis(store, section, y_names, stack.LineCount, y_arrays);
}

}  // namespace

CString CorKey(const wchar_t* prefix, int index) {
  std::wstring key;
  CorKeyInto(prefix, index, &key);
  return CString(std::move(key));
}

void CorKeyInto(const wchar_t* prefix, int index, std::wstring* key) {
  // A loop's keys share their prefix: only the number is written again.
  const size_t n = std::char_traits<wchar_t>::length(prefix);
  if (key->size() >= n && key->compare(0, n, prefix) == 0) {
    key->resize(n);
  } else {
    key->assign(prefix, n);
  }
  AppendIntText(index, key);
}

CString CorSectionOfSlot(int slot) {
  return CorKey(L"Cal", OrderOfSlot(slot));
}

bool WriteCorFile(CIniFile& store, const GalvoCalRecord& record) {
  const int failed_before = store.FailedDirectWrites();
  // A direct-mode store (a new or empty file) gets the record in the direct form, key after key,
  // but the file receives it whole: never a cut record, and of two writers one wins whole.
  store.BeginWrites();
  const CString coefs = L"CalCoefs";
  SetReal(store, coefs, L"WorkSize", record.WorkSize);
  SetReal(store, coefs, L"ValSize", record.ValSize);
  SetReal(store, coefs, L"TagSize", record.TagSize);
  store.SetInt(coefs, L"caltype", record.caltype);
  store.SetInt(coefs, L"order", record.order);
  store.SetInt(coefs, L"nStack", record.nStack);
  for (int slot = 0; slot < kStackCount; ++slot) {
    if (record.Stacks[slot].Points.empty()) {
      store.DeleteSection(CorSectionOfSlot(slot));
      continue;
    }
    WriteStack(store, slot, record.Stacks[slot]);
  }
  store.CommitWrites();
  // A cached store reaches the disk with its save; a direct one with its writes.
  const bool saved = store.Save();
  return store.IsCached() ? saved : store.FailedDirectWrites() == failed_before;
}

}  // namespace orv
