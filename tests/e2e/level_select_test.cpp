// End to end: level selection in the inkway executable, headless. The content is the game's own plus levels 6 to 20
// (each a copy of level 1), built by the real pack builder; the object storage on 127.0.0.1 serves that tree with a
// constants table saying MaxLeave 20, and the save on the device stands at level 9 with full stamina.
//
// The script opens level selection, checks the second page is there at once (9 highlighted, 10 with the video
// button, 11 to 16 locked, the middle dot lit), drags left to 17-20, taps the next arrow on the last page, goes back
// and taps level 3, which starts level 3 with the stamina untouched; then plays level 9 from the selection, wins it
// with its guide path, and the next opening shows 10 as the level reached; the video button of 11 starts 11.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/inkway_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pack_fixture.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::env;
using inkway_test::readAll;

const std::string kTablePath = "/gmvrt_kiln/inkwayg_android_1.0.1/constant.json";
const std::string kPackPath = "gmvrt_kiln/inkwayg/Fire/Android/1.0.1";

// Where the selection's pages and their level items sit under the page manager.
std::string onPage(int page, const std::string& rest) {
  return "PageSelectLevel/m_win/m_scroll/Content/" + std::to_string(page) + "/" + rest;
}
std::string dot(int i) { return "PageSelectLevel/m_win/m_page_point/" + std::to_string(i) + "/on"; }
std::string active(const std::string& node, bool on) {
  return R"({"expect_active": {"node": ")" + node + R"(", "active": )" + (on ? "true" : "false") + "}},\n";
}
std::string text(const std::string& node, const std::string& equals) {
  return R"({"expect_text": {"node": ")" + node + R"(", "equals": ")" + equals + R"("}},)" + "\n";
}
// The lit dot is `lit` of three.
std::string dots(int lit) {
  std::string out;
  for (int i = 0; i < 3; ++i) out += active(dot(i), i == lit);
  return out;
}

class LevelSelectRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Levels 6 to 20 as copies of level 1, added to the game's content under Levels/.
    const std::string level1 = readAll(fs::path(env("INKWAY_SOURCE_DIR")) / "content/Levels/Level1.template.json");
    const std::string named = "\"name\": \"Level1\"";
    ASSERT_NE(level1.find(named), std::string::npos);
    for (int lv = 6; lv <= 20; ++lv) {
      std::string copy = level1;
      copy.replace(copy.find(named), named.size(), "\"name\": \"Level" + std::to_string(lv) + "\"");
      inkway_test::writeText(s_content->path() + "/levels/Level" + std::to_string(lv) + ".template.json", copy);
    }
    std::string output;
    ASSERT_EQ(inkway_test::runPackBuilder({env("INKWAY_SOURCE_DIR") + "/content", s_content->path() + "/out", "--add",
                                           s_content->path() + "/levels=Levels", "--add",
                                           env("INKWAY_RUNTIME_DIR") + "/sound=Sound", "--quiet"},
                                          &output),
              0)
        << output;
  }

  LevelSelectRun() {
    dir = fs::temp_directory_path() / ("inkway-e2e-select-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path cdn = fs::path(s_content->path()) / "out" / "cdn";
    // The packs are on the device as a finished hot update leaves them.
    fs::create_directories(dir / "data" / "Fire" / "Android");
    fs::copy(cdn / kPackPath, dir / "data" / "Fire" / "Android" / "1.0.1", fs::copy_options::recursive);
    // A player at level 9 with full stamina.
    std::ofstream(dir / "data" / "playerData.json")
        << R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":9,"allLevel":9,"gold":0,"power":-1,)"
           R"("musicMute":false,"soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":5,"lastrecovetime":0,)"
           R"("infinitestrengthstarttime":0,"infinitevideotime":0}})";

    server.server.set_mount_point("/", cdn.string());
    // The built constants table with MaxLeave 20 (ahead of the mount, which would serve the file as it is).
    server.server.set_pre_routing_handler([cdn](const httplib::Request& req, httplib::Response& res) {
      if (req.path != kTablePath) return httplib::Server::HandlerResponse::Unhandled;
      std::string table = readAll(cdn / kTablePath.substr(1));
      const std::string from = R"({"Id": "MaxLeave", "value": "5"})";
      if (const size_t at = table.find(from); at != std::string::npos)
        table.replace(at, from.size(), R"({"Id": "MaxLeave", "value": "20"})");
      else
        res.status = 500;  // the built table changed its form: the run fails on the missing second page
      res.set_content(table, "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    server.start();
  }
  ~LevelSelectRun() override { fs::remove_all(dir); }

  int run(const std::string& script) {
    std::ofstream(dir / "script.json") << script;
    return inkway_test::runInkway(
        {"--headless", "--screen", "750x1334", "--cdn", server.url("/"), "--script", (dir / "script.json").string(),
         "--data-dir", (dir / "data").string(), "--frames", "400000"},
        dir / "log.txt", log);
  }

  static inline std::unique_ptr<inkway_test::TempDir> s_content = std::make_unique<inkway_test::TempDir>();
  fs::path dir;
  inkway_test::LocalHttpServer server{4};
  std::string log;
};

// Opens level selection as the player does, and lets its window pop in.
const std::string kOpenSelection = R"({"open_page": "PageSelectLevel"},
  {"wait_page": "PageSelectLevel"},
  {"frames": 40},
)";

TEST_F(LevelSelectRun, SecondPageAtOnceDragArrowsAFreeLevelAndAWinOpensTheNext) {
  std::string script = R"([
  {"wait_scene": "GameScene", "timeout": 100000},
)" + kOpenSelection;
  // The current level's page, level by level, and its dot.
  script += active(onPage(1, "Level9/m_cur_bg"), true) + active(onPage(1, "Level9/m_lock_bg"), false) +
            active(onPage(1, "Level10/m_video"), true) + active(onPage(1, "Level10/m_lock_bg"), true);
  for (int lv = 11; lv <= 16; ++lv)
    script += active(onPage(1, "Level" + std::to_string(lv) + "/m_lock_bg"), true) +
              active(onPage(1, "Level" + std::to_string(lv) + "/m_video"), false);
  script += dots(1);
  // A drag to the left: the last page, levels 17 to 20.
  script += R"({"draw": [[600, 667], [520, 667], [440, 667], [360, 667], [280, 667], [200, 667]]},
  {"frames": 30},
)";
  for (int lv = 17; lv <= 20; ++lv)
    script += text(onPage(2, "Level" + std::to_string(lv) + "/m_lv_count"), std::to_string(lv));
  script += dots(2);
  // The next arrow on the last page keeps it.
  script += R"({"click": "PageSelectLevel/m_rightArray"},
  {"frames": 30},
)" + dots(2);
  // Closed and opened again: back on the current level's page.
  script += R"({"click": "PageSelectLevel/m_close"},
  {"wait_page": "PageSelectLevel", "open": false},
)" + kOpenSelection +
            dots(1);
  // The first page; level 3 starts at once and costs nothing.
  script += R"({"click": "PageSelectLevel/m_leftArray"},
  {"frames": 30},
)" + dots(0) +
            R"({"click": ")" + onPage(0, "Level3") + R"("},
  {"wait_scene": "GamingScene", "timeout": 100000},
  {"wait_page": "PageGame", "timeout": 100000},
  {"frames": 10},
)" + text("PageGame/m_lv_count", "3") +
            text("PageGame/m_power_count", "5/5");
  // Level 9 from the selection (which now opens on level 3's page), won with its guide path.
  script += kOpenSelection + dots(0) + R"({"click": "PageSelectLevel/m_rightArray"},
  {"frames": 30},
  {"click": ")" +
            onPage(1, "Level9") + R"("},
  {"wait_page": "PageGame", "open": false, "timeout": 100},
  {"wait_page": "PageGame", "timeout": 100000},
  {"frames": 60},
)" + text("PageGame/m_lv_count", "9") +
            text("PageGame/m_power_count", "5/5") + R"({"draw_guide": true},
  {"frames": 900},
)";
  // The next opening: 10 is the level reached, 11 has the video button.
  script += kOpenSelection + dots(1) + active(onPage(1, "Level9/m_cur_bg"), false) +
            active(onPage(1, "Level10/m_cur_bg"), true) + active(onPage(1, "Level10/m_lock_bg"), false) +
            active(onPage(1, "Level11/m_video"), true);
  // Its video button (granted at once in this build): level 11, free as well.
  script += R"({"click": ")" + onPage(1, "Level11/m_video") + R"("},
  {"wait_page": "PageGame", "open": false, "timeout": 100},
  {"wait_page": "PageGame", "timeout": 100000},
  {"frames": 60},
)" + text("PageGame/m_lv_count", "11") +
            text("PageGame/m_power_count", "5/5") + R"({"quit": 0}
])";
  ASSERT_EQ(run(script), 0) << log;
  EXPECT_NE(log.find("赢了！"), std::string::npos) << log;
}

}  // namespace
