// The hot update against a real HTTP server on 127.0.0.1 serving the object-storage tree the real pack builder
// wrote, into a temporary data directory: the first install, the faults a server or a catalogue can bring, and a
// download cut off part-way.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "game/resources/ABMgr.h"
#include "game/resources/ABUpdateMgr.h"
#include "game/resources/GameConfig.h"
#include "game/resources/ResourceHost.h"
#include "host/content/library.h"
#include "host/content/pack.h"
#include "host/content/template.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "tests/support/game_services.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/quiet_log.h"
#include "tests/support/wait.h"

namespace {
namespace fs = std::filesystem;
using namespace inkway_test;

// Twelve packs and the manifest pack, in folders and at the top of the pack folder.
// `changed` goes into the text of UI/Page3 only.
std::map<std::string, std::string> content(const std::string& changed = "") {
  std::map<std::string, std::string> f{{"build/GameConfig.json", kTestGameConfig}};
  for (int i = 1; i <= 6; ++i)
    f["UI/Page" + std::to_string(i) + ".template.json"] = R"({"name": "P)" + (i == 3 ? changed : "") + "\"}";
  for (int i = 1; i <= 5; ++i) f["Levels/Level" + std::to_string(i) + ".template.json"] = "{}";
  f["Top.template.json"] = "{}";
  return f;
}

struct View : host::Component, UpdateView {
  std::vector<std::string> lines;
  void ShowTips(const std::string& left, const std::string& right, const std::string& size, float val) override {
    lines.push_back(left + "|" + right + "|" + size + "|" + std::to_string(val));
  }
};

struct Question {
  ABUpdateMgr::Ask kind;
  std::string message;
  ABUpdateMgr::Action ok;
};

class HotUpdate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    built = new TempDir();
    std::string out;
    ASSERT_EQ(buildContent(*built, content(), &out), 0) << out;
  }
  static void TearDownTestSuite() { delete built; }

  void SetUp() override {
    serve(packFolder(*built));
    server.server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const std::string prefix = "/gmvrt_kiln/testkey/Fire/Android/1.0.1/";
      if (req.path.compare(0, prefix.size(), prefix) != 0) return httplib::Server::HandlerResponse::Unhandled;
      const std::string rel = req.path.substr(prefix.size());
      const int now = ++inFlight;
      for (int seen = maxInFlight; now > seen && !maxInFlight.compare_exchange_weak(seen, now);) {
      }
      std::string folder;
      {
        std::lock_guard lock(mutex);
        requests.push_back(rel);
        folder = root;
        if (auto it = faults.find(rel); it != faults.end()) {
          res.status = it->second.first;
          res.body = it->second.second;
        }
      }
      if (res.status == -1 || res.status == 200) {
        std::optional<std::string> file = host::io::readFile(folder + "/" + rel);
        if (res.body.empty()) res.body = file.value_or("");
        res.status = file ? 200 : 404;
      }
      if (rel.ends_with(".ab")) server.stall(0.01);  // packs take a moment, so downloads overlap
      if (res.status == 200 && slow.count(rel)) {
        // A slow network: 2,000 bytes every 0.1 s (20 KB/s).
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                                   sink.write(body->data() + offset, std::min<size_t>(length, 2000));
                                   server.stall(0.1);
                                   return !server.stopping;
                                 });
      }
      --inFlight;
      return httplib::Server::HandlerResponse::Handled;
    });
    server.server.set_keep_alive_max_count(1);  // no idle connection holds up the server's stop
    server.start();
    host::io::setDataDir(data.path());
    ABMgr::ResetForTests();
    ABUpdateMgr::ResetForTests();
    GameConfig cfg;
    cfg.plat = Plat::Android;
    cfg.gameKey = "testkey";
    cfg.UseEndpoint(server.url("/"));
    ResourceHost::config = cfg;
    ABUpdateMgr::showWindow = [this](ABUpdateMgr::Ask kind, const std::string&, const std::string& message,
                                     ABUpdateMgr::Action ok) {
      questions.push_back({kind, message, ok});
    };
    newView();
  }
  void TearDown() override {
    ABUpdateMgr::showWindow = nullptr;
    ABUpdateMgr::ResetForTests();
    ABMgr::ResetForTests();
    host::content::packLibrary().clear();
    ResourceHost::routines->reset();
    host::io::setDataDir("");
  }

  void serve(const std::string& folder) {
    std::lock_guard lock(mutex);
    root = folder;
  }
  void fault(const std::string& rel, int status, std::string body = "") {
    std::lock_guard lock(mutex);
    faults[rel] = {status, std::move(body)};
  }
  void clearFaults() {
    std::lock_guard lock(mutex);
    faults.clear();
  }
  std::vector<std::string> requested() {
    std::lock_guard lock(mutex);
    return requests;
  }
  void newView() { view = engine.createNode("PageLoading")->addComponent<View>(); }

  void start() {
    done = false;
    ABUpdateMgr::Instance()->CheckUpdate([this] { done = true; }, view);
  }
  // Frames until `ready` holds, bounded by wall-clock time (transfers and the catalogue work run beside the frames).
  template <class Pred>
  bool runUntil(Pred ready) {
    return inkway_test::runUntil(
        [&] {
          engine.runFrame();
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        },
        ready);
  }
  bool asked(size_t n) {
    return runUntil([&] { return questions.size() >= n; });
  }
  std::string local(const std::string& rel) const { return data / ("Fire/Android/1.0.1/" + rel); }
  // The requests since the first `from`.
  std::vector<std::string> requestedSince(size_t from) {
    const std::vector<std::string> all = requested();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }
  // A whole first install: the size prompt accepted, then the end of the update.
  bool installAll() {
    start();
    if (!asked(questions.size() + 1)) return false;
    questions.back().ok();
    return runUntil([&] { return done; });
  }

  // Every pack of the remote catalogue is on the device with its checksum, its manifest beside it, and the local
  // catalogue and version are the remote ones.
  std::set<std::string> wrongFiles(const std::string& remoteFolder) {
    std::set<std::string> wrong;
    auto remote = ABUpdateMgr::ParseCatalogue(readText(remoteFolder + "/UpdateData.json"), "", nullptr);
    auto mine = ABUpdateMgr::ParseCatalogue(readText(local("UpdateData.json")), "", nullptr);
    if (!remote || !mine) return {"no catalogue"};
    for (const ABConfig& c : *remote) {
      if (host::content::crc32Of(readText(local(c.path))) != c.crc) wrong.insert(c.path);
      if (readText(local(c.path + ".manifest")) != readText(remoteFolder + "/" + c.path + ".manifest"))
        wrong.insert(c.path + ".manifest");
      if (std::find(mine->begin(), mine->end(), c) == mine->end()) wrong.insert("not recorded: " + c.abName);
    }
    if (readText(local("version.txt")) != "1.0.1") wrong.insert("version.txt");
    return wrong;
  }
  void expectCompleteInstall(const std::string& remoteFolder) {
    EXPECT_EQ(wrongFiles(remoteFolder), std::set<std::string>());
  }

  static inline TempDir* built = nullptr;
  TempDir data;
  QuietLog log;
  GameEngine engine;
  // Stops the server first: its handlers use members that are destroyed before it.
  ~HotUpdate() override { server.stop(); }

  LocalHttpServer server{32};
  std::mutex mutex;
  std::string root;
  std::map<std::string, std::pair<int, std::string>> faults;
  std::set<std::string> slow;  // answered at 20 KB/s
  std::vector<std::string> requests;
  std::atomic<int> inFlight{0};
  std::atomic<int> maxInFlight{0};
  std::vector<Question> questions;
  View* view = nullptr;
  bool done = false;
};

TEST_F(HotUpdate, FirstInstallAsksTheSizeDownloadsTenAtOnceAndASecondRunAsksNothing) {
  start();
  ASSERT_TRUE(asked(1));
  EXPECT_EQ(view->lines.front(), "正在拉取版本号...|||0.000000");
  ASSERT_EQ(questions[0].kind, ABUpdateMgr::Ask::Download);
  EXPECT_EQ(questions[0].message, "需要下载0.00M热更文件,是否下载?");  // thirteen tiny packs
  EXPECT_FALSE(fs::exists(local("version.txt")));
  questions[0].ok();
  EXPECT_EQ(ABUpdateMgr::Instance()->curIeCount, 10);  // ten start at once, the other three as they finish
  EXPECT_EQ(ABUpdateMgr::Instance()->downCount, 13);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_LE(maxInFlight, 10);
  EXPECT_EQ(view->lines.back().rfind("正在下载:|13/13|0.00M/0.00M|1.0", 0), 0u) << view->lines.back();
  expectCompleteInstall(packFolder(*built));

  // The same tree again: version and catalogue only, no question, no pack.
  const size_t before = requested().size();
  ABUpdateMgr::ResetForTests();
  start();
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(requestedSince(before),
            (std::vector<std::string>{"version.txt", "UpdateData.json"}));
}

TEST_F(HotUpdate, ASlowNetworkBringsALongTransferInAndOnlyAStalledOneFails) {
  // A pack that takes about 3 s at 20 KB/s, with transfers failing after 2 s without a byte: the old rule (2 s for
  // the whole transfer) could never finish it. Its bytes come every 0.1 s, far inside the 2 s even on a loaded
  // machine.
  TempDir big;
  auto files = content();
  std::string text(64000, 'x');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + (i / 7) % 26);
  files["UI/Big.template.json"] = R"({"name": ")" + text + "\"}";
  std::string out;
  ASSERT_EQ(buildContent(big, files, &out), 0) << out;
  serve(packFolder(big));
  auto catalogue = ABUpdateMgr::ParseCatalogue(readText(packFolder(big) + "/UpdateData.json"), "", nullptr);
  ASSERT_TRUE(catalogue);
  const ABConfig* largest = &catalogue->front();
  for (const ABConfig& c : *catalogue)
    if (c.size > largest->size) largest = &c;
  ASSERT_GE(largest->size, 48000.0 / (1024 * 1024)) << largest->path;  // more than 2 s at 20 KB/s
  {
    std::lock_guard lock(mutex);
    slow.insert(largest->path);
  }
  ABUpdateMgr::Instance()->stallSeconds = 2;
  start();
  ASSERT_TRUE(asked(1));
  questions[0].ok();
  ASSERT_TRUE(runUntil([&] { return done || questions.size() > 1; }));
  EXPECT_EQ(questions.size(), 1u) << "no retry box: the slow pack arrived";
  EXPECT_TRUE(done);
  expectCompleteInstall(packFolder(big));
}

TEST_F(HotUpdate, BadPackAnswersAreNeverRecordedAndOneBoxRetriesEveryFailedPack) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> faults;  // path -> status (200: wrong bytes)
    std::string body = "<html>oops</html>";
  };
  const std::vector<Case> cases{
      // The catalogue lists top.ab at a few KiB: 2 MiB is far past its limit, a failed transfer never kept.
      {"far larger than the catalogue says", {{"top.ab", 200}}, std::string(2 << 20, 'x')},
      {"a manifest of 2 MiB", {{"ui/page4.ab.manifest", 200}}, std::string(2 << 20, 'x')},
      {"404 body", {{"ui/page2.ab", 404}}},
      {"500 body", {{"levels/level3.ab", 500}}},
      {"wrong checksum", {{"top.ab", 200}}},
      {"manifest 500", {{"ui/page4.ab.manifest", 500}}},
      {"several at once", {{"ui/page1.ab", 500}, {"ui/page5.ab", 500}, {"levels/level1.ab", 404}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data / "Fire");
    ABUpdateMgr::ResetForTests();
    questions.clear();
    clearFaults();
    for (auto& [path, status] : c.faults) fault(path, status, c.body);
    ABUpdateMgr::Instance()->maxSaveCrcCount = 0.000001f;  // a checkpoint after every pack
    start();
    ASSERT_TRUE(asked(1));
    questions[0].ok();
    ASSERT_TRUE(asked(2));
    // Let every other download end and every failed one come back: the failed ones share the one box (a failure
    // that came back after the player's OK would ask again).
    const int failing = static_cast<int>(c.faults.size());
    ASSERT_TRUE(runUntil([&] {
      return ABUpdateMgr::Instance()->curDownCount == 13 - failing &&
             static_cast<int>(ABUpdateMgr::Instance()->failedWaiting()) == failing;
    }));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].kind, ABUpdateMgr::Ask::Retry);
    EXPECT_EQ(questions[1].message, "文件下载失败!,请重试!");
    const std::string catalogue = readText(local("UpdateData.json"));
    for (auto& [path, status] : c.faults) {
      const std::string pack = path.substr(0, path.find(".manifest"));
      EXPECT_EQ(catalogue.find("\"" + pack + "\""), std::string::npos) << pack << " recorded:\n" << catalogue;
      EXPECT_NE(readText(local(pack)), c.body);
    }
    EXPECT_FALSE(done);
    EXPECT_FALSE(fs::exists(local("version.txt")));
    clearFaults();
    questions[1].ok();
    ASSERT_TRUE(runUntil([&] { return done || questions.size() > 2; }));
    ASSERT_EQ(questions.size(), 2u) << questions.back().message;
    EXPECT_TRUE(done);
    expectCompleteInstall(packFolder(*built));
  }
}

TEST_F(HotUpdate, BadVersionOrCatalogueAsksToRetryAndWritesNothing) {
  const std::string good = readText(packFolder(*built) + "/UpdateData.json");
  auto withPath = [&](const std::string& path) {
    std::string text = good;
    const std::string from = "\"path\": \"ui/page3.ab\"";
    text.replace(text.find(from), from.size(), "\"path\": \"" + path + "\"");
    // A path that is a pack's own name: page3's entry becomes a second entry of that name.
    if (path == "ui/page4.ab") text.replace(text.find("\"ui/page3.ab\""), 13, "\"ui/page4.ab\"");
    return text;
  };
  struct Case {
    const char* name;
    std::string file;
    int status;
    std::string body;
    const char* message;
  };
  const std::vector<Case> cases{
      {"version 500", "version.txt", 500, "", "版本号获取失败!,是否重试!"},
      {"two-part version", "version.txt", 200, "1.0", "版本号获取失败!,是否重试!"},
      {"a version text of 1 MiB", "version.txt", 200, "1.0.1" + std::string(1 << 20, ' '), "版本号获取失败!,是否重试!"},
      {"catalogue 404", "UpdateData.json", 404, "", "热更列表获取失败!,是否重试!"},
      {"catalogue not JSON", "UpdateData.json", 200, "<html>", "热更列表获取失败!,是否重试!"},
      {"path climbing out", "UpdateData.json", 200, withPath("../../escaped.ab"), "热更列表获取失败!,是否重试!"},
      {"absolute path", "UpdateData.json", 200, withPath(data / "abs.ab"), "热更列表获取失败!,是否重试!"},
      {"path over the version", "UpdateData.json", 200, withPath("version.txt"), "热更列表获取失败!,是否重试!"},
      // The loader looks for ui/page3.ab only: stored anywhere else, the page never loads.
      {"a path that is not its name", "UpdateData.json", 200, withPath("ui/other.ab"), "热更列表获取失败!,是否重试!"},
      {"a path that differs in case", "UpdateData.json", 200, withPath("UI/page3.ab"), "热更列表获取失败!,是否重试!"},
      {"a name listed twice", "UpdateData.json", 200, withPath("ui/page4.ab"), "热更列表获取失败!,是否重试!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data / "Fire");
    ABUpdateMgr::ResetForTests();
    questions.clear();
    clearFaults();
    fault(c.file, c.status, c.body);
    start();
    ASSERT_TRUE(asked(1));
    EXPECT_EQ(questions[0].kind, ABUpdateMgr::Ask::Retry);
    EXPECT_EQ(questions[0].message, c.message);
    // Nothing anywhere in the data directory (the escaping paths aim at it and above it).
    EXPECT_TRUE(fs::is_empty(data.path()) || !fs::exists(data / "Fire/Android/1.0.1/version.txt"));
    EXPECT_FALSE(fs::exists(data / "Fire/Android/1.0.1/ui"));
    EXPECT_FALSE(fs::exists(data / "abs.ab"));
    EXPECT_FALSE(fs::exists(data / "Fire/escaped.ab"));
    EXPECT_FALSE(fs::exists(data / "Fire/Android/escaped.ab"));
    clearFaults();
    questions[0].ok();  // retry from the version
    ASSERT_TRUE(asked(2));
    EXPECT_EQ(questions[1].kind, ABUpdateMgr::Ask::Download);
    questions[1].ok();
    ASSERT_TRUE(runUntil([&] { return done; }));
    expectCompleteInstall(packFolder(*built));
  }
}

// A first boot whose catalogue lists nothing: nothing to download, but nothing the loader needs is there either (not
// even the manifest pack), so the update has not happened: the catalogue box, and no version on record. With every
// pack in, a version that cannot be written (a folder stands where it goes) asks too.
TEST_F(HotUpdate, AnEmptyCatalogueOnAFirstBootOrAnUnwritableVersionAsks) {
  fs::remove_all(data / "Fire");
  ABUpdateMgr::ResetForTests();
  fault("UpdateData.json", 200, R"({"keys": [], "values": []})");
  start();
  ASSERT_TRUE(asked(1));
  EXPECT_EQ(questions[0].message, "热更列表获取失败!,是否重试!");
  EXPECT_FALSE(done);
  EXPECT_FALSE(fs::exists(local("version.txt")));
  clearFaults();

  questions.clear();
  ABUpdateMgr::ResetForTests();
  ASSERT_TRUE(installAll());
  fs::remove(local("version.txt"));
  fs::create_directories(local("version.txt/in the way"));
  ABUpdateMgr::ResetForTests();
  done = false;
  questions.clear();
  start();
  ASSERT_TRUE(asked(1));
  EXPECT_EQ(questions[0].kind, ABUpdateMgr::Ask::Retry);
  EXPECT_EQ(questions[0].message, "文件下载失败!,请重试!");
  EXPECT_FALSE(done);
}

// A catalogue that leaves out a pack the manifest lists (or the manifest pack itself): every pack it names comes
// down, but the content is not whole, so the update has failed: the catalogue box, no version, and the local
// catalogue records only what is there. The retry against the whole catalogue fetches only what was missing.
TEST_F(HotUpdate, ACatalogueWithoutAPackTheManifestNeedsFailsAndTheRetryFetchesOnlyThatPack) {
  const std::string good = readText(packFolder(*built) + "/UpdateData.json");
  auto without = [&](const std::string& name) {
    auto entries = ABUpdateMgr::ParseCatalogue(good, "", nullptr);
    std::erase_if(*entries, [&](const ABConfig& c) { return c.abName == name; });
    return ABUpdateMgr::CatalogueText(*entries);
  };
  for (const std::string missing : {"ui/page3.ab", "1.0.1"}) {
    SCOPED_TRACE(missing);
    fs::remove_all(data / "Fire");
    ABUpdateMgr::ResetForTests();
    questions.clear();
    fault("UpdateData.json", 200, without(missing));
    start();
    ASSERT_TRUE(asked(1));
    EXPECT_EQ(questions[0].kind, ABUpdateMgr::Ask::Download);
    questions[0].ok();
    ASSERT_TRUE(asked(2));
    EXPECT_EQ(questions[1].kind, ABUpdateMgr::Ask::Retry);
    EXPECT_EQ(questions[1].message, "热更列表获取失败!,是否重试!");
    EXPECT_FALSE(done);
    EXPECT_FALSE(fs::exists(local("version.txt")));
    auto recorded = ABUpdateMgr::ParseCatalogue(readText(local("UpdateData.json")), "", nullptr);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->size(), 12u);
    for (const ABConfig& c : *recorded) EXPECT_TRUE(fs::exists(local(c.path))) << c.path;

    clearFaults();
    const size_t before = requested().size();
    questions[1].ok();
    ASSERT_TRUE(asked(3));
    questions[2].ok();
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(requestedSince(before),
              (std::vector<std::string>{"version.txt", "UpdateData.json", missing, missing + ".manifest"}));
    expectCompleteInstall(packFolder(*built));
  }
}

// The local catalogue claims only what is where the loader looks: an entry whose file went away, or whose path is
// not its name, is fetched again (asked for like any download) instead of being taken as held.
TEST_F(HotUpdate, ALocalCatalogueEntryThatIsNotThereIsFetchedAgain) {
  ASSERT_TRUE(installAll());
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string refetched;
  };
  const std::vector<Case> cases{
      {"a pack file removed", [&] { fs::remove(local("ui/page2.ab")); }, "ui/page2.ab"},
      {"an entry whose path is another file",
       [&] {
         std::string text = readText(local("UpdateData.json"));
         const std::string from = "\"path\": \"levels/level4.ab\"";
         text.replace(text.find(from), from.size(), "\"path\": \"levels/level5.ab\"");
         writeText(local("UpdateData.json"), text);
       },
       "levels/level4.ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    const size_t before = requested().size();
    ABUpdateMgr::ResetForTests();
    questions.clear();
    start();
    ASSERT_TRUE(asked(1));
    EXPECT_EQ(questions[0].kind, ABUpdateMgr::Ask::Download);
    questions[0].ok();
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(requestedSince(before),
              (std::vector<std::string>{"version.txt", "UpdateData.json", c.refetched, c.refetched + ".manifest"}));
    expectCompleteInstall(packFolder(*built));
  }
}

// A large catalogue (the thirteen real packs and made-up ones after them) on a device holding the thirteen: the prompt
// counts and sums exactly the others, listed once each, in the catalogue's order. 20,000 entries keep it quick under
// the sanitizers; bench/hot_update_bench.cpp times 200,000.
TEST_F(HotUpdate, ALargeCatalogueListsEachNewPackOnce) {
  constexpr size_t kEntries = 20000;
  ASSERT_TRUE(installAll());
  auto entries = ABUpdateMgr::ParseCatalogue(readText(packFolder(*built) + "/UpdateData.json"), "", nullptr);
  ASSERT_TRUE(entries);
  const size_t real = entries->size();
  for (size_t i = real; i < kEntries; ++i) {
    const std::string name = "extra/pack" + std::to_string(i) + ".ab";
    entries->push_back({name, name, static_cast<uint32_t>(i), 0.0001f});
  }
  fault("UpdateData.json", 200, ABUpdateMgr::CatalogueText(*entries));
  ABUpdateMgr::ResetForTests();
  questions.clear();
  start();
  ASSERT_TRUE(asked(1));
  const auto& list = ABUpdateMgr::Instance()->needDownloadABNames;
  ASSERT_EQ(list.size(), kEntries - real);
  EXPECT_EQ(list.front().abName, "extra/pack" + std::to_string(real) + ".ab");
  EXPECT_EQ(list.back().abName, "extra/pack" + std::to_string(kEntries - 1) + ".ab");
  std::set<std::string> names;
  for (const ABConfig& c : list) names.insert(c.abName);
  EXPECT_EQ(names.size(), list.size());
  char sum[32];
  std::snprintf(sum, sizeof sum, "%.2f", double(0.0001f) * double(kEntries - real));
  EXPECT_EQ(questions[0].message, std::string("需要下载") + sum + "M热更文件,是否下载?");
}

TEST_F(HotUpdate, VersionRuleAndVersionTexts) {
  struct Case {
    const char* local;
    const char* remote;
    bool goesOn;
  };
  for (const Case& c : std::vector<Case>{{"1.0.2", "1.0.3", true},
                                         {"1.0.3", "1.0.3", true},
                                         {"1.1.0", "1.0.9", false},
                                         {"2.0.0", "1.9.9", false},
                                         {" 1.0.4\n", "1.0.3", false},
                                         {"1.0.3.9", "1.0.3", true},
                                         {"garbage", "1.0.3", true}})
    EXPECT_EQ(ABUpdateMgr::CheckUpdate(c.local, c.remote), c.goesOn) << c.local << " / " << c.remote;
  EXPECT_EQ(ABUpdateMgr::ParseVersion("\t1.0.3 \r\n"), (std::vector<int>{1, 0, 3}));
  for (const char* bad : {"1.0", "1..3", "1.0.x", "", "v1.0.3", "1.0.-3"})
    EXPECT_FALSE(ABUpdateMgr::ParseVersion(bad)) << bad;
}

TEST_F(HotUpdate, PromptRoundsTheSumAndAChangedPackIsTheOnlyDownload) {
  // Sizes 0.004 and 0.003: the prompt says 0.01M.
  fault("UpdateData.json", 200,
        R"({"keys": ["a.ab", "b.ab"], "values": [{"abName": "a.ab", "path": "a.ab", "crc": 1, "size": 0.004},)"
        R"( {"abName": "b.ab", "path": "b.ab", "crc": 2, "size": 0.003}]})");
  start();
  ASSERT_TRUE(asked(1));
  EXPECT_EQ(questions[0].message, "需要下载0.01M热更文件,是否下载?");

  clearFaults();
  questions.clear();
  ABUpdateMgr::ResetForTests();
  ASSERT_TRUE(installAll());
  // The install check sees a damaged pack (and would see any other).
  const std::string page2 = readText(local("ui/page2.ab"));
  writeText(local("ui/page2.ab"), page2 + "x");
  EXPECT_EQ(wrongFiles(packFolder(*built)), std::set<std::string>{"ui/page2.ab"});
  writeText(local("ui/page2.ab"), page2);

  // Read before the update below, so that update must make the loader forget it.
  ResourceHost::routines = host::Weak<host::Component>(view);
  std::string name;
  auto loadPage3 = [&] {
    name.clear();
    ABMgr::Instance()->LoadAsset(
        "UI/Page3",
        [&](ABMgr::AssetRef a) {
          auto t = std::dynamic_pointer_cast<host::content::Template>(a);
          host::Node* copy = t ? t->instantiate() : nullptr;
          name = copy ? copy->name() : "none";
          if (copy) copy->destroy();
        },
        true);
    return runUntil([&] { return !name.empty(); });
  };
  ASSERT_TRUE(loadPage3());
  EXPECT_EQ(name, "P");

  // One template changed: only its pack comes down, after the prompt named its size.
  TempDir changed;
  std::string out;
  ASSERT_EQ(buildContent(changed, content("changed"), &out), 0) << out;
  serve(packFolder(changed));
  const size_t before = requested().size();
  ABUpdateMgr::ResetForTests();
  questions.clear();
  start();
  ASSERT_TRUE(asked(1));
  auto remote = ABUpdateMgr::ParseCatalogue(readText(packFolder(changed) + "/UpdateData.json"), "", nullptr);
  ASSERT_TRUE(remote);
  const ABConfig& page3 =
      *std::find_if(remote->begin(), remote->end(), [](auto& c) { return c.abName == "ui/page3.ab"; });
  char size[32];
  std::snprintf(size, sizeof size, "%.2f", page3.size);
  EXPECT_EQ(questions[0].message, std::string("需要下载") + size + "M热更文件,是否下载?");
  questions[0].ok();
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(requestedSince(before),
            (std::vector<std::string>{"version.txt", "UpdateData.json", "ui/page3.ab", "ui/page3.ab.manifest"}));
  expectCompleteInstall(packFolder(changed));
  ASSERT_TRUE(loadPage3());
  EXPECT_EQ(name, "Pchanged");
}

TEST_F(HotUpdate, ADownloadCutOffResumesWithoutFetchingWhatACheckpointRecorded) {
  ABUpdateMgr::Instance()->maxSaveCrcCount = 0.000001f;  // a checkpoint after every pack
  start();
  ASSERT_TRUE(asked(1));
  questions[0].ok();
  // Checkpoints are written off the main thread: wait until one on disk records five packs.
  ASSERT_TRUE(runUntil([&] {
    auto onDisk = ABUpdateMgr::ParseCatalogue(readText(local("UpdateData.json")), "", nullptr);
    return onDisk && onDisk->size() >= 5;
  }));
  // The page goes away mid-download, as the process would at a kill: routines and transfers stop.
  view->node()->destroy();
  for (int i = 0; i < 3; ++i) engine.runFrame();
  EXPECT_FALSE(done);
  ABUpdateMgr::ResetForTests();  // and nothing of it goes on writing: a catalogue write under way has landed
  auto recorded = ABUpdateMgr::ParseCatalogue(readText(local("UpdateData.json")), "", nullptr);
  ASSERT_TRUE(recorded);
  ASSERT_GE(recorded->size(), 5u);
  ASSERT_LT(recorded->size(), 13u);
  EXPECT_FALSE(fs::exists(local("version.txt")));

  const size_t before = requested().size();
  ABUpdateMgr::ResetForTests();
  newView();
  start();
  ASSERT_TRUE(asked(2));
  questions[1].ok();
  ASSERT_TRUE(runUntil([&] { return done; }));
  std::set<std::string> again;
  for (size_t i = before; i < requested().size(); ++i)
    if (requested()[i].ends_with(".ab")) again.insert(requested()[i]);
  for (const ABConfig& c : *recorded) EXPECT_FALSE(again.contains(c.path)) << c.path << " fetched again";
  EXPECT_EQ(again.size() + recorded->size(), 13u);
  expectCompleteInstall(packFolder(*built));
}

TEST_F(HotUpdate, AnInstallCutOffBeforeItsVersionWasWrittenIsCompletedWithoutAQuestion) {
  ASSERT_TRUE(installAll());
  // Killed after the last catalogue write, before the version write.
  fs::remove(local("version.txt"));
  const size_t before = requested().size();
  ABUpdateMgr::ResetForTests();
  start();
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(requested().size(), before + 2);  // the version and the catalogue
  expectCompleteInstall(packFolder(*built));
}

TEST_F(HotUpdate, AnUnreadableLocalCatalogueCountsAsNone) {
  ASSERT_TRUE(installAll());
  writeText(local("UpdateData.json"), "{\"keys\": [");
  ABUpdateMgr::ResetForTests();
  start();
  ASSERT_TRUE(asked(2));
  EXPECT_EQ(ABUpdateMgr::Instance()->needDownloadABNames.size(), 13u);
  questions[1].ok();
  ASSERT_TRUE(runUntil([&] { return done; }));
  expectCompleteInstall(packFolder(*built));
}

}  // namespace
