// The framework's own texts in both languages.
#include "framework/framework_text.h"

#include <atomic>
#include <cfloat>
#include <cstdio>

#include "platform/language.h"

namespace orv::ui {
namespace {

// -1 means no override; any other value is a TextLanguage, where 0 is Chinese, so 0 cannot serve
// as the empty mark.
std::atomic<int> g_override{-1};

bool English() {
  return FrameworkLanguage() == TextLanguage::kEnglish;
}

// digits counts significant digits, not decimals: with 3, 0.5 gives "0.5" and 1234.5 gives
// "1.23e+03".
std::wstring Real(double v, int digits) {
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%.*g", digits, v);
  return buf;
}

}  // namespace

TextLanguage FrameworkLanguage() {
  // Loaded once, so a change from another thread cannot fall between the test and the cast.
  int o = g_override.load();
  if (o >= 0) return static_cast<TextLanguage>(o);
  return orv::EnglishChosen() ? TextLanguage::kEnglish : TextLanguage::kChinese;
}

void SetFrameworkLanguageForTesting(const TextLanguage* language) {
  // Copies the value, so the pointer need not outlive the call.
  g_override.store(language ? static_cast<int>(*language) : -1);
}

std::wstring TextParseInt() {
  return English() ? L"Please enter a whole number." : L"请输入一个整数。";
}

std::wstring TextParseUInt() {
  return English() ? L"Please enter a whole number that is not negative."
                   : L"请输入一个不小于零的整数。";
}

std::wstring TextOfField(const std::wstring& label, const std::wstring& message) {
  std::wstring name = label;
  // Drops ASCII colons, full-width colons and spaces from the end only: "Area: " with an English
  // message gives "Area: message", with one colon. A label made of nothing else becomes empty and
  // yields the message alone.
  while (!name.empty() && (name.back() == L':' || name.back() == L'\uFF1A' || name.back() == L' '))
    name.pop_back();
  if (name.empty()) return message;
  return name + (English() ? L": " : L"\uFF1A") + message;
}

std::wstring TextParseReal() {
  return English() ? L"Please enter a number." : L"请输入一个数值。";
}

std::wstring TextRangeInt(long long min_value, long long max_value) {
  std::wstring lo = std::to_wstring(min_value), hi = std::to_wstring(max_value);
  return English() ? L"Please enter a whole number from " + lo + L" to " + hi + L"."
                   : L"请输入 " + lo + L" 到 " + hi + L" 之间的整数。";
}

std::wstring TextRangeReal(double min_value, double max_value, int digits) {
  // Both limits are rounded to digits, so the text can show a limit slightly different from the
  // one being checked.
  std::wstring lo = Real(min_value, digits), hi = Real(max_value, digits);
  return English() ? L"Please enter a number from " + lo + L" to " + hi + L"."
                   : L"请输入 " + lo + L" 到 " + hi + L" 之间的数值。";
}

std::wstring TextMaxChars(int max_chars) {
  std::wstring n = std::to_wstring(max_chars);
  return English() ? L"Please enter no more than " + n + L" characters."
                   : L"最多只能输入 " + n + L" 个字符。";
}

std::wstring TextConfirmOverwrite(const std::wstring& path) {
  return English() ? path + L" already exists. Replace it?" : path + L" 已存在。要替换它吗?";
}

}  // namespace orv::ui
