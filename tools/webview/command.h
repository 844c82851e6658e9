#pragma once
// The web view helper's side of its protocol (docs/webview.md): its input cut into lines and each line read as one
// command. Kept apart from GTK so that a test and a fuzzer can feed it any bytes: whatever arrives, the helper
// refuses the line and goes on, never ends on it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

/// The longest command line taken, in bytes (a URL of the legal documents is a few hundred).
inline constexpr size_t kMaxLineBytes = 16384;
/// The largest display coordinate or size a "place" command may give, in pixels.
inline constexpr int kMaxPixels = 100000;

struct Command {
  enum class Kind { Empty, Place, Load, Snapshot, Close, Refused };
  Kind kind = Kind::Empty;
  int x = 0, y = 0, width = 0, height = 0;  // Place: display pixels, width and height at least 1
  std::string argument;                     // Load: the URL; Snapshot: the file
  std::string refusal;                      // Refused: why, in plain ASCII (never the line's own bytes)
};

/// Only what the game itself opens: web documents and local files, without control characters.
bool acceptableUrl(std::string_view url);

/// Reads one line (without its line break). A line that is not UTF-8, holds a control character (a NUL included),
/// is longer than kMaxLineBytes, names no known command or gives it bad arguments is Refused.
Command parseCommand(std::string_view line);

/// Cuts the bytes read from the game into lines. A line longer than kMaxLineBytes is not kept whole: it comes out
/// cut to kMaxLineBytes + 1 bytes once its end arrives (which parseCommand refuses), so memory stays bounded however
/// long it runs.
class LineReader {
 public:
  /// Adds `bytes` and appends every line they complete to `lines` (a trailing carriage return dropped).
  void feed(std::string_view bytes, std::vector<std::string>& lines);

 private:
  std::string m_partial;
  bool m_overlong = false;  // the line being read has passed kMaxLineBytes
};

}  // namespace webview
