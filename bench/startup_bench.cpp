// Start-up: the time from a process start to its first frame, and to level 1 armed (drawing takes a stroke), of
// `inkway --headless`, against starting and ending a process that does nothing (/bin/true) in the same run.
//
// Each measure spawns the game built beside this benchmark on one data directory (its packs installed by a first
// start, which is timed and printed apart) and times the whole process with a wall clock, from
// posix_spawn to its exit: `--frames 1` ends after the first frame, `--level 1` with a script that waits for the
// level to be armed and quits. The process's own exit is counted too, so the figures are upper bounds. Interleaved
// rounds (one of each, then again); medians. Also prints what the dynamic loader reports for one start
// (LD_DEBUG=statistics: its time and relocations) and the shared objects an armed level maps (LD_DEBUG=files).
// `--game PATH` measures another build's inkway (its own content tree beside it). Goal: process start to an armed
// level at most 15 ms.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"

extern char** environ;

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs argv with extra environment entries; answers the wall-clock seconds to its exit (negative on failure) and
// what it wrote to stderr when `errFile` is given.
double runOnce(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& errFile) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 11;
  std::string game = INKWAY_BENCH_GAME;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--game") == 0) game = argv[i + 1];  // another build's inkway, to compare
  }
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path() / ("inkway-startup-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(tmp);
  const std::string script = (tmp / "armed.json").string();
  std::ofstream(script) << R"([{"wait_level": 1}, {"quit": true}])";
  // A player's start after the first: the packs are installed (one start on the same data directory did it).
  const std::string data = (tmp / "data").string();
  const double install =
      runOnce({game, "--headless", "--level", "1", "--script", script, "--data-dir", data}, {}, "");
  std::vector<double> floorTimes, firstFrame, armed;
  for (int r = 0; r < rounds; ++r) {
    floorTimes.push_back(runOnce({"/bin/true"}, {}, ""));
    firstFrame.push_back(runOnce({game, "--headless", "--frames", "1", "--data-dir", data}, {}, ""));
    armed.push_back(runOnce({game, "--headless", "--level", "1", "--script", script, "--data-dir", data}, {}, ""));
  }
  for (const auto* v : {&floorTimes, &firstFrame, &armed})
    if (std::any_of(v->begin(), v->end(), [](double s) { return s < 0; })) {
      std::fprintf(stderr, "a run failed: build the inkway and inkway_content targets (%s)\n", game.c_str());
      return 1;
    }
  const double base = median(floorTimes), first = median(firstFrame), level = median(armed);
  std::printf("first start (installs the packs): %.2f ms\n", install * 1e3);
  std::printf("process start to exit, median of %d interleaved rounds: /bin/true %.2f ms\n", rounds, base * 1e3);
  std::printf("inkway --headless, start to first frame: %.2f ms (%.1f times the empty process)\n", first * 1e3,
              first / base);
  std::printf("inkway --headless --level 1, start to the level armed: %.2f ms (%.1f times the empty process) "
              "(goal <= 15 ms)\n",
              level * 1e3, level / base);
  // What the dynamic loader does for one start.
  const std::string stats = (tmp / "ld-stats.txt").string();
  runOnce({game, "--headless", "--frames", "1", "--data-dir", data}, {"LD_DEBUG=statistics"}, stats);
  std::ifstream in(stats);
  std::string line;
  while (std::getline(in, line))
    if (line.find("total startup time") != std::string::npos || line.find("number of relocations") != std::string::npos ||
        line.find("objects") != std::string::npos)
      std::printf("dynamic loader:%s\n", line.substr(line.find(':') + 1).c_str());
  // The shared objects an armed level maps: those the game links, and those opened while it ran (SDL, SDL_mixer
  // and libcurl are opened when first used: a headless level needs none of them).
  const std::string files = (tmp / "ld-files.txt").string();
  runOnce({game, "--headless", "--level", "1", "--script", script, "--data-dir", data}, {"LD_DEBUG=files"}, files);
  std::ifstream filesIn(files);
  int linked = 0;
  std::string opened;
  while (std::getline(filesIn, line)) {
    const size_t at = line.find("file=");
    if (at == std::string::npos || line.find("[0];  ") == std::string::npos) continue;
    if (line.find("needed by") != std::string::npos) ++linked;
    if (line.find("dynamically loaded by") != std::string::npos)
      opened += " " + line.substr(at + 5, line.find(' ', at) - at - 5);
  }
  std::printf("shared objects to the armed level: %d linked, opened while running:%s\n", linked,
              opened.empty() ? " none" : opened.c_str());
  std::error_code ec;
  std::filesystem::remove_all(tmp, ec);
  return 0;
}
