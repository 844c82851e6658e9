// The web view helper's command reader: every line is obeyed or refused with a reason, whatever its bytes.
#include "tools/webview/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = webview::Command::Kind;

TEST(WebViewCommands, ReadsTheGamesCommands) {
  webview::Command c = webview::parseCommand("place -20 40 500 800");
  EXPECT_EQ(c.kind, Kind::Place);
  EXPECT_EQ(c.x, -20);
  EXPECT_EQ(c.height, 800);
  c = webview::parseCommand("load http://127.0.0.1:8780/kxAppCommon/privacy.html?company=%E6%B5%8B");
  EXPECT_EQ(c.kind, Kind::Load);
  EXPECT_EQ(c.argument, "http://127.0.0.1:8780/kxAppCommon/privacy.html?company=%E6%B5%8B");
  EXPECT_EQ(webview::parseCommand("load file:///usr/share/doc/测试.html").kind, Kind::Load);
  EXPECT_EQ(webview::parseCommand("snapshot /tmp/a b.png").argument, "/tmp/a b.png");
  EXPECT_EQ(webview::parseCommand("close").kind, Kind::Close);
  EXPECT_EQ(webview::parseCommand("").kind, Kind::Empty);
}

TEST(WebViewCommands, RefusesHostileLinesWithAReasonOfItsOwn) {
  const std::string bad[] = {
      std::string("load http://x/\xff"),
      std::string("load http://x/\0y", 16),
      std::string("load http://x/\xc0\xaf"),        // an overlong '/'
      std::string("load http://x/\xed\xa0\x80"),    // a UTF-16 surrogate
      std::string("load http://x/\x1b[2J"),
      "load javascript:alert(1)",
      "load " + std::string(webview::kMaxLineBytes, 'a'),
      "place 1 2 3",
      "place 99999999999 0 1 1",                    // past an int
      "place 0 0 0 10",
      "place 1  2 3 4",
      "place 1 2 3 4 5",
      "place 0x10 0 1 1",
      "snapshot",
      "close now",
      "fly away",
  };
  for (const std::string& line : bad) {
    const webview::Command c = webview::parseCommand(line);
    EXPECT_EQ(c.kind, Kind::Refused) << line;
    EXPECT_FALSE(c.refusal.empty());
    for (char ch : c.refusal) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "the refusal never echoes the line's bytes";
  }
}

TEST(WebViewCommands, LinesAreCutWhereverTheBytesBreakAndAnEndlessOneStaysBounded) {
  webview::LineReader reader;
  std::vector<std::string> lines;
  reader.feed("place 1 2", lines);
  reader.feed(" 3 4\r\nclo", lines);
  EXPECT_EQ(lines, std::vector<std::string>{"place 1 2 3 4"});
  reader.feed("se\n", lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "close");
  // A line with no end: fed a megabyte at a time, only kMaxLineBytes + 1 of it is ever kept.
  lines.clear();
  const std::string chunk(1 << 20, 'a');
  for (int i = 0; i < 8; ++i) reader.feed(chunk, lines);
  reader.feed("\nclose\n", lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), webview::kMaxLineBytes + 1);
  EXPECT_EQ(webview::parseCommand(lines[0]).kind, Kind::Refused);
  EXPECT_EQ(lines[1], "close");
}

}  // namespace
