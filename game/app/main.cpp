// inkway: the game's executable. Parses the command line, builds the application and runs one mode.
//
// Exit codes: 0 success; 1 a failure at run time (a level or the boot that cannot load, a failed check, an
// autoplay with a lost level); 2 a usage error (an unknown or malformed option, a value out of range, modes that
// exclude each other, a script that does not check out).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdTypes.h"
#include "game/app/Application.h"
#include "game/app/LevelCheck.h"
#include "game/app/LevelPlay.h"
#include "game/app/Modes.h"
#include "game/level/AttemptRecord.h"
#include "game/resources/Plat.h"
#include "host/core/command_line.h"
#include "host/core/log.h"
#include "host/input/script.h"
#include "host/io/files.h"
#include "host/io/data_dir.h"
#include "host/render/screen.h"

namespace {

constexpr int kUsageError = host::program::kUsageError;
constexpr int kMaxScreenSide = 16384;

const char* const kFooter =
    "Modes (at most one; none: the boot, then the home page): --level, --autoplay, --check-levels, --showcase,\n"
    "--render-showcase, --physics-demo, --play-sound, --boot-scene, --replay. --level N --autoplay autoplays from "
    "level N;\n"
    "--level N --check-levels checks level N only.\n"
    "Exit codes: 0 success; 1 a failure at run time (a level or the boot does not load, a check or an autoplay\n"
    "fails); 2 a usage error (a bad option or value, modes together, a script that does not check out).\n";

// "WxH" in pixels, each side 1..16384.
const CLI::Validator kScreenSize(
    [](std::string& text) -> std::string {
      int w = 0, h = 0;
      if (!host::render::parseScreenSize(text, w, h) || w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide)
        return "expected WxH in pixels, each side 1 to " + std::to_string(kMaxScreenSide) + ", such as 750x1334";
      return "";
    },
    "WxH");

// An ad network by the name the ad settings use.
const CLI::Validator kAdNetwork(
    [](std::string& text) -> std::string {
      return AdNetworkFromName(text) ? "" : "no ad network \"" + text + "\": HouseAds, GroMore or None";
    },
    "NETWORK");

// A build platform by name.
const CLI::Validator kPlat(
    [](std::string& text) -> std::string {
      return ParsePlat(text) ? "" : "no platform \"" + text + "\": Win, IOS, Android or douyin";
    },
    "NAME");

// "N" for a count of frames: a whole number from 0 to 2147483647, written in digits (an empty text or one past the
// range is not 0 or a wrapped number).
const CLI::Validator kNotNegative(
    [](std::string& text) -> std::string {
      const bool digits = !text.empty() && text.size() <= 10 &&
                          std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
      return digits && std::stoll(text) <= 2147483647 ? "" : "must be a whole number from 0 to 2147483647";
    },
    "N");

// A file the run reads from the command line: a regular file of at most `maxBytes` (a device, a pipe or a file
// too large is a usage error before anything runs; the reader checks again as it reads).
CLI::Validator readableFile(uint64_t maxBytes) {
  return CLI::Validator([maxBytes](std::string& path) { return host::io::checkReadableFile(path, maxBytes); }, "FILE");
}

// Option lines show their placeholder (FILE, URL, N, WxH, DIR, NAME) and nothing else: which modes exclude each
// other is said once, in the footer.
class Formatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* opt) const override {
    return opt->get_option_text().empty() ? "" : " " + opt->get_option_text();
  }
};
// The run's options: where it writes and reads, how it shows and what it reports to.
void addRunOptions(CLI::App& cli, ApplicationOptions& options) {
  cli.add_flag("--headless", options.frontend.headless, "Run without a window or audio device");
  cli.add_option("--frames", options.frames, "Stop after N frames")->option_text("N")->check(kNotNegative);
  cli.add_option("--log", options.logFile, "Also write the log to FILE")->option_text("FILE");
  cli.add_option("--screen", options.frontend.screen,
                 "Screen size in pixels (default: 750x1334, or a window fitting the display)")
      ->option_text("WxH")
      ->check(kScreenSize);
  cli.add_option("--screenshot", options.frontend.screenshot, "Write a PNG of the last frame to FILE")
      ->option_text("FILE");
  cli.add_option("--script", options.frontend.script, "Play scripted input from FILE (see docs/script.md)")
      ->option_text("FILE")
      ->check(readableFile(host::input::ScriptRunner::kMaxFileBytes));
  cli.add_option("--cdn", options.cdn,
                 "Object-storage endpoint (default: the file:// URL of the cdn/ tree beside inkway)")
      ->option_text("URL");
  cli.add_option("--log-server", options.logServer,
                 "Telemetry log server, such as http://127.0.0.1:8765 (default: the build's, none: telemetry off)")
      ->option_text("URL");
  cli.add_option("--ads", options.adNetwork,
                 "Show the pages' ads from NETWORK: HouseAds (the game's own), GroMore (its SDK is missing here) or "
                 "None (default: the build's ad settings, every video granted at once)")
      ->option_text("NETWORK")
      ->check(kAdNetwork);
  cli.add_option("--plat", options.plat,
                 "Show the pages as the build for platform NAME shows them: Win, IOS, Android or douyin (default: the "
                 "build's, Android); content loads as the build's")
      ->option_text("NAME")
      ->check(kPlat);
  cli.add_option("--web-view", options.webView,
                 "How the legal documents show: window (a web view over the game, by inkway-webview), browser (the "
                 "system browser), record (nothing shown: logged and fetched once) or auto (default: record headless, "
                 "window otherwise)")
      ->option_text("MODE")
      ->check(CLI::IsMember({"auto", "window", "browser", "record"}));
  cli.add_option("--legal-host", options.legalHost,
                 "Server of the privacy policy and user agreement, such as http://127.0.0.1:8780 (default: the "
                 "build's, the legal/ tree beside inkway)")
      ->option_text("URL");
  cli.add_option("--data-dir", options.dataDir,
                 "App data directory: preferences, save, packs (default: $XDG_DATA_HOME/inkway)")
      ->option_text("DIR");
}

// The modes, which exclude each other, except that --level N sets where --autoplay starts and which level
// --check-levels checks.
void addModes(CLI::App& cli, Mode& mode, int levels) {
  auto* level =
      cli.add_option("--level", mode.level, "Play level N at once (after the hot update, its size prompt accepted)")
          ->option_text("N")
          ->check(CLI::Range(1, std::max(levels, 1)));
  auto* autoplay =
      cli.add_flag("--autoplay", mode.autoplay, "Play every level in order (from --level N), drawing each guide path");
  auto* check =
      cli.add_flag("--check-levels", mode.checkLevels, "Play every level headless and check its guide path wins");
  cli.add_option("--random-strokes", mode.randomStrokes,
                 "With --check-levels: play N seeded random strokes per level, print how many win and check that the "
                 "share falls from level to level (0: none)")
      ->option_text("N")
      ->check(CLI::Range(0, 100000))
      ->needs(check);
  cli.add_flag("--precision", mode.precision,
               "With --check-levels: play strokes near each level's guide path (noisy, moved, cut short, drawn "
               "late), print how many win and check that the share falls from level to level")
      ->needs(check);
  cli.add_option("--jobs", mode.jobs,
                 "With --check-levels: run the trials on N threads side by side (default: one per core); the lines "
                 "are the same for any N")
      ->option_text("N")
      ->check(CLI::Range(1, 1024))
      ->needs(check);
  auto* showcase = cli.add_flag("--showcase", mode.showcase, "Show the UI showcase page (every control)");
  auto* renderShowcase =
      cli.add_flag("--render-showcase", mode.renderShowcase, "Show a level-like scene in the game's look");
  auto* physicsDemo = cli.add_flag("--physics-demo", mode.physicsDemo,
                                   "Show the physics playground: the toy car over a dropped stroke");
  auto* playSound =
      cli.add_option("--play-sound", mode.playSound, "Play the game's sound NAME (bgm loops), to listen to it")
          ->option_text("NAME");
  auto* bootScene = cli.add_option("--boot-scene", mode.bootScene,
                                   "Start from the scene source FILE (.scene.json) instead of the boot scene")
                        ->option_text("FILE")
                        ->check(readableFile(kMaxBootSceneBytes));
  auto* replay = cli.add_option("--replay", mode.replay,
                                "Play back the recorded attempt FILE (<data-dir>/replays/*.json, docs/replays.md); "
                                "exit 0 when it ends as recorded, 1 when not")
                     ->option_text("FILE")
                     ->check(readableFile(AttemptRecord::kMaxFileBytes));
  const std::vector<CLI::Option*> modes{level,       autoplay,  check,     showcase, renderShowcase,
                                        physicsDemo, playSound, bootScene, replay};
  for (size_t i = 0; i < modes.size(); ++i)
    for (size_t j = i + 1; j < modes.size(); ++j)
      if (!(modes[i] == level && (modes[j] == autoplay || modes[j] == check))) modes[i]->excludes(modes[j]);
}

// What the parser could not check: a level that is built, a data directory the run can write, a record that checks
// out. False after saying why on standard error.
bool usable(const ApplicationOptions& options, const Mode& mode, int levels) {
  if (mode.level > levels) {  // no levels built: the range check could not say so
    std::fprintf(stderr, "inkway: --level: no level %d is built (the built packs hold %d levels)\n", mode.level,
                 levels);
    return false;
  }
  {
    // A data directory the run cannot write is refused before anything runs: the game could neither save nor
    // install its packs. (Quietly: the one line below says it.)
    host::setLogToStderr(false);
    host::io::setDataDir(options.dataDir);
    std::string why;
    const bool writable = host::io::dataDirUsable(&why);
    host::setLogToStderr(true);
    if (!writable) {
      std::fprintf(stderr, "inkway: --data-dir: %s\n", why.c_str());
      return false;
    }
  }
  if (mode.replay.empty()) return true;
  AttemptRecord record;  // a record that does not check out is a usage error, like a script
  std::string error;
  if (!AttemptRecord::read(mode.replay, record, error)) {
    std::fprintf(stderr, "inkway: --replay: %s is not an attempt record: %s\n", mode.replay.c_str(), error.c_str());
    return false;
  }
  if (record.level > levels) {
    std::fprintf(stderr, "inkway: --replay: the attempt is of level %d, which is not built\n", record.level);
    return false;
  }
  return true;
}

// Runs the chosen mode; the program's exit code.
int run(const ApplicationOptions& options, const Mode& mode, int levels) {
  if (mode.checkLevels)  // each trial builds an application of its own
    return levelplay::CheckLevels(mode.level > 0 ? mode.level : 1, mode.level > 0 ? mode.level : levels, options,
                                  {.battery = mode.randomStrokes,
                                   .precision = mode.precision,
                                   .jobs = mode.jobs > 0 ? mode.jobs : levelplay::CheckJobs()});
  std::unique_ptr<Application> app = Application::create(options);
  if (!app) return kUsageError;  // an option that did not check out, already logged
  if (!StartMode(*app, mode, levels)) return 1;
  return app->run();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Inkway: draw one stroke, get the car to the flag."};
  cli.footer(kFooter);
  cli.formatter(std::make_shared<Formatter>());
  cli.set_version_flag("--version", "inkway " INKWAY_VERSION, "Print the program's version and exit");
  ApplicationOptions options;
  addRunOptions(cli, options);
  Mode mode;
  const int levels = levelplay::BuiltLevelCount();
  addModes(cli, mode, levels);
  cli.add_option("--fps", options.fps,
                 "Frames per second: at most N in a window (vsync off), exactly N of simulated time headless")
      ->option_text("N")
      ->check(CLI::Range(1, 1000));
  if (std::optional<int> exit = host::program::parse(cli, "inkway", argc, argv)) return *exit;
  if (!usable(options, mode, levels)) return kUsageError;
  return run(options, mode, levels);
}
