/*
 * Turns raw input bytes into commands in two steps. LineReader::feed cuts them into lines and
 * keeps an unfinished line between calls; parseCommand then reads each line on its own, with no
 * state. A bad line becomes a Refused command carrying its reason. Both share kMaxLineBytes: feed
 * lets one byte more through, so that parseCommand can tell the line was too long.
 */
#include "tools/webview/command.h"

#include <charconv>

#include "host/core/utf8.h"

namespace webview {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed, and all non-ASCII
// text would count as control characters.
bool hasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

Command refused(std::string why) {
  Command c;
  c.kind = Command::Kind::Refused;
  c.refusal = std::move(why);
  return c;
}

// Four whole numbers, one space apart, each in range: "X Y W H".
bool readPlace(std::string_view text, Command& out) {
  int values[4];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at == end || *at != ' ') return false;
      ++at;
    }
    // from_chars skips no spaces and takes no plus sign, so "1  2 3 4" and "+1 2 3 4" fail; a
    // number too big for int sets ec.
    const auto [next, ec] = std::from_chars(at, end, values[i]);
    if (ec != std::errc() || next == at) return false;
    at = next;
  }
  if (at != end) return false;
  out.x = values[0], out.y = values[1], out.width = values[2], out.height = values[3];
  const auto inRange = [](int v, int lo) { return v >= lo && v <= kMaxPixels; };
  return inRange(out.x, -kMaxPixels) && inRange(out.y, -kMaxPixels) && inRange(out.width, 1) &&
         inRange(out.height, 1);
}

}  // namespace

bool acceptableUrl(std::string_view url) {
  if (hasControl(url)) return false;
  return url.starts_with("http://") || url.starts_with("https://") || url.starts_with("file://");
}

Command parseCommand(std::string_view line) {
  if (line.size() > kMaxLineBytes) return refused("a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
  if (!host::validUtf8(line)) return refused("a line that is not UTF-8");
  if (hasControl(line)) return refused("a line with a control character");
  // Only the first space splits, so "snapshot my file.png" keeps "my file.png" whole as its
  // argument.
  const size_t space = line.find(' ');
  const std::string_view verb = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  Command c;
  if (verb.empty() && rest.empty()) return c;
  if (verb == "place") {
    if (!readPlace(rest, c))
      return refused("place needs X Y W H in display pixels (W and H from 1 to " + std::to_string(kMaxPixels) + ")");
    c.kind = Command::Kind::Place;
  } else if (verb == "load") {
    if (!acceptableUrl(rest)) return refused("load needs an http, https or file address");
    c.kind = Command::Kind::Load;
    c.argument = rest;
  } else if (verb == "snapshot") {
    if (rest.empty()) return refused("snapshot needs a file");
    c.kind = Command::Kind::Snapshot;
    c.argument = rest;
  } else if (verb == "close" && rest.empty()) {
    c.kind = Command::Kind::Close;
  } else {
    return refused("an unknown command");
  }
  return c;
}

void LineReader::feed(std::string_view bytes, std::vector<std::string>& lines) {
  while (!bytes.empty()) {
    const size_t eol = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, eol);
    if (!m_overlong) {
      // While m_overlong is false, m_partial holds at most kMaxLineBytes, so room is at least 1
      // and cannot wrap. With 16380 bytes held, room is 5: a piece of 10 adds 5 and marks the line
      // overlong.
      const size_t room = kMaxLineBytes + 1 - m_partial.size();
      m_partial.append(piece.substr(0, room));
      m_overlong = piece.size() > room || m_partial.size() > kMaxLineBytes;
    }
    if (eol == std::string_view::npos) return;
    // Done only at the line's end, since the carriage return may have come in an earlier call than
    // the line feed.
    if (!m_overlong && !m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
    lines.push_back(std::move(m_partial));
    // A moved-from string has unspecified contents, so it is cleared before the next line.
    m_partial.clear();
    m_overlong = false;
    bytes.remove_prefix(eol + 1);
  }
}

}  // namespace webview
