// inkway's command line: usage errors exit 2 with one line on standard error and run nothing; --version and --help
// answer 0; a run that fails at run time answers 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/inkway_run.h"

namespace {

struct Outcome {
  int code = -1;
  std::string output;  // standard output and standard error
};

// Runs the built inkway with `args` (one word each, no shell), standard output and error together.
Outcome runInkway(std::vector<std::string> args) {
  args.insert(args.begin(), inkway_test::env("INKWAY_RUNTIME_DIR") + "/inkway");
  Outcome o;
  o.code = inkway_test::runProgramCapturing(args, o.output);
  return o;
}

// "--level 99" -> {"--level", "99"}: the test table's arguments hold no spaces inside a word.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case c :
       {Case{"--level 99", "--level"}, Case{"--level -3", "--level"}, Case{"--level 0", "--level"},
        Case{"--screen 0x0", "--screen"}, Case{"--screen 20000x100", "--screen"}, Case{"--screen wide", "--screen"},
        Case{"--frames -5", "--frames"}, Case{"--frames 9223372036854775808", "--frames"},
        Case{"--frames 4294967296", "--frames"}, Case{"--frames 1e3", "--frames"}, Case{"--showcase --level 2", "excludes"},
        Case{"--autoplay --physics-demo", "excludes"}, Case{"--check-levels --boot-scene /etc/passwd", "excludes"},
        Case{"--script /nonexistent/steps.json", "--script"},
        Case{"--boot-scene /nonexistent/boot.scene.json", "--boot-scene"}, Case{"--ads Houseads", "--ads"},
        Case{"--plat android", "--plat"},
        Case{"--no-such-option", "--no-such-option"}, Case{"--data-dir /dev/null/inkway", "--data-dir"},
        Case{"--data-dir /proc/inkway", "--data-dir"},
        // Files that never end or never come: refused before anything reads them.
        Case{"--replay /dev/zero", "--replay: cannot read /dev/zero: it is a device"},
        Case{"--script /dev/zero", "--script: cannot read /dev/zero: it is a device"},
        Case{"--boot-scene /dev/urandom", "--boot-scene: cannot read /dev/urandom: it is a device"}}) {
    SCOPED_TRACE(c.args);
    const Outcome o = runInkway(words(std::string(c.args) + " --headless --frames 1"));
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(inkway_test::count(o.output, "\n"), 1) << o.output;
    EXPECT_EQ(o.output.rfind("inkway: ", 0), 0u) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
  }
}

TEST(CommandLine, AFileThatIsAPipeALinkToADeviceOrTooLargeIsAUsageError) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("inkway-cli-files-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);  // nobody writes it: a read would wait for ever
  std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
  std::ofstream(dir / "huge.json") << std::string((4 << 20) + 1, ' ');
  const std::pair<std::string, const char*> cases[] = {
      {"--replay " + (dir / "fifo.json").string(), "a pipe"},
      {"--script " + (dir / "fifo.json").string(), "a pipe"},
      {"--boot-scene " + (dir / "fifo.json").string(), "a pipe"},
      {"--replay " + (dir / "zero.json").string(), "a device"},
      {"--replay " + (dir / "huge.json").string(), "larger than 1 MiB"},
      {"--script " + (dir / "huge.json").string(), "larger than 1 MiB"},
      {"--boot-scene " + (dir / "huge.json").string(), "larger than 4 MiB"},
  };
  for (const auto& [args, says] : cases) {
    SCOPED_TRACE(args);
    const Outcome o = runInkway(words(args + " --headless --frames 1"));
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(inkway_test::count(o.output, "\n"), 1) << o.output;
    EXPECT_NE(o.output.find(says), std::string::npos) << o.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, VersionAndHelpAnswerZero) {
  const Outcome version = runInkway({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.output, "inkway " INKWAY_VERSION "\n");
  const Outcome help = runInkway({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* placeholder :
       {"--screen WxH", "--cdn URL", "--frames N", "--data-dir DIR", "--script FILE", "--play-sound NAME",
        "--ads NETWORK", "--plat NAME", "Exit codes: 0 success; 1 a failure at run time"})
    EXPECT_NE(help.output.find(placeholder), std::string::npos) << placeholder;
}

TEST(CommandLine, AutoplayFromALevelAndARunThatCannotStartAnswerOneOrZero) {
  const std::string dir = ::testing::TempDir() + "/inkway-cli-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // --level N --autoplay is the one pair of modes allowed: autoplay from level N.
  EXPECT_EQ(
      runInkway({"--headless", "--level", "2", "--autoplay", "--frames", "1", "--data-dir", dir + "/autoplay"}).code,
      0);
  // A boot scene that exists but is not a scene fails at run time.
  const std::string bad = dir + "/bad.scene.json";
  std::ofstream(bad) << "not json";
  const Outcome o = runInkway({"--headless", "--frames", "1", "--boot-scene", bad, "--data-dir", dir + "/bad"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.output.find("--boot-scene " + bad), std::string::npos) << o.output;
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ALevelThatCannotBeBuiltEndsTheRunWithOneAndOneLine) {
  const std::string dir = ::testing::TempDir() + "/inkway-cli-level-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  // A first run installs the packs; then level 1's pack on the device is damaged (the catalogue still lists it as
  // installed, so the hot update leaves it).
  // (Autoplaying the last level ends by itself once that level is played, the packs installed.)
  const int first =
      runInkway({"--headless", "--level", std::to_string(INKWAY_SHIPPED_LEVELS), "--autoplay", "--data-dir", dir}).code;
  ASSERT_TRUE(first == 0 || first == 1) << first;
  const std::string pack = dir + "/Fire/Android/1.0.1/levels/level1.ab";
  ASSERT_TRUE(std::filesystem::exists(pack));
  std::ofstream(pack, std::ios::trunc) << "not a pack";
  for (const char* mode : {"--level", "--replay"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args{"--headless", "--frames", "20000", "--data-dir", dir};
    if (std::string(mode) == "--level") {
      args.insert(args.end(), {"--level", "1"});
    } else {
      const std::string record = dir + "/record.json";
      std::ofstream(record) << R"({"format": 1, "level": 1, "blocks": [[-2.2, 0.35, 96], [-1.9, 0.35, 97]],)"
                               R"( "releaseStep": 112, "outcome": "won", "outcomeStep": 201})";
      args.insert(args.end(), {"--replay", record});
    }
    const Outcome o = runInkway(args);
    EXPECT_EQ(o.code, 1) << o.output;
    EXPECT_EQ(inkway_test::count(o.output, "level 1 cannot be built"), 1) << o.output;
  }
  std::filesystem::remove_all(dir);
}

// Every program answers alike: --help and --version 0, a usage error 2 in one line naming the program, a failure
// at run time 1.
TEST(Programs, AnswerHelpVersionAUsageErrorAndAFailureAlike) {
  const std::string bin = inkway_test::env("INKWAY_RUNTIME_DIR");
  const std::string dir = ::testing::TempDir() + "/inkway-programs-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  struct Program {
    std::string name;
    std::vector<std::string> failing;  // arguments that fail at run time
    std::string failureSays;
    std::vector<std::string> prefix = {};  // run through this first (env)
  };
  const Program programs[] = {
      {"inkway",
       {"--headless", "--frames", "1", "--boot-scene", "/etc/passwd", "--data-dir", dir + "/game"},
       "/etc/passwd"},
      {"inkway-pack", {"/nonexistent/content", dir + "/pack"}, "/nonexistent/content"},
      {"inkway-logd", {"--port", "0", "--record", "/nonexistent/record.jsonl"}, "/nonexistent/record.jsonl"},
      {"inkway-docs", {"--port", "0", "--root", "/nonexistent/legal"}, "/nonexistent/legal"},
      {"inkway-webview", {}, "no X11 display", {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin(), bin + "/" + p.name);
      args.insert(args.begin(), p.prefix.begin(), p.prefix.end());
      Outcome o;
      o.code = inkway_test::runProgramCapturing(args, o.output);
      return o;
    };
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find(p.name), std::string::npos) << help.output;
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.output, p.name + " " INKWAY_VERSION "\n");
    const Outcome usage = run({"--no-such-option"});
    EXPECT_EQ(usage.code, 2);
    EXPECT_EQ(inkway_test::count(usage.output, "\n"), 1) << usage.output;
    EXPECT_EQ(usage.output.rfind(p.name + ": ", 0), 0u) << usage.output;
    const Outcome failure = run(p.failing);
    EXPECT_EQ(failure.code, 1);
    EXPECT_NE(failure.output.find(p.failureSays), std::string::npos) << failure.output;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
