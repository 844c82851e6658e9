// End to end: the boot's hot update against a loopback object storage (a real HTTP server on 127.0.0.1) serving
// trees the real pack builder wrote. A device holding the previous tree gets one changed page, through the size
// prompt and a failed first download; a first install is killed at random moments and always ends, on the next
// boot, in a complete verified install (INKWAY_KILL_ROUNDS sets how many kills; CI runs a few).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "host/content/pack.h"
#include "tests/support/inkway_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/process.h"
#include "tests/support/built_packs.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::env;
using inkway_test::readAll;

const std::string kPrefix = "/gmvrt_kiln/inkwayg/Fire/Android/1.0.1/";

class HotUpdateBoot : public ::testing::Test {
 protected:
  HotUpdateBoot() {
    dir = fs::temp_directory_path() / ("inkway-e2e-update-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    cdn = fs::path(env("INKWAY_RUNTIME_DIR")) / "cdn";
    server.server.set_keep_alive_max_count(1);
    server.server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const int now = ++inFlight;
      for (int seen = maxInFlight; now > seen && !maxInFlight.compare_exchange_weak(seen, now);) {
      }
      fs::path root;
      bool fail = false;
      {
        std::lock_guard lock(mutex);
        root = cdn;
        if (req.path.compare(0, kPrefix.size(), kPrefix) == 0) requests.push_back(req.path.substr(kPrefix.size()));
        if (auto it = failFirst.find(req.path); it != failFirst.end() && it->second > 0) {
          --it->second;
          fail = true;
        }
      }
      if (req.path == kPrefix + "version.txt") server.stall(0.3);  // long enough to be seen on the loading page
      if (req.path.ends_with(".ab")) server.stall(packStall);
      if (fail) {
        res.status = 500;
        res.set_content("<html>500 Internal Server Error</html>", "text/html");
      } else if (std::ifstream in(root / req.path.substr(1), std::ios::binary);
                 in && req.path.find("..") == std::string::npos) {
        std::stringstream s;
        s << in.rdbuf();
        res.set_content(s.str(), "application/octet-stream");
      } else {
        res.status = 404;
      }
      --inFlight;
      return httplib::Server::HandlerResponse::Handled;
    });
    server.start();
  }
  ~HotUpdateBoot() override {
    server.stop();  // first: its handlers use members that are destroyed before it
    fs::remove_all(dir);
  }

  std::vector<std::string> args(const std::string& script) {
    std::ofstream(dir / "script.json") << script;
    return {"--headless",
            "--cdn",
            server.url("/"),
            "--script",
            (dir / "script.json").string(),
            "--data-dir",
            (dir / "data").string(),
            "--frames",
            "400000"};
  }
  int run(const std::string& script) { return inkway_test::runInkway(args(script), dir / "log.txt", log); }

  // What is wrong with the install in the data directory against the remote pack folder (empty: complete).
  std::set<std::string> wrongInstall(const fs::path& remote) {
    const fs::path local = dir / "data/Fire/Android/1.0.1";
    std::set<std::string> wrong;
    const auto catalogue = nlohmann::json::parse(readAll(remote / "UpdateData.json"));
    const auto mine = nlohmann::json::parse(readAll(local / "UpdateData.json"), nullptr, false);
    if (mine.is_discarded()) return {"no local catalogue"};
    std::map<std::string, nlohmann::json> recorded;
    for (size_t i = 0; i < mine["keys"].size(); ++i) recorded[mine["keys"][i]] = mine["values"][i];
    for (const auto& v : catalogue["values"]) {
      const std::string path = v["path"];
      if (host::content::crc32Of(readAll(local / path)) != v["crc"].get<uint32_t>()) wrong.insert(path);
      if (readAll(local / (path + ".manifest")) != readAll(remote / (path + ".manifest")))
        wrong.insert(path + ".manifest");
      if (!recorded.contains(v["abName"]) || recorded[v["abName"]]["crc"] != v["crc"]) wrong.insert("record " + path);
    }
    if (readAll(local / "version.txt") != readAll(remote / "version.txt")) wrong.insert("version.txt");
    return wrong;
  }

  fs::path dir;
  fs::path cdn;
  inkway_test::LocalHttpServer server{32};
  std::mutex mutex;
  std::vector<std::string> requests;
  std::map<std::string, int> failFirst;
  double packStall = 0;
  std::atomic<int> inFlight{0};
  std::atomic<int> maxInFlight{0};
  std::string log;
};

const char* kAcceptScript = R"([
  {"wait_page": "PageWanted"},
  {"click": "PageWanted/m_ok"},
  {"wait_page": "PageReady"},
  {"quit": 0}
])";

TEST_F(HotUpdateBoot, AChangedPageComesDownAloneThroughThePromptAndARetriedFailure) {
  // The device holds the previous tree, as the last update left it.
  inkway_test::installPacks(cdn, dir / "data");
  // The object storage serves the content rebuilt with one text of the home page changed.
  fs::copy(fs::path(env("INKWAY_SOURCE_DIR")) / "content", dir / "content", fs::copy_options::recursive);
  std::string page = readAll(dir / "content/UI/PageReady.template.json");
  ASSERT_NE(page.find("\"开始游戏\""), std::string::npos);
  page.replace(page.find("\"开始游戏\""), std::string("\"开始游戏\"").size(), "\"马上出发\"");
  std::ofstream(dir / "content/UI/PageReady.template.json") << page;
  // Packed as the build packs it (with the rendered sounds), so only the changed page differs.
  std::string packed;
  ASSERT_EQ(inkway_test::runPackBuilder({(dir / "content").string(), (dir / "out").string(), "--quiet", "--add",
                                         env("INKWAY_RUNTIME_DIR") + "/sound=Sound"},
                                        &packed),
            0)
      << packed;
  const fs::path remote = dir / "out/cdn/gmvrt_kiln/inkwayg/Fire/Android/1.0.1";
  {
    std::lock_guard lock(mutex);
    cdn = dir / "out/cdn";
    failFirst[kPrefix + "ui/pageready.ab"] = 1;
  }
  ASSERT_NE(wrongInstall(remote), std::set<std::string>());  // the check sees the old pack

  double size = 0;
  const nlohmann::json remoteCatalogue = nlohmann::json::parse(readAll(remote / "UpdateData.json"));
  for (const auto& v : remoteCatalogue["values"])
    if (v["abName"] == "ui/pageready.ab") size = v["size"];
  char mb[32];
  std::snprintf(mb, sizeof mb, "%.2f", size);
  const std::string script = std::string(R"([
    {"wait_text": {"node": "PageLoading/m_loadTips", "contains": "正在拉取版本号..."}},
    {"wait_page": "PageWanted"},
    {"expect_text": {"node": "PageWanted/m_tips", "equals": "需要下载)") +
                             mb + R"(M热更文件,是否下载?"}},
    {"click": "PageWanted/m_ok"},
    {"wait_text": {"node": "PageWanted/m_tips", "equals": "文件下载失败!,请重试!"}},
    {"wait_page": "PageWanted"},
    {"click": "PageWanted/m_ok"},
    {"wait_page": "PageReady"},
    {"expect_text": {"node": "PageReady/m_start/Text", "equals": "马上出发"}},
    {"quit": 0}
  ])";
  ASSERT_EQ(run(script), 0) << log;
  EXPECT_NE(log.find(" hotUpdate-- >ui/pageready.ab下载失败:HTTP status 500"), std::string::npos) << log;
  std::vector<std::string> packs;
  for (const std::string& r : requests)
    if (r != "version.txt" && r != "UpdateData.json") packs.push_back(r);
  EXPECT_EQ(packs, (std::vector<std::string>{"ui/pageready.ab", "ui/pageready.ab", "ui/pageready.ab.manifest"}));
  EXPECT_EQ(wrongInstall(remote), std::set<std::string>());
}

TEST_F(HotUpdateBoot, AFirstInstallTakesTenAtATimeASecondBootAsksNothingAndKillsNeverBreakIt) {
  const fs::path remote = cdn / "gmvrt_kiln/inkwayg/Fire/Android/1.0.1";
  packStall = 0.02;
  ASSERT_EQ(run(kAcceptScript), 0) << log;
  EXPECT_LE(maxInFlight, 10);
  EXPECT_GE(maxInFlight, 2);
  EXPECT_EQ(wrongInstall(remote), std::set<std::string>());
  const size_t firstInstall = requests.size();
  ASSERT_EQ(run(R"([{"wait_page": "PageReady"}, {"wait_page": "PageStrength"},
                    {"expect_pages": ["PageReady", "PageTop", "PageStrength"]}, {"quit": 0}])"),
            0)
      << log;
  EXPECT_EQ(log.find("需要下载"), std::string::npos) << log;
  EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(firstInstall), requests.end()),
            (std::vector<std::string>{"version.txt", "UpdateData.json"}));

  // Each boot is killed once the server has been asked for a chosen number of files of the install (version,
  // catalogue, packs and manifests): anywhere from before the first pack to past the last one, whatever the
  // machine's speed. A boot that finishes before its moment simply ends.
  const int rounds = env("INKWAY_KILL_ROUNDS").empty() ? 5 : std::stoi(env("INKWAY_KILL_ROUNDS"));
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<size_t> asked(1, firstInstall + 2);
  auto requestCount = [this] {
    std::lock_guard lock(mutex);
    return requests.size();
  };
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    for (int kill = 0; kill < 2; ++kill) {  // killed, then killed again on the way back
      std::vector<std::string> argv = args(kAcceptScript);
      argv.insert(argv.begin(), env("INKWAY_RUNTIME_DIR") + "/inkway");
      const size_t killAt = requestCount() + asked(random);
      inkway_test::BackgroundProgram game(argv);
      // A boot that finds the install complete asks nothing and shows no prompt (its script would wait for one until
      // its bound): once the install on disk is whole there is nothing left to interrupt.
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);  // only a hung boot
      for (int polls = 0; requestCount() < killAt && !game.exited() && std::chrono::steady_clock::now() < bound;
           ++polls) {
        if (polls % 50 == 49 && wrongInstall(remote).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      game.stop(SIGKILL);
    }
    // The next boot, its prompt (if the install is not complete yet) accepted.
    std::ofstream(dir / "level.json") << R"([{"wait_level": 1}, {"quit": 0}])";
    ASSERT_EQ(inkway_test::runInkway({"--headless", "--cdn", server.url("/"), "--data-dir", (dir / "data").string(),
                                      "--level", "1", "--script", (dir / "level.json").string()},
                                     dir / "log.txt", log),
              0)
        << "round " << round << "\n"
        << log;
    ASSERT_EQ(wrongInstall(remote), std::set<std::string>()) << "round " << round;
  }
}

}  // namespace
