#pragma once
// What the browser build's compiler (emscripten's clang 14 with its libc++) lacks of C++20, supplied here and
// included before every source of that build only (cmake/web.cmake): the coroutine names in std (its library has
// them only under std::experimental) and floating-point std::from_chars and std::to_chars (parsing by
// fast_float, which newer standard libraries use as well; the shortest form that reads back to the same value,
// fixed or scientific whichever is shorter, as the standard asks). Never included by the desktop build.

#if defined(__EMSCRIPTEN__) && defined(__cplusplus)

#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fast_float/fast_float.h>

namespace std {

namespace web_compat {
// The standard's format bits are not fast_float's.
inline fast_float::chars_format parseFormat(chars_format fmt) {
  int f = 0;
  if ((static_cast<int>(fmt) & static_cast<int>(chars_format::scientific)) != 0) f |= fast_float::scientific;
  if ((static_cast<int>(fmt) & static_cast<int>(chars_format::fixed)) != 0) f |= fast_float::fixed;
  if ((static_cast<int>(fmt) & static_cast<int>(chars_format::hex)) != 0) f |= fast_float::hex;
  return static_cast<fast_float::chars_format>(f);
}
}  // namespace web_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  const auto r = fast_float::from_chars(first, last, value, web_compat::parseFormat(fmt));
  return {r.ptr, r.ec};
}

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  const auto r = fast_float::from_chars(first, last, value, web_compat::parseFormat(fmt));
  return {r.ptr, r.ec};
}

namespace web_compat {

inline to_chars_result copyOut(char* first, char* last, const std::string& text) {
  if (static_cast<size_t>(last - first) < text.size()) return {last, errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), errc()};
}

// The shortest decimal digits that read back to value (as float when single), and the power of ten of the first.
inline void shortestDigits(double value, bool single, std::string& digits, int& exponent) {
  char buf[64];
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, value);
    const bool same =
        single ? std::strtof(buf, nullptr) == static_cast<float>(value) : std::strtod(buf, nullptr) == value;
    if (same || p == 17) break;
  }
  const char* e = std::strchr(buf, 'e');
  exponent = std::atoi(e + 1);
  digits.clear();
  for (const char* c = buf; c < e; ++c)
    if (*c >= '0' && *c <= '9') digits += *c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

inline to_chars_result shortest(char* first, char* last, double value, bool single) {
  if (std::isnan(value)) return copyOut(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return copyOut(first, last, value < 0 ? "-inf" : "inf");
  std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return copyOut(first, last, sign + "0");
  std::string d;
  int e = 0;
  shortestDigits(std::fabs(value), single, d, e);
  std::string fixed;
  if (e >= 0) {
    if (d.size() <= static_cast<size_t>(e) + 1)
      fixed = d + std::string(e + 1 - d.size(), '0');
    else
      fixed = d.substr(0, e + 1) + "." + d.substr(e + 1);
  } else {
    fixed = "0." + std::string(-e - 1, '0') + d;
  }
  std::string sci = d.substr(0, 1) + (d.size() > 1 ? "." + d.substr(1) : "");
  char ex[16];
  std::snprintf(ex, sizeof ex, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  sci += ex;
  return copyOut(first, last, sign + (fixed.size() <= sci.size() ? fixed : sci));
}

inline to_chars_result formatted(char* first, char* last, double value, chars_format fmt, int precision) {
  const char* conv = fmt == chars_format::fixed ? "f" : fmt == chars_format::scientific ? "e" : "g";
  char format[8];
  std::snprintf(format, sizeof format, "%%.*%s", conv);
  const int n = std::snprintf(nullptr, 0, format, precision, value);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  text.resize(static_cast<size_t>(n));
  return copyOut(first, last, text);
}

}  // namespace web_compat

inline to_chars_result to_chars(char* first, char* last, double value) {
  return web_compat::shortest(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return web_compat::shortest(first, last, value, true);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
  return web_compat::formatted(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
  return web_compat::formatted(first, last, value, fmt, precision);
}

}  // namespace std

#endif
