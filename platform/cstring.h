// CString: the wide string the module's code is written against, with the operations of the
// Windows string class that the dialogs and stores use. A plain value type, one pointer in size
// like the Windows class: not thread-safe, one object is changed by one thread at a time; copies
// are independent.
//
// Format follows C printf exactly, with the Windows wide-function rule that "%s" and "%c" take
// wide arguments ("%hs"/"%S" take narrow ones); "%I64d" is a 64-bit integer.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>

#include "platform/platform_api.h"

class ORV_PLATFORM_API CString {
 public:
  CString() : p_(new std::wstring) {}
  CString(const wchar_t* text);  // NOLINT: implicit, as the code it stands in for
  CString(const wchar_t* text, int length);
  CString(const std::wstring& text) : p_(new std::wstring(text)) {}        // NOLINT
  CString(std::wstring&& text) : p_(new std::wstring(std::move(text))) {}  // NOLINT
  CString(wchar_t ch, int repeat = 1);
  CString(const CString& other) : p_(new std::wstring(other.str())) {}
  // The source is left empty.
  CString(CString&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  CString& operator=(const CString& other) {
    if (this != &other) Text() = other.str();
    return *this;
  }
  // The source is left empty, as a moved-from std::wstring is.
  CString& operator=(CString&& other) noexcept {
    std::swap(p_, other.p_);
    if (other.p_ != nullptr) other.p_->clear();
    return *this;
  }
  ~CString() { delete p_; }

  int GetLength() const { return static_cast<int>(str().size()); }
  bool IsEmpty() const { return str().empty(); }
  void Empty() { Text().clear(); }
  const wchar_t* GetString() const { return str().c_str(); }
  operator const wchar_t*() const { return GetString(); }  // NOLINT
  const std::wstring& str() const { return p_ != nullptr ? *p_ : EmptyText(); }
  std::wstring& str() { return Text(); }

  // Out-of-range indexes give 0 (GetAt) or do nothing (SetAt) instead of crashing.
  wchar_t GetAt(int index) const;
  void SetAt(int index, wchar_t ch);

  CString& operator=(const wchar_t* text);
  CString& operator+=(const CString& text) {
    Text() += text.str();
    return *this;
  }
  CString& operator+=(const wchar_t* text);
  CString& operator+=(wchar_t ch) {
    Text() += ch;
    return *this;
  }

  // Comparisons: plain code-unit order; the NoCase forms fold A-Z only.
  int Compare(const wchar_t* other) const;
  int CompareNoCase(const wchar_t* other) const;

  // -1 when not found; a start beyond the end finds nothing.
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;

  // Counts are clamped to the string, as the Windows class does.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  // White space is space, tab, CR, LF, vertical tab and form feed.
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(const wchar_t* chars);
  CString& TrimLeft(const wchar_t* chars);
  CString& TrimRight(const wchar_t* chars);

  // A-Z / a-z only: other letters keep their case, as the stores' lower-casing rule says.
  CString& MakeLower();
  CString& MakeUpper();

  int Replace(const wchar_t* old_text, const wchar_t* new_text);
  int Replace(wchar_t old_ch, wchar_t new_ch);
  int Insert(int index, const wchar_t* text);
  int Delete(int index, int count = 1);

  void Format(const wchar_t* format, ...);
  void AppendFormat(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);

 private:
  static const std::wstring& EmptyText();
  // The text, made anew in an object that a move has emptied.
  std::wstring& Text() {
    if (p_ == nullptr) p_ = new std::wstring;
    return *p_;
  }

  // One pointer, as the Windows class: objects that hold one (the keyed text store) keep the
  // layout the host shares. Null only in an object that a move has emptied, so a read of a shared
  // string, const or not, never writes.
  std::wstring* p_;
};

ORV_PLATFORM_API CString operator+(const CString& a, const CString& b);
ORV_PLATFORM_API CString operator+(const CString& a, const wchar_t* b);
ORV_PLATFORM_API CString operator+(const wchar_t* a, const CString& b);
ORV_PLATFORM_API CString operator+(const CString& a, wchar_t b);
inline bool operator==(const CString& a, const CString& b) {
  return a.str() == b.str();
}
inline bool operator==(const CString& a, const wchar_t* b) {
  return a.Compare(b) == 0;
}
inline bool operator!=(const CString& a, const CString& b) {
  return !(a == b);
}
inline bool operator!=(const CString& a, const wchar_t* b) {
  return !(a == b);
}
inline bool operator<(const CString& a, const CString& b) {
  return a.str() < b.str();
}

namespace orv {

// Wide printf into a std::wstring with the rules of CString::Format.
ORV_PLATFORM_API std::wstring FormatWide(const wchar_t* format, va_list args);

// Lower-cases A-Z only.
ORV_PLATFORM_API std::wstring AsciiLower(const std::wstring& text);

}  // namespace orv
