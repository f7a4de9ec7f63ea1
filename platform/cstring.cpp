/*
 * Implements a Windows-style wide string class on top of std::wstring, together with the
 * printf-style formatting it needs. Null text pointers are read as empty text, and out-of-range
 * positions are clamped, ignored or answered with a neutral value instead of reaching
 * std::wstring, which would throw. Case changes and caseless comparison touch ASCII letters only,
 * so they do not depend on the locale. The formatting methods all go through FormatWide, which
 * first rewrites the format for the C library.
 */
#include "platform/cstring.h"

#include <cwchar>
#include <vector>

namespace {

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

bool InSet(wchar_t c, const wchar_t* set) {
  // wcschr also finds the terminator of the set, so a zero character inside a string would count
  // as a member without the c != 0 test.
  return set != nullptr && c != 0 && std::wcschr(set, c) != nullptr;
}

wchar_t LowerAscii(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
}
wchar_t UpperAscii(wchar_t c) {
  return (c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c;
}

const wchar_t* NonNull(const wchar_t* text) {
  return text ? text : L"";
}

// Rewrites a Windows-style wide format into one glibc's vswprintf reads the same way:
// "%s"/"%c" become "%ls"/"%lc", "%S"/"%hs" become "%s", "%C"/"%hc" become "%c", and the
// "I64"/"I32"/"I" length prefixes become "ll"/""/"z".
std::wstring TranslateFormat(const wchar_t* fmt) {
  // Each specification is copied piece by piece, and only its length prefix and its string or
  // character conversion are changed. For example "%-8s|%I64d" becomes "%-8ls|%lld".
  std::wstring out;
  const wchar_t* p = fmt;
  while (*p) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    out += *p++;
    if (*p == L'%') {
      out += *p++;
      continue;
    }
    // flags, width, precision
    while (*p && std::wcschr(L"-+ #0", *p)) out += *p++;
    while (*p == L'*' || (*p >= L'0' && *p <= L'9')) out += *p++;
    if (*p == L'.') {
      out += *p++;
      while (*p == L'*' || (*p >= L'0' && *p <= L'9')) out += *p++;
    }
    // length
    bool narrow = false, wide = false;
    // The longer prefixes are tested before the bare "I", which would otherwise match first and
    // leave their digits in the output.
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      out += L"ll";
      p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      // Nothing is written for this prefix, since a plain int already has 32 bits.
      p += 3;
    } else if (p[0] == L'I') {
      out += L"z";
      p += 1;
    } else if (*p == L'h' && (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
      // The "h" is dropped here and remembered for the switch. Before other conversions, as in
      // "%hd", it is an ordinary length and the last branch copies it.
      narrow = true;
      ++p;
    } else if ((*p == L'l' || *p == L'w') &&
               (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
      wide = true;
      ++p;
    } else {
      while (*p && std::wcschr(L"hlLqjzt", *p)) out += *p++;
    }
    // The format ended inside a specification; going on would step past its terminator.
    if (!*p) break;
    wchar_t conv = *p++;
    switch (conv) {
      case L's':
        out += narrow ? L"s" : L"ls";
        break;
      // A capital letter means narrow text unless "l" or "w" came before it, the reverse of the
      // lower-case conversions.
      case L'S':
        out += wide ? L"ls" : L"s";
        break;
      case L'c':
        out += narrow ? L"c" : L"lc";
        break;
      case L'C':
        out += wide ? L"lc" : L"c";
        break;
      default:
        out += conv;
    }
  }
  return out;
}

}  // namespace

namespace orv {

// The buffer grows fourfold from 256 characters to at most 16,777,216, nine attempts in all. The
// caller still owns args and must end it.
std::wstring FormatWide(const wchar_t* format, va_list args) {
  const std::wstring fmt = TranslateFormat(NonNull(format));
  std::vector<wchar_t> buf(256);
  // vswprintf reports -1 both for a short buffer and for text it cannot encode; grow up to a
  // bound and give up with an empty result rather than loop forever.
  for (;;) {
    va_list copy;
    // Each attempt uses up an argument list, so every retry needs a fresh copy.
    va_copy(copy, args);
    int n = std::vswprintf(buf.data(), buf.size(), fmt.c_str(), copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buf.size()) return std::wstring(buf.data(), n);
    if (buf.size() >= (size_t{1} << 24)) return std::wstring();
    buf.resize(buf.size() * 4);
  }
}

std::wstring AsciiLower(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = LowerAscii(c);
  return out;
}

}  // namespace orv

const std::wstring& CString::EmptyText() {
  // Living until the process ends, it can still be used by destructors of static objects.
  static const std::wstring* const empty = new std::wstring;  // never destroyed
  return *empty;
}

CString::CString(const wchar_t* text) : p_(new std::wstring(NonNull(text))) {}

// Copies exactly length characters without looking for a terminator, so the caller must have that
// many readable. Null text or a length of zero or less gives an empty string.
CString::CString(const wchar_t* text, int length) : p_(new std::wstring) {
  if (text && length > 0) p_->assign(text, static_cast<size_t>(length));
}

CString::CString(wchar_t ch, int repeat) : p_(new std::wstring) {
  if (repeat > 0) p_->assign(static_cast<size_t>(repeat), ch);
}

// Reading at the length itself also gives 0, as a terminator would.
wchar_t CString::GetAt(int index) const {
  return (index >= 0 && index < GetLength()) ? str()[index] : 0;
}

void CString::SetAt(int index, wchar_t ch) {
  if (index >= 0 && index < GetLength()) str()[index] = ch;
}

CString& CString::operator=(const wchar_t* text) {
  str() = NonNull(text);
  return *this;
}

CString& CString::operator+=(const wchar_t* text) {
  str() += NonNull(text);
  return *this;
}

// Reduces the result to -1, 0 or 1, so callers may compare it with exact values.
int CString::Compare(const wchar_t* other) const {
  int r = str().compare(NonNull(other));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Both sides are folded to lower case, which also sets the order: "_" comes before "Z" here but
// after it in Compare. The comparison stops at the first zero character.
int CString::CompareNoCase(const wchar_t* other) const {
  const wchar_t* a = str().c_str();
  const wchar_t* b = NonNull(other);
  for (;; ++a, ++b) {
    wchar_t ca = LowerAscii(*a), cb = LowerAscii(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0) start = 0;
  // Unlike the substring search below, a start equal to the length finds nothing.
  if (start >= GetLength()) return -1;
  size_t pos = str().find(ch, static_cast<size_t>(start));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* sub, int start) const {
  if (start < 0) start = 0;
  // A start equal to the length is allowed, so an empty substring is found there: 3 for "abc"
  // searched from 3.
  if (start > GetLength()) return -1;
  size_t pos = str().find(NonNull(sub), static_cast<size_t>(start));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t pos = str().rfind(ch);
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  // substr cuts a count beyond the end down to what is there.
  return CString(str().substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Must come before the subtraction below, which would wrap around for a count larger than the
  // size.
  if (count >= GetLength()) return *this;
  return CString(str().substr(str().size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
  // The full length is always enough as a count, and substr cuts off the excess.
  return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
  // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc".
  if (first < 0) first = 0;
  if (first >= GetLength() || count <= 0) return CString();
  return CString(str().substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString& CString::Trim() {
  // With the right end cut first, the erase at the front has fewer characters to move.
  return TrimRight().TrimLeft();
}

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < str().size() && IsSpace(str()[i])) ++i;
  str().erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = str().size();
  while (n > 0 && IsSpace(str()[n - 1])) --n;
  str().resize(n);
  return *this;
}

CString& CString::Trim(const wchar_t* chars) {
  return TrimRight(chars).TrimLeft(chars);
}

// A null or empty set removes nothing.
CString& CString::TrimLeft(const wchar_t* chars) {
  size_t i = 0;
  while (i < str().size() && InSet(str()[i], chars)) ++i;
  str().erase(0, i);
  return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
  size_t n = str().size();
  while (n > 0 && InSet(str()[n - 1], chars)) --n;
  str().resize(n);
  return *this;
}

CString& CString::MakeLower() {
  for (wchar_t& c : str()) c = LowerAscii(c);
  return *this;
}

CString& CString::MakeUpper() {
  for (wchar_t& c : str()) c = UpperAscii(c);
  return *this;
}

int CString::Replace(const wchar_t* old_text, const wchar_t* new_text) {
  // Copies are taken because the arguments may point into this string's own text, which the loop
  // changes.
  std::wstring from = NonNull(old_text), to = NonNull(new_text);
  // Empty text would be found at every position and the loop would not end.
  if (from.empty()) return 0;
  int count = 0;
  size_t pos = 0;
  while ((pos = str().find(from, pos)) != std::wstring::npos) {
    str().replace(pos, from.size(), to);
    // Continues after the inserted text, so a replacement that contains the old text is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa" and returns 2.
    pos += to.size();
    ++count;
  }
  return count;
}

int CString::Replace(wchar_t old_ch, wchar_t new_ch) {
  int count = 0;
  for (wchar_t& c : str()) {
    if (c == old_ch) {
      c = new_ch;
      ++count;
    }
  }
  return count;
}

// An index outside the text inserts at the nearer end. Returns the new length.
int CString::Insert(int index, const wchar_t* text) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  str().insert(static_cast<size_t>(index), NonNull(text));
  return GetLength();
}

// A negative index counts as 0, and a count past the end removes only what is there. Returns the
// length left.
int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength())
    str().erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is complete before the old text is replaced, so that text may itself be an
  // argument. If formatting fails, the string becomes empty.
  str() = orv::FormatWide(format, args);
  va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // A failed format appends nothing and keeps the existing text.
  str() += orv::FormatWide(format, args);
  va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args) {
  str() = orv::FormatWide(format, args);
}

CString operator+(const CString& a, const CString& b) {
  return CString(a.str() + b.str());
}
CString operator+(const CString& a, const wchar_t* b) {
  // The null test is repeated here because a std::wstring cannot be joined with a null pointer.
  return CString(a.str() + (b ? b : L""));
}
CString operator+(const wchar_t* a, const CString& b) {
  return CString((a ? a : L"") + b.str());
}
CString operator+(const CString& a, wchar_t b) {
  return CString(a.str() + b);
}
