// End to end: the inkway executable boots against the object-storage tree the pack builder wrote, served over real
// HTTP on 127.0.0.1. The first request for the constants table fails with status 500: the message box asks, a
// scripted OK retries, the table loads, the new player's save is written and the menu scene opens. Pressing Cancel
// instead quits the game with exit status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/inkway_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/built_packs.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::env;
using inkway_test::readAll;

const std::string kTablePath = "/gmvrt_kiln/inkwayg_android_1.0.1/constant.json";

class FlowBoot : public ::testing::Test {
 protected:
  FlowBoot() {
    dir = fs::temp_directory_path() / ("inkway-e2e-boot-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The content packs are on the device as a finished hot update leaves them.
    const fs::path cdn = fs::path(env("INKWAY_RUNTIME_DIR")) / "cdn";
    inkway_test::installPacks(cdn, dir / "data");

    // The object storage: the built tree, except that the first request for the constants table fails.
    server.server.set_mount_point("/", cdn.string());
    server.server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.path != kTablePath) return httplib::Server::HandlerResponse::Unhandled;
      if (tableRequests++ == 0) {
        res.status = 500;
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.start();
  }
  ~FlowBoot() override {
    server.stop();  // first: its handlers use members that are destroyed before it
    fs::remove_all(dir);
  }

  // Runs a headless inkway with `script`; answers the exit code and leaves the log in `log`.
  int run(const std::string& script) {
    std::ofstream(dir / "script.json") << script;
    return inkway_test::runInkway({"--headless", "--cdn", server.url("/"), "--script", (dir / "script.json").string(),
                                   "--data-dir", (dir / "data").string(), "--frames", "400000"},
                                  dir / "log.txt", log);
  }

  fs::path dir;
  inkway_test::LocalHttpServer server{4};
  std::atomic<int> tableRequests{0};
  std::string log;
};

// Waits span real downloads while headless frames run as fast as they can, hence the long frame timeouts.
const char* kRetryScript = R"([
  {"wait_page": "PageWanted"},
  {"expect_text": {"node": "PageWanted/m_title", "equals": "提示"}},
  {"expect_text": {"node": "PageWanted/m_tips", "equals": "网络问题,请检查网络!"}},
  {"click": "PageWanted/m_ok"},
  {"wait_scene": "GameScene"},
  {"quit": 0}
])";

TEST_F(FlowBoot, FailedTableDownloadAsksOkRetriesAndTheBootReachesTheMenu) {
  ASSERT_EQ(run(kRetryScript), 0) << log;
  EXPECT_NE(log.find("网络请求失败:HTTP status 500/url:" + server.url(kTablePath)), std::string::npos) << log;
  EXPECT_EQ(tableRequests, 2);
  EXPECT_NE(log.find("进入菜单场景:GameScene"), std::string::npos) << log;

  // A first boot: the new player's record, exactly as a new player's file reads, and the message saying so.
  EXPECT_NE(log.find("新玩家!"), std::string::npos);
  EXPECT_EQ(readAll(dir / "data" / "playerData.json"),
            R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":1,"allLevel":1,"gold":0,"power":-1,)"
            R"("musicMute":false,"soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":-1,"lastrecovetime":0,)"
            R"("infinitestrengthstarttime":0,"infinitevideotime":0},"levelStars":[]})");
}

// The examples of docs/script.md, as written there. In the boot's retry script the click comes right after
// wait_page: it reaches the box (the step leaves the page ready for input), so OK retries and the boot goes on.
TEST_F(FlowBoot, TheDocumentedRetryScriptsWorkAsWritten) {
  const std::string doc = readAll(fs::path(env("INKWAY_SOURCE_DIR")) / "docs" / "script.md");
  for (const std::string intro : {"Example, the message box of a failed download, answered with OK:\n\n```json\n",
                                  "retried with OK (`tests/e2e/flow_boot_test.cpp`):\n\n```json\n"}) {
    SCOPED_TRACE(intro);
    const size_t at = doc.find(intro);
    ASSERT_NE(at, std::string::npos) << "the example moved in docs/script.md";
    const size_t from = at + intro.size();
    const std::string example = doc.substr(from, doc.find("```", from) - from);
    tableRequests = 0;
    fs::remove(dir / "data" / "playerData.json");
    ASSERT_EQ(run(example), 0) << example << log;
    EXPECT_EQ(tableRequests, 2);
  }
}

// A damaged menu-scene pack: instead of a blank screen the message box says the content did not load and offers a
// retry or quitting; quitting there exits 1, and so does a run that ends while the box is still up. A missing or
// damaged pack catalogue (the manifest pack) is no longer claimed by the local catalogue: the hot update fetches it
// again (a damaged one after its check failed and the player retried) and the boot reaches the menu.
TEST_F(FlowBoot, ABadMenuOrManifestPackShowsTheMessageBoxAndTheRunFails) {
  const fs::path packs = dir / "data" / "Fire" / "Android" / "1.0.1";
  const std::string manifest = readAll(packs / "1.0.1");
  const std::string fetch = R"(
      {"wait_page": "PageWanted"},
      {"wait_text": {"node": "PageWanted/m_tips", "contains": "热更文件"}},
      {"click": "PageWanted/m_ok"},
      {"wait_scene": "GameScene"},
      {"quit": 0}
    ])";
  fs::remove(packs / "1.0.1");
  tableRequests = 1;  // the table answers at once
  EXPECT_EQ(run("[" + fetch), 0) << log;
  EXPECT_TRUE(readAll(packs / "1.0.1") == manifest) << "the manifest pack is not back";
  std::ofstream(packs / "1.0.1", std::ios::binary | std::ios::trunc) << "INKP damaged";
  tableRequests = 1;
  EXPECT_EQ(run(R"([
      {"wait_page": "PageWanted"},
      {"wait_text": {"node": "PageWanted/m_tips", "equals": "热更列表获取失败!,是否重试!"}},
      {"click": "PageWanted/m_ok"},)" + fetch),
            0)
      << log;
  EXPECT_TRUE(readAll(packs / "1.0.1") == manifest) << "the manifest pack is not back";

  const fs::path menu = packs / "scenes" / "gamescene.ab";
  ASSERT_TRUE(fs::exists(menu));
  std::ofstream(menu, std::ios::binary | std::ios::trunc) << "INKP damaged";
  tableRequests = 1;
  EXPECT_EQ(run(R"([
    {"wait_page": "PageWanted"},
    {"expect_text": {"node": "PageWanted/m_tips", "equals": "游戏内容加载失败,请重试!"}},
    {"click": "PageWanted/m_cancel"},
    {"frames": 600}
  ])"),
            1)
      << log;
  EXPECT_EQ(log.find("the boot stuck"), std::string::npos) << "the box's cancel quits, not the stuck boot: " << log;
  EXPECT_NE(log.find("菜单场景加载失败:GameScene"), std::string::npos) << log;
  EXPECT_EQ(log.find("进入菜单场景"), std::string::npos) << log;
  EXPECT_EQ(run(R"([{"wait_page": "PageWanted"}, {"frames": 60}, {"quit": 0}])"), 1) << log;
  EXPECT_NE(log.find("the boot stuck"), std::string::npos) << log;
}

TEST_F(FlowBoot, CancelOnTheFailedTableQuitsWithStatusZero) {
  // If Cancel did not quit, the last step would fail the run with status 1.
  const char* script = R"([
    {"wait_page": "PageWanted"},
    {"click": "PageWanted/m_cancel"},
    {"wait_page": "PageSetting", "timeout": 600}
  ])";
  EXPECT_EQ(run(script), 0) << log;
  EXPECT_EQ(tableRequests, 1);
  EXPECT_EQ(log.find("进入菜单场景"), std::string::npos) << log;
  EXPECT_EQ(log.find("新玩家!"), std::string::npos) << log;  // the save is read only after the tables
}

}  // namespace
