// The hot update's catalogue step with a catalogue of 200,000 entries (goal: no frame waits more than 50 ms on it).
//
//   after:  ABUpdateMgr against a loopback HTTP server serving the catalogue, in a headless engine's frames, from the
//           start of the update to the size prompt: the longest frame, the frames and the wall time in all;
//   before: the same work done the way the update did it before, all in one frame on the main thread: the catalogue
//           parsed, the local catalogue read, each pack put on the download list through a linear search for a
//           duplicate, then the list taken off head first (erase at the front of a vector), as the downloads did.
//
// Also printed: one catalogue checkpoint with every entry recorded (SaveCrcLater), its longest frame against the
// same write done in one frame (SaveCrc).
//
// Both sides parse the same text with the same parser and see the same (empty) device. The drain is measured against
// the download list's own drain (a deque's front taken off) of the same entries.
//
//   build/bench/bench/bench_hot_update [--entries N]        (default 200000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/resources/ABMgr.h"
#include "game/resources/ABUpdateMgr.h"
#include "game/resources/GameConfig.h"
#include "game/resources/ResourceHost.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "tests/support/game_services.h"
#include "tests/support/local_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Loading : host::Component, UpdateView {
  void ShowTips(const std::string&, const std::string&, const std::string&, float) override {}
};

// Frames of `engine` from `start()` until `done()`: the longest (the start's own frame included), how many, the time.
struct Timed {
  double longest = 0;
  int frames = 0;
  double total = 0;
};
template <class Start, class Done>
Timed timed(host::Engine& engine, Start start, Done done) {
  Timed t;
  const auto t0 = Clock::now();
  start();
  t.longest = ms(Clock::now() - t0);
  while (!done()) {
    const auto f0 = Clock::now();
    engine.runFrame();
    t.longest = std::max(t.longest, ms(Clock::now() - f0));
    ++t.frames;
  }
  t.total = ms(Clock::now() - t0);
  return t;
}

// The list work of the update as it was: a linear duplicate search per pack, the head erased per download.
double before(const std::string& text, const std::string& folder, size_t* listed) {
  const auto t0 = Clock::now();
  std::optional<std::vector<ABConfig>> remote = ABUpdateMgr::ParseCatalogue(text, folder, nullptr);
  std::map<std::string, ABConfig> local;
  if (auto old = host::io::readFile(folder + "UpdateData.json"))
    if (auto entries = ABUpdateMgr::ParseCatalogue(*old, "", nullptr))
      for (ABConfig& c : *entries) local[c.abName] = c;
  std::vector<ABConfig> list;
  for (const ABConfig& c : *remote) {
    auto it = local.find(c.abName);
    if (it == local.end() || it->second.crc != c.crc)
      if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  }
  *listed = list.size();
  while (!list.empty()) list.erase(list.begin());
  return ms(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
  size_t entries = 200000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--entries") == 0) entries = std::strtoul(argv[i + 1], nullptr, 10);

  std::vector<ABConfig> catalogue;
  for (size_t i = 0; i < entries; ++i) {
    const std::string name = "levels/pack" + std::to_string(i) + ".ab";
    catalogue.push_back({name, name, static_cast<uint32_t>(i * 2654435761u), 0.001f});
  }
  const std::string text = ABUpdateMgr::CatalogueText(catalogue);

  const std::string data = (std::filesystem::temp_directory_path() / "inkway-bench-hot-update").string();
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  inkway_test::LocalHttpServer server(4);
  const std::string prefix = "/gmvrt_kiln/benchkey/Fire/Android/1.0.1/";
  server.server.Get(prefix + "version.txt",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("1.0.1", "text/plain"); });
  server.server.Get(prefix + "UpdateData.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(text, "application/json");
  });
  server.start();

  inkway_test::GameEngine engine;
  host::io::setDataDir(data);
  GameConfig cfg;
  cfg.plat = Plat::Android;
  cfg.gameKey = "benchkey";
  cfg.UseEndpoint(server.url("/"));
  ResourceHost::config = cfg;
  bool asked = false;
  ABUpdateMgr::showWindow = [&](ABUpdateMgr::Ask, const std::string&, const std::string&, ABUpdateMgr::Action) {
    asked = true;
  };
  auto* page = engine.createNode("PageLoading")->addComponent<Loading>();

  const Timed after = timed(
      engine, [&] { ABUpdateMgr::Instance()->CheckUpdate([] {}, page); }, [&] { return asked; });
  std::deque<ABConfig>& list = ABUpdateMgr::Instance()->needDownloadABNames;
  const size_t afterListed = list.size();
  const auto d0 = Clock::now();
  while (!list.empty()) list.pop_front();
  const double afterDrain = ms(Clock::now() - d0);

  std::printf("catalogue of %zu entries, from the start of the update to the size prompt (%zu packs listed):\n",
              entries, afterListed);
  std::printf("  after:  longest frame %.1f ms over %d frames, %.0f ms in all; drain of the list %.1f ms\n",
              after.longest, after.frames, after.total, afterDrain);
  std::fflush(stdout);
  size_t beforeListed = 0;
  const double beforeTotal = before(text, ABMgr::Instance()->abRootPath, &beforeListed);
  std::printf("  before: one frame of %.0f ms (list and drain; %zu packs listed)\n", beforeTotal, beforeListed);
  // A catalogue checkpoint with every entry recorded (every 5 MB of stored packs, and at the end): the entries are
  // taken in the frame, written on a thread of their own.
  for (const ABConfig& c : catalogue) ABUpdateMgr::Instance()->oldConfigDic[c.abName] = c;
  bool saved = false;
  const Timed save = timed(
      engine, [&] { ABUpdateMgr::Instance()->SaveCrcLater([&](bool) { saved = true; }); }, [&] { return saved; });
  const auto w0 = Clock::now();
  ABUpdateMgr::Instance()->SaveCrc();
  std::printf("  a catalogue checkpoint with every entry recorded: longest frame %.1f ms over %d frames, %.0f ms in "
              "all (written in one frame: %.0f ms)\n",
              save.longest, save.frames, save.total, ms(Clock::now() - w0));
  std::printf("  goal: longest frame <= 50 ms: %s\n", std::max(after.longest, save.longest) <= 50 ? "met" : "not met");
  ABUpdateMgr::showWindow = nullptr;
  server.stop();
  std::filesystem::remove_all(data);
  return 0;
}
