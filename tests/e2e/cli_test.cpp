// inkway's command line: usage errors exit 2 with one line on standard error and run nothing; --version and --help
// answer 0; a run that fails at run time answers 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/inkway_run.h"

namespace {

struct Outcome {
  int code = -1;
  std::string output;  // standard output and standard error
};

Outcome runInkway(const std::string& args) {
  const std::string cmd = "'" + e2e::env("INKWAY_RUNTIME_DIR") + "/inkway' " + args + " 2>&1";
  Outcome o;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) o.output.append(buf, n);
  const int status = ::pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case c : {Case{"--level 99", "--level"}, Case{"--level -3", "--level"}, Case{"--level 0", "--level"},
                       Case{"--screen 0x0", "--screen"}, Case{"--screen 20000x100", "--screen"},
                       Case{"--screen wide", "--screen"}, Case{"--frames -5", "--frames"},
                       Case{"--showcase --level 2", "excludes"}, Case{"--autoplay --physics-demo", "excludes"},
                       Case{"--check-levels --boot-scene /dev/null", "excludes"},
                       Case{"--script /nonexistent/steps.json", "--script"},
                       Case{"--boot-scene /nonexistent/boot.scene.json", "--boot-scene"},
                       Case{"--no-such-option", "--no-such-option"}}) {
    SCOPED_TRACE(c.args);
    const Outcome o = runInkway(std::string(c.args) + " --headless --frames 1");
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(e2e::count(o.output, "\n"), 1) << o.output;
    EXPECT_EQ(o.output.rfind("inkway: ", 0), 0u) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
  }
}

TEST(CommandLine, VersionAndHelpAnswerZero) {
  const Outcome version = runInkway("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.output, "inkway " INKWAY_VERSION "\n");
  const Outcome help = runInkway("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* placeholder : {"--screen WxH", "--cdn URL", "--frames N", "--data-dir DIR", "--script FILE",
                                  "--play-sound NAME", "Exit codes: 0 success; 1 a failure at run time"})
    EXPECT_NE(help.output.find(placeholder), std::string::npos) << placeholder;
}

TEST(CommandLine, AutoplayFromALevelAndARunThatCannotStartAnswerOneOrZero) {
  const std::string dir = ::testing::TempDir() + "/inkway-cli-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // --level N --autoplay is the one pair of modes allowed: autoplay from level N.
  EXPECT_EQ(runInkway("--headless --level 2 --autoplay --frames 1 --data-dir '" + dir + "/autoplay'").code, 0);
  // A boot scene that exists but is not a scene fails at run time.
  const std::string bad = dir + "/bad.scene.json";
  std::ofstream(bad) << "not json";
  const Outcome o = runInkway("--headless --frames 1 --boot-scene '" + bad + "' --data-dir '" + dir + "/bad'");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.output.find("--boot-scene " + bad), std::string::npos) << o.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
