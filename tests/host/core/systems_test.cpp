// The engine owns its systems: built in the order added, run in that order within each frame step, found by type,
// destroyed in reverse order after the scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/core/log.h"

#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/core/engine.h"
#include "host/core/node.h"

namespace host {
namespace {

std::vector<std::string> g_log;

class Named : public System {
 public:
  explicit Named(std::string name) : m_name(std::move(name)) {}
  ~Named() override { g_log.push_back("~" + m_name); }
  void onInput() override { g_log.push_back(m_name + ".input"); }
  void onEndOfFrame() override { g_log.push_back(m_name + ".end"); }

 private:
  std::string m_name;
};
struct First final : Named {
  First() : Named("first") {}
};
struct Second final : Named {
  // Systems that take the engine get it first.
  explicit Second(Engine& engine) : Named("second"), engine(&engine) {}
  Engine* engine;
};

// Reads a system in its destroy hook, as components that hold bodies or voices do.
struct Holder : Component {
  void onDestroyed() override { g_log.push_back(findSystem<First>() ? "hook sees first" : "hook sees nothing"); }
};

TEST(EngineSystems, RunInTheOrderAddedAndGoInReverseAfterTheScenes) {
  g_log.clear();
  {
    Engine engine;
    First& first = engine.add<First>();
    Second& second = engine.add<Second>();
    EXPECT_EQ(second.engine, &engine);
    EXPECT_EQ(&engine.get<First>(), &first);
    EXPECT_EQ(engine.find<Named>(), &first);  // a base type finds the first system derived from it
    engine.createNode("Holder")->addComponent<Holder>();
    engine.runFrame();
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"first.input", "second.input", "first.end", "second.end",
                                             "hook sees first", "~second", "~first"}));
}

TEST(EngineSystems, FindAnswersNullptrForASystemNotAddedOrDestroyed) {
  Engine engine;
  EXPECT_EQ(engine.find<First>(), nullptr);
  EXPECT_EQ(findSystem<First>(), nullptr);
  First& first = engine.add<First>();
  EXPECT_EQ(findSystem<First>(), &first);
  engine.destroySystem(&first);
  EXPECT_EQ(engine.find<First>(), nullptr);
}

}  // namespace
}  // namespace host

namespace {

// A message from outside (a toast, a replay's field, a server's answer) can hold anything: its line in the log holds
// no line break, no escape sequence and no text-direction override, and a huge one is cut.
TEST(LogLines, ControlCharactersAreEscapedAndLongTextsCut) {
  using host::LogLevel;
  const std::pair<std::string, std::string> cases[] = {
      {"toast\n[E] forged line", "[I] toast\\n[E] forged line\n"},
      {std::string("nul\0here", 8), "[I] nul\\x00here\n"},
      {"\x1b[2Jclear", "[I] \\x1b[2Jclear\n"},
      {"tab\there\r", "[I] tab\\there\\r\n"},
      {"evil\u202etxt.exe", "[I] evil\\u202etxt.exe\n"},
      {"墨迹 ok", "[I] 墨迹 ok\n"},
  };
  for (const auto& [message, line] : cases) EXPECT_EQ(host::logLine(LogLevel::Info, message), line) << message;
  const std::string huge(10 << 20, 'x');
  const std::string cut = host::logLine(LogLevel::Info, huge);
  EXPECT_LT(cut.size(), host::kMaxLogMessageBytes + 64);
  EXPECT_NE(cut.find("... (" + std::to_string(huge.size() - host::kMaxLogMessageBytes) + " more bytes)"),
            std::string::npos);
  EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 1);
}

}  // namespace
