// What the game sends the web view helper (inkway-webview): any bytes cut into lines and each line read as a
// command, as the helper does. Nothing may end it; a command taken must say what the helper will do.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/webview/command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  webview::LineReader reader;
  std::vector<std::string> lines;
  // Fed in two pieces, as a socket may deliver them.
  reader.feed(bytes.substr(0, size / 2), lines);
  reader.feed(bytes.substr(size / 2), lines);
  for (const std::string& line : lines) {
    if (line.size() > webview::kMaxLineBytes + 1) std::abort();  // the reader keeps no more than this
    const webview::Command c = webview::parseCommand(line);
    using Kind = webview::Command::Kind;
    if (c.kind == Kind::Load && !webview::acceptableUrl(c.argument)) std::abort();
    if (c.kind == Kind::Place && (c.width < 1 || c.height < 1)) std::abort();
    if (c.kind == Kind::Refused && c.refusal.empty()) std::abort();
  }
  return 0;
}
