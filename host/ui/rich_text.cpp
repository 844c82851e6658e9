#include "host/ui/rich_text.h"

#include <charconv>
#include <cstdlib>

#include <utf8.h>

namespace host::ui {

// UTF-8 goes through utfcpp. Each malformed sequence (a stray byte, an overlong form, a surrogate, a value above
// U+10FFFF, a sequence cut short) becomes one U+FFFD, so a broken byte never hides the text after it.
std::u32string decodeUtf8(std::string_view s) {
  if (utf8::is_valid(s)) return utf8::utf8to32(s);
  return utf8::utf8to32(utf8::replace_invalid(s, kReplacementCharacter));
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    const bool character = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    utf8::append(character ? c : kReplacementCharacter, out);
  }
  return out;
}

size_t utf8Length(std::string_view text) {
  if (utf8::is_valid(text)) return static_cast<size_t>(utf8::distance(text.begin(), text.end()));
  return decodeUtf8(text).size();
}

namespace {

struct Named {
  std::string_view name;
  Color color;
};
constexpr Named kNamed[] = {
    {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
    {"orange", {1, 0.647f, 0, 1}},   {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
};

std::optional<float> parseNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string copy(s);
  char* end = nullptr;
  const float v = std::strtof(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !(v > 0) || v > 1000) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Color> parseColor(std::string_view s) {
  if (!s.empty() && s.front() == '#') return parseHexColor(s);
  for (const Named& n : kNamed)
    if (n.name == s) return n.color;
  return std::nullopt;
}

std::vector<TextSpan> plainText(std::string_view text) {
  std::vector<TextSpan> out;
  if (!text.empty()) out.push_back({decodeUtf8(text)});
  return out;
}

std::vector<TextSpan> parseRichText(std::string_view text) {
  std::vector<TextSpan> out;
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0, italic = 0;
  std::string pending;  // UTF-8 of the span being built

  auto flush = [&] {
    if (pending.empty()) return;
    TextSpan span;
    span.text = decodeUtf8(pending);
    if (!colors.empty()) span.color = colors.back();
    if (!sizes.empty()) span.size = sizes.back();
    span.bold = bold > 0;
    span.italic = italic > 0;
    pending.clear();
    if (!out.empty() && out.back().color == span.color && out.back().size == span.size &&
        out.back().bold == span.bold && out.back().italic == span.italic)
      out.back().text += span.text;
    else
      out.push_back(std::move(span));
  };

  // Applies the tag body between '<' and '>'; false when it is not a tag this text knows.
  auto applyTag = [&](std::string_view tag) -> bool {
    if (tag == "b") return flush(), ++bold, true;
    if (tag == "i") return flush(), ++italic, true;
    if (tag == "/b") return bold > 0 && (flush(), --bold, true);
    if (tag == "/i") return italic > 0 && (flush(), --italic, true);
    if (tag == "/color") return !colors.empty() && (flush(), colors.pop_back(), true);
    if (tag == "/size") return !sizes.empty() && (flush(), sizes.pop_back(), true);
    if (tag.starts_with("color=")) {
      std::string_view v = tag.substr(6);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      auto c = parseColor(v);
      if (!c) return false;
      flush();
      colors.push_back(*c);
      return true;
    }
    if (tag.starts_with("size=")) {
      auto v = parseNumber(tag.substr(5));
      if (!v) return false;
      flush();
      sizes.push_back(*v);
      return true;
    }
    return false;
  };

  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t nextOpen = text.find('<', i + 1);
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
          applyTag(text.substr(i + 1, close - i - 1))) {
        i = close;
        continue;
      }
    }
    pending.push_back(text[i]);
  }
  flush();
  return out;
}

}  // namespace host::ui
