// The "ANSI" code page on POSIX: iconv with the code page ORVCALI_CODEPAGE names, else the
// locale's charset.
#include "platform/text_codec.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/debug_sink.h"
#include "platform/system.h"

namespace orv {
namespace {

constexpr wchar_t kReplacementChar = 0xFFFD;

bool IsUtf8Name(const std::string& name) {
  std::string n;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    n += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  return n == "UTF8";
}

// The code page named by the setting, else the locale's charset; UTF-8 when that is plain
// ASCII, unknown, or not a name iconv knows.
std::string ResolveCodePage(const char* setting) {
  std::string name;
  if (setting != nullptr && *setting != '\0') {
    name = setting;
  } else {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (loc != locale_t(0)) {
      const char* cs = nl_langinfo_l(CODESET, loc);
      if (cs != nullptr) name = cs;
      freelocale(loc);
    }
  }
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || IsUtf8Name(name))
    return "UTF-8";
  iconv_t cd = iconv_open("WCHAR_T", name.c_str());
  if (cd == iconv_t(-1)) {
    OutputDebugStringA(("text codec: unknown code page \"" + name + "\", using UTF-8\n").c_str());
    return "UTF-8";
  }
  iconv_close(cd);
  return name;
}

// Per-thread converters for the current code page: iconv descriptors carry state, so each
// thread keeps its own and no lock is needed. Re-resolved when the setting changes.
struct ThreadCodec {
  std::string setting;
  bool resolved = false;
  std::string code_page;
  bool utf8 = true;
  iconv_t to_bytes = iconv_t(-1);
  iconv_t to_wide = iconv_t(-1);

  ~ThreadCodec() { Close(); }
  void Close() {
    if (to_bytes != iconv_t(-1)) iconv_close(to_bytes);
    if (to_wide != iconv_t(-1)) iconv_close(to_wide);
    to_bytes = to_wide = iconv_t(-1);
  }
  void Refresh() {
    const char* env = std::getenv("ORVCALI_CODEPAGE");
    if (resolved && setting == (env ? env : "")) return;
    Close();
    setting = env ? env : "";
    resolved = true;
    code_page = ResolveCodePage(env);
    utf8 = IsUtf8Name(code_page);
    if (!utf8) {
      to_bytes = iconv_open(code_page.c_str(), "WCHAR_T");
      to_wide = iconv_open("WCHAR_T", code_page.c_str());
      if (to_bytes == iconv_t(-1) || to_wide == iconv_t(-1)) {
        Close();
        code_page = "UTF-8";
        utf8 = true;
      }
    }
  }
};

ThreadCodec& Codec() {
  thread_local ThreadCodec codec;
  codec.Refresh();
  return codec;
}

template <typename Out>
void AppendBytes(Out* out, const char* data, size_t size) {
  using Unit = typename Out::value_type;
  size_t old = out->size();
  out->resize(old + size / sizeof(Unit));
  std::memcpy(out->data() + old, data, size / sizeof(Unit) * sizeof(Unit));
}

// Runs iconv over the whole input. An input unit that does not convert is skipped and the
// replacement is written instead, so every round makes progress.
template <typename Out>
void Convert(iconv_t cd, const char* in, size_t in_left, size_t unit, const char* replacement,
             size_t replacement_size, Out* out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buf(std::min<size_t>(in_left * 4 + 16, 64 * 1024), '\0');
  char* src = const_cast<char*>(in);
  while (in_left > 0) {
    char* dst = buf.data();
    size_t dst_left = buf.size();
    size_t r = iconv(cd, &src, &in_left, &dst, &dst_left);
    int err = errno;
    AppendBytes(out, buf.data(), buf.size() - dst_left);
    if (r != size_t(-1) || err == E2BIG) continue;
    // EILSEQ, or EINVAL for a truncated sequence at the end: replace one unit and go on.
    size_t skip = std::min(in_left, unit);
    src += skip;
    in_left -= skip;
    AppendBytes(out, replacement, replacement_size);
  }
  // Closing shift sequence of stateful code pages.
  char* dst = buf.data();
  size_t dst_left = buf.size();
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  AppendBytes(out, buf.data(), buf.size() - dst_left);
}

}  // namespace

std::string ToAnsi(const std::wstring& text) {
  ThreadCodec& codec = Codec();
  if (codec.utf8) return sys::EncodeUtf8(text);
  std::string out;
  Convert(codec.to_bytes, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
          sizeof(wchar_t), "?", 1, &out);
  return out;
}

std::wstring FromAnsi(const std::string& bytes) {
  ThreadCodec& codec = Codec();
  if (codec.utf8) return sys::DecodeUtf8(bytes);
  std::wstring out;
  const wchar_t replacement = kReplacementChar;
  Convert(codec.to_wide, bytes.data(), bytes.size(), 1, reinterpret_cast<const char*>(&replacement),
          sizeof(replacement), &out);
  return out;
}

bool AnsiReadsAsUtf8(std::string_view bytes) {
  // Other code pages go through iconv, which may read even ASCII otherwise (UTF-7, UTF-16).
  if (!Codec().utf8) return false;
  return sizeof(wchar_t) == 4 ? sys::IsWellFormedUtf8(bytes) : sys::IsAscii(bytes);
}

std::string AnsiCodePage() {
  return Codec().code_page;
}

const char* MicrometreUnit() {
  static const bool utf8 = [] {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (loc == locale_t(0)) return false;
    const char* cs = nl_langinfo_l(CODESET, loc);
    const bool is_utf8 = cs != nullptr && IsUtf8Name(cs);
    freelocale(loc);
    return is_utf8;
  }();
  return utf8 ? "\u00b5m" : "um";
}

}  // namespace orv
