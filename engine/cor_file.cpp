/*
 * Picks the stack that the file's order selects, then fills it from that stack's own section.
 * Point fields are split at blanks and kept as doubles, while coefficients and scale lines are
 * narrowed to float, defaults included. Points and lines are appended, so the caller hands in an
 * empty stack.
 */
#include "engine/cor_file.h"

#include <cwchar>
#include <vector>

#include "engine/source.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/profile.h"

namespace galvofit {

namespace {

std::wstring Key(const wchar_t* fmt, int j) {
  wchar_t buf[32];
  std::swprintf(buf, 32, fmt, j);
  return buf;
}

double Real(const std::wstring& section, const std::wstring& key, double def,
            const std::wstring& path) {
  // The default L"\x01" marks an absent key, which keeps it apart from a key that holds 0.
  const std::wstring text = orv::ProfileGetString(section, key, L"\x01", path);
  if (text == L"\x01") return static_cast<double>(static_cast<float>(def));
  return static_cast<double>(static_cast<float>(orv::wtof(text.c_str())));
}

// Splits at blanks, dropping empty pieces.
std::vector<std::wstring> Pieces(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != L' ' && text[j] != L'\t') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

bool ReadCorFile(const std::wstring& path, double work_size, CorFileContent* out) {
  if (!orv::Fs().FileExists(path)) return false;
  const std::wstring head = L"CalCoefs";
  out->caltype = orv::ProfileGetInt(head, L"caltype", 1, path);
  out->order = orv::ProfileGetInt(head, L"order", 3, path);
  out->slot = SlotOfOrder(out->order);
  // An order that names no stack still returns true, with the stack untouched.
  if (out->slot < 0) return true;
  const int n = OrderOfSlot(out->slot);
  const std::wstring section = Key(L"Cal%d", n);
  tagStack& st = out->stack;
  st.order = n;
  for (int j = 0; j < n * n; ++j) {
    const std::vector<std::wstring> p =
        Pieces(orv::ProfileGetString(section, Key(L"PNT%d", j), L"", path));
    // A missing key yields no pieces and ends the loop like a malformed line: if PNT39 is bad,
    // only PNT0 to PNT38 remain.
    if (p.size() != 4) break;
    st.Points.push_back({orv::wtof(p[0].c_str()), orv::wtof(p[1].c_str()), orv::wtof(p[2].c_str()),
                         orv::wtof(p[3].c_str())});
  }
  st.grid = orv::ProfileGetInt(section, L"grid", 0, path);
  for (int j = 0; j < 20; ++j) st.k[j] = Real(section, Key(L"k%d", j), 1.0, path);
  if (out->slot == 0) {
    st.LineCount = orv::ProfileGetInt(section, L"LineCount", 21, path);
    // A step needs at least two lines; outside this range LineCount keeps its value but the line
    // vectors get nothing.
    if (st.LineCount > 1 && st.LineCount <= kMaxLineCount) {
      const double step = work_size / (st.LineCount - 1);
      for (int j = 0; j < st.LineCount; ++j) {
        // Default positions are even and centred: work_size 100 with 21 lines gives step 5, from
        // -50 to 50.
        const double p = j * step - work_size * 0.5;
        st.XT.push_back(Real(section, Key(L"XT%d", j), p, path));
        st.YT.push_back(Real(section, Key(L"YT%d", j), p, path));
        st.XA.push_back(Real(section, Key(L"XA%d", j), -100000.0, path));
        st.YA.push_back(Real(section, Key(L"YA%d", j), -100000.0, path));
        st.XR.push_back(Real(section, Key(L"XR%d", j), 1.0, path));
        st.YR.push_back(Real(section, Key(L"YR%d", j), 1.0, path));
      }
    }
  }
  return true;
}

}  // namespace galvofit
