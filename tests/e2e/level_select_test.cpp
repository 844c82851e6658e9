// End to end: level selection in the inkway executable, headless. The content is the game's own plus levels 6 to 20
// (each a copy of level 1), built by the real pack builder; the object storage on 127.0.0.1 serves that tree with a
// constants table saying MaxLeave 20, and the save on the device stands at level 9 with full stamina.
//
// The script (level_select/from_home.json) plays as a player does: from the home page's level-selection button it
// checks the second page is there at once (9 highlighted, 10 with the video button, 11 to 16 locked, the middle dot
// lit); drags left to 17-20; taps the next arrow on the last page (it stays); closes and reopens (the second page
// again); taps level 3, which starts level 3 with the stamina untouched, and goes home through the pause page; plays
// level 9 from the selection and wins it with its guide path, home through the result page; the next opening shows
// 10 as the level reached, and the video button of 11 starts 11, free as well.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/inkway_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/built_packs.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::env;
using inkway_test::readAll;

const std::string kTablePath = "/gmvrt_kiln/inkwayg_android_1.0.1/constant.json";

class LevelSelectRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Twenty levels: the game's own, and copies of level 1 for any it lacks, added to its content under Levels/.
    const fs::path levels = fs::path(env("INKWAY_SOURCE_DIR")) / "content/Levels";
    const std::string level1 = readAll(levels / "Level1.template.json");
    const std::string named = "\"name\": \"Level1\"";
    ASSERT_NE(level1.find(named), std::string::npos);
    std::vector<std::string> args{env("INKWAY_SOURCE_DIR") + "/content", s_content->path() + "/out", "--add",
                                  env("INKWAY_RUNTIME_DIR") + "/sound=Sound", "--quiet"};
    bool copied = false;
    for (int lv = 1; lv <= 20; ++lv) {
      if (fs::exists(levels / ("Level" + std::to_string(lv) + ".template.json"))) continue;
      std::string copy = level1;
      copy.replace(copy.find(named), named.size(), "\"name\": \"Level" + std::to_string(lv) + "\"");
      inkway_test::writeText(s_content->path() + "/levels/Level" + std::to_string(lv) + ".template.json", copy);
      copied = true;
    }
    if (copied) args.insert(args.end(), {"--add", s_content->path() + "/levels=Levels"});
    std::string output;
    ASSERT_EQ(inkway_test::runPackBuilder(args, &output), 0) << output;
  }

  LevelSelectRun() {
    dir = fs::temp_directory_path() / ("inkway-e2e-select-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path cdn = fs::path(s_content->path()) / "out" / "cdn";
    // The packs are on the device as a finished hot update leaves them.
    inkway_test::installPacks(cdn, dir / "data");
    // A player at level 9 with full stamina, in a save written before stars (no "levelStars").
    std::ofstream(dir / "data" / "playerData.json")
        << R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":9,"allLevel":9,"gold":0,"power":-1,)"
           R"("musicMute":false,"soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":5,"lastrecovetime":0,)"
           R"("infinitestrengthstarttime":0,"infinitevideotime":0}})";

    server.server.set_mount_point("/", cdn.string());
    // The built constants table with MaxLeave 20 whatever the build's says (ahead of the mount, which would serve the
    // file as it is).
    server.server.set_pre_routing_handler([this, cdn](const httplib::Request& req, httplib::Response& res) {
      if (req.path != kTablePath) return httplib::Server::HandlerResponse::Unhandled;
      std::string table = readAll(cdn / kTablePath.substr(1));
      const std::string from = R"({"Id": "MaxLeave", "value": ")";
      const size_t at = table.find(from);
      const size_t end = at == std::string::npos ? at : table.find('"', at + from.size());
      if (end != std::string::npos)
        table.replace(at + from.size(), end - at - from.size(), maxLeave);
      else
        res.status = 500;  // the built table changed its form: the run fails on the missing second page
      res.set_content(table, "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    server.start();
  }
  ~LevelSelectRun() override { fs::remove_all(dir); }

  int run(const fs::path& script) {
    return inkway_test::runInkway({"--headless", "--screen", "750x1334", "--cdn", server.url("/"), "--script",
                                   script.string(), "--data-dir", (dir / "data").string(), "--frames", "400000"},
                                  dir / "log.txt", log);
  }

  // The levels the built packs hold: levels/level1.ab, levels/level2.ab ... up to the first one missing.
  static int levelsInPacks() {
    const fs::path packs = inkway_test::storagePacks(fs::path(s_content->path()) / "out" / "cdn");
    int n = 0;
    while (fs::exists(packs / "levels" / ("level" + std::to_string(n + 1) + ".ab"))) ++n;
    return n;
  }
  void saveAt(int level) {
    std::ofstream(dir / "data" / "playerData.json")
        << R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":)" << level << R"(,"allLevel":)" << level
        << R"(,"gold":0,"power":-1,"musicMute":false,"soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":5,)"
           R"("lastrecovetime":0,"infinitestrengthstarttime":0,"infinitevideotime":0}})";
  }

  static inline std::unique_ptr<inkway_test::TempDir> s_content = std::make_unique<inkway_test::TempDir>();
  // The constants table's MaxLeave as the object storage serves it (read by the server's thread while a run goes).
  std::string maxLeave = "20";
  fs::path dir;
  inkway_test::LocalHttpServer server{4};
  std::string log;
};

TEST_F(LevelSelectRun, FromTheHomePageAndBackThroughThePauseAndResultPages) {
  ASSERT_EQ(run(fs::path(env("INKWAY_SOURCE_DIR")) / "tests/e2e/level_select/from_home.json"), 0) << log;
  // The result page's home button saved the level reached, and no stamina was spent on the way.
  const std::string save = readAll(dir / "data" / "playerData.json");
  EXPECT_NE(save.find(R"("allLevel":10)"), std::string::npos) << save;
  EXPECT_NE(save.find(R"("nowstrength":5)"), std::string::npos) << save;
  // The guide path's win of level 9 earned three stars, kept in the save next to the older save's members.
  EXPECT_NE(save.find(R"("levelStars":[0,0,0,0,0,0,0,0,3])"), std::string::npos) << save;
}

// The constants table says one level more than the packs hold. A player on the last level the packs hold wins it
// from the selection; the result page's next, the home page's start and the selection's cell of the missing level
// each say so in the message box ("第N关暂未开放,敬请期待!"), whose OK leaves the player on the page he was on, and
// no stamina point is spent.
TEST_F(LevelSelectRun, ALevelThePacksDoNotHoldSaysSoAndCostsNothingWhereverAPlayStarts) {
  const int held = levelsInPacks();
  ASSERT_GE(held, 1);
  const std::string missing = std::to_string(held + 1);
  maxLeave = missing;
  saveAt(held);
  const std::string cell = "PageSelectLevel/m_win/m_scroll/Content/" + std::to_string(held / 8) + "/Level" + missing;
  const std::string heldCell =
      "PageSelectLevel/m_win/m_scroll/Content/" + std::to_string((held - 1) / 8) + "/Level" + std::to_string(held);
  const std::string box = R"({"wait_page": "PageWanted"},
    {"expect_text": {"node": "PageWanted/m_tips", "equals": "第)" + missing + R"(关暂未开放,敬请期待!"}},
    {"click": "PageWanted/m_ok"},
    {"wait_page": "PageWanted", "open": false},)";
  // The stamina page the top bar offers each time the home page comes up, or is on top again, is closed.
  const std::string offer = R"({"wait_page": "PageStrength"}, {"click": "PageStrength/m_close"},
    {"wait_page": "PageStrength", "open": false},)";
  const std::string script = R"([
    {"wait_page": "PageReady"},
    )" + offer + R"(
    {"click": "PageReady/m_btnselect"},
    {"wait_page": "PageSelectLevel"},
    {"click": ")" + heldCell + R"("},
    {"wait_level": )" + std::to_string(held) + R"(},
    {"draw_guide": true},
    {"wait_page": "PageGameOver"},
    {"click": "PageGameOver/m_next"},
    )" + box + R"(
    {"wait_page": "PageGameOver"},
    {"click": "PageGameOver/m_back_home"},
    {"wait_page": "PageReady"},
    )" + offer + R"(
    {"click": "PageReady/m_start"},
    )" + box + R"(
    {"wait_page": "PageReady"},
    )" + offer + R"(
    {"click": "PageReady/m_btnselect"},
    {"wait_page": "PageSelectLevel"},
    {"click": ")" + cell + R"("},
    )" + box + R"(
    {"wait_page": "PageSelectLevel"},
    {"quit": 0}
  ])";
  const fs::path file = dir / "missing_level.json";
  std::ofstream(file) << script;
  ASSERT_EQ(run(file), 0) << script << log;
  const std::string save = readAll(dir / "data" / "playerData.json");
  EXPECT_NE(save.find(R"("allLevel":)" + missing), std::string::npos) << save;
  EXPECT_NE(save.find(R"("nowstrength":5)"), std::string::npos) << save;
  size_t refusals = 0;
  for (size_t at = 0; (at = log.find("level " + missing + " cannot start", at)) != std::string::npos; ++at) ++refusals;
  EXPECT_EQ(refusals, 3u) << log;
}

}  // namespace
