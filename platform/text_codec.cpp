// UTF-8 conversions, the same on every system. Wide text is UTF-32 where wchar_t has 32 bits and
// UTF-16 (surrogate pairs) where it has 16. The code-page conversions are the back ends' own.
#include "platform/text_codec.h"

#include <cstdint>
#include <cstring>

#include "platform/system.h"

namespace orv {
namespace {

constexpr wchar_t kReplacementChar = 0xFFFD;
constexpr bool kUtf16 = sizeof(wchar_t) == 2;
constexpr uint32_t kEscapedByte = 0xDC00;  // a byte b >= 0x80 that is no UTF-8: U+DC00 + b

bool ValidCodePoint(uint32_t c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void AppendWide(std::wstring* out, uint32_t c) {
  if (kUtf16 && c >= 0x10000) {
    c -= 0x10000;
    *out += wchar_t(0xD800 + (c >> 10));
    *out += wchar_t(0xDC00 + (c & 0x3FF));
  } else {
    *out += wchar_t(c);
  }
}

// One sequence of the strict decoder at p[i]: its code point and length, or false when the
// sequence is invalid or truncated (overlong forms, surrogates and values above U+10FFFF are
// invalid).
inline bool DecodeSequence(const unsigned char* p, size_t n, size_t i, uint32_t* code,
                           int* length) {
  const unsigned char b = p[i];
  int len = 0;
  uint32_t c = 0, min = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, c = b & 0x07, min = 0x10000;
  }
  bool ok = len > 0 && i + len <= n;
  for (int k = 1; ok && k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) ok = false;
    c = (c << 6) | (p[i + k] & 0x3F);
  }
  if (!ok || c < min || !ValidCodePoint(c)) return false;
  *code = c;
  *length = len;
  return true;
}

// The end of the run of ASCII bytes from i, eight bytes at a time where it can.
inline size_t AsciiRunEnd(const unsigned char* p, size_t n, size_t i) {
  while (i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

namespace sys {

std::string EncodeUtf8(const std::wstring& text, bool escape_bytes) {
  std::string out;
  size_t i = 0;
  // Plain ASCII, the usual content of our files, is copied in one go.
  while (i < text.size() && static_cast<uint32_t>(text[i]) < 0x80) ++i;
  out.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i));
  for (; i < text.size(); ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]) & (kUtf16 ? 0xFFFFu : 0xFFFFFFFFu);
    // A UTF-16 surrogate pair is one code point; a lone surrogate does not convert.
    if (kUtf16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const uint32_t low = static_cast<uint32_t>(text[i + 1]) & 0xFFFFu;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out += char(c);
    } else if (!kUtf16 && escape_bytes && c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF) {
      out += char(c - kEscapedByte);
    } else if (!ValidCodePoint(c)) {
      out += '?';
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Strict decoder: each invalid or truncated sequence costs one byte and gives one U+FFFD, or
// with escape_bytes the lone surrogate of that byte (a valid sequence never decodes to one, so
// the two cannot mix).
std::wstring DecodeUtf8(const std::string& bytes, bool escape_bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  AppendDecodedUtf8(bytes, escape_bytes, &out);
  return out;
}

void AppendDecodedUtf8(std::string_view bytes, bool escape_bytes, std::wstring* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  // Plain ASCII, most text, is widened in runs: the output grows once per run.
  while (i < n) {
    const size_t end = AsciiRunEnd(p, n, i);
    if (end > i) {
      const size_t old = out->size();
      out->resize(old + (end - i));
      wchar_t* w = out->data() + old;
      for (size_t k = i; k < end; ++k) *w++ = static_cast<wchar_t>(p[k]);
      i = end;
      if (i == n) break;
    }
    uint32_t c = 0;
    int len = 0;
    if (DecodeSequence(p, n, i, &c, &len)) {
      AppendWide(out, c);
      i += len;
    } else {
      *out += !kUtf16 && escape_bytes ? wchar_t(kEscapedByte + p[i]) : kReplacementChar;
      ++i;
    }
  }
}

bool IsWellFormedUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = AsciiRunEnd(p, n, 0); i < n; i = AsciiRunEnd(p, n, i)) {
    uint32_t c = 0;
    int len = 0;
    if (!DecodeSequence(p, n, i, &c, &len)) return false;
    i += len;
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return AsciiRunEnd(p, bytes.size(), 0) == bytes.size();
}

}  // namespace sys

std::string ToUtf8(const std::wstring& text) {
  return sys::EncodeUtf8(text);
}
std::wstring FromUtf8(const std::string& bytes) {
  return sys::DecodeUtf8(bytes);
}
void AppendWideOfUtf8(std::string_view bytes, std::wstring* text) {
  sys::AppendDecodedUtf8(bytes, false, text);
}
std::wstring DecodePath(const std::string& bytes) {
  return sys::DecodeSystemPath(bytes);
}
std::string EncodePath(const std::wstring& path) {
  return sys::EncodeSystemPath(path);
}

std::wstring TextOfFile(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return FromAnsi(bytes);
  std::wstring out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendWide(&out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    out += c >= 0xD800 && c <= 0xDFFF ? kReplacementChar : wchar_t(c);
  }
  if (i < bytes.size()) out += kReplacementChar;  // an odd last byte
  return out;
}

}  // namespace orv
