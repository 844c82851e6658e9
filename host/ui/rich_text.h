#pragma once
// Rich text: the markup texts may carry. Supported tags, nestable:
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=name> ... </color>   (names: white black red green blue yellow
//                                                                  orange cyan magenta grey)
//   <size=N> ... </size>     N in UI units (a number)
//   <b> ... </b>  <i> ... </i>
// Anything else that looks like a tag (an unknown name, a bad value, a closing tag with nothing open) is shown as
// the text it is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/math.h"

namespace host::ui {

/// A piece of text with one style.
struct TextSpan {
  std::u32string text;
  std::optional<Color> color;  // absent: the text's own colour
  std::optional<float> size;   // absent: the text's own size
  bool bold = false;
  bool italic = false;
  bool operator==(const TextSpan&) const = default;
};

/// Splits marked-up UTF-8 text into styled spans (adjacent spans of one style are merged).
std::vector<TextSpan> parseRichText(std::string_view text);
/// The whole text as one plain span (markup left as it is).
std::vector<TextSpan> plainText(std::string_view text);

/// "#RRGGBB" or "#RRGGBBAA" (or a colour name) to a colour.
std::optional<Color> parseColor(std::string_view text);

/// What a malformed UTF-8 sequence, or a code point that is no character, becomes.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
/// UTF-8 to code points; each malformed sequence (overlong, surrogate, above U+10FFFF, cut short, a stray byte)
/// becomes one U+FFFD.
std::u32string decodeUtf8(std::string_view text);
/// Code points to UTF-8; surrogates and values above U+10FFFF become U+FFFD.
std::string encodeUtf8(std::u32string_view text);
/// Number of code points of UTF-8 text, counted as decodeUtf8 does.
size_t utf8Length(std::string_view text);

}  // namespace host::ui
