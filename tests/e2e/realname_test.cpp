// End to end: a boot whose constants table switches real-name verification on, against a loopback object storage
// (the built tree, its table with realName 1) and inkway-docs serving the legal documents, both on 127.0.0.1. The
// script opens the privacy policy, closes it, agrees, types a name and identity number and commits; the menu scene
// and the home page follow. A second boot passes the page without input. In a window (under a virtual X server) the
// real web view, inkway-webview, shows the policy over the game, and a snapshot of the display shows it inside the
// margins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "host/render/png_io.h"
#include "tests/support/inkway_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/process.h"
#include "tests/support/built_packs.h"

namespace fs = std::filesystem;
using inkway_test::count;
using inkway_test::env;
using inkway_test::readAll;
using Json = nlohmann::json;

namespace {

const std::string kTablePath = "/gmvrt_kiln/inkwayg_android_1.0.1/constant.json";
const char* kNumber = "11010519491231002X";

// The 18-character number whose first 17 are `first17`, with its check character.
std::string withCheck(const std::string& first17) {
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (size_t i = 0; i < 17; ++i) sum += (first17[i] - '0') * weights[i];
  return first17 + "10X98765432"[sum % 11];
}

int yearNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Decodes "%XX" groups; nothing unless the whole text is such groups (two upper-case hex digits each).
std::optional<std::string> decodeStrict(const std::string& value) {
  if (!std::regex_match(value, std::regex("(%[0-9A-F]{2})+"))) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < value.size(); i += 3) out.push_back(char(std::stoi(value.substr(i + 1, 2), nullptr, 16)));
  return out;
}

class RealName : public ::testing::Test {
 protected:
  RealName() {
    dir = fs::temp_directory_path() / ("inkway-e2e-realname-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The content packs are on the device as a finished hot update leaves them.
    const fs::path cdn = fs::path(env("INKWAY_RUNTIME_DIR")) / "cdn";
    inkway_test::installPacks(cdn, dir / "data");
    // The object storage: the built tree, with the real-name switch on in its constants table.
    Json table = Json::parse(readAll(cdn / "gmvrt_kiln" / "inkwayg_android_1.0.1" / "constant.json"));
    for (Json& row : table)
      if (row["Id"] == "realName") row["value"] = "1";
    storage.server.set_mount_point("/", cdn.string());
    storage.server.set_pre_routing_handler([text = table.dump()](const httplib::Request& req, httplib::Response& res) {
      if (req.path != kTablePath) return httplib::Server::HandlerResponse::Unhandled;
      res.set_content(text, "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    storage.start();
  }
  ~RealName() override {
    docs.reset();
    fs::remove_all(dir);
  }

  bool startDocs() {
    docs = std::make_unique<inkway_test::BackgroundProgram>(
        std::vector<std::string>{env("INKWAY_RUNTIME_DIR") + "/inkway-docs", "--port", "0", "--port-file",
                                 (dir / "docs-port").string(), "--record", (dir / "documents.jsonl").string()},
        inkway_test::ProgramOutput{(dir / "docs.txt").string(), "", true});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "docs-port") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(dir / "docs-port")) return false;
    docsPort = std::stoi(readAll(dir / "docs-port"));
    return true;
  }

  int run(const std::string& script, std::vector<std::string> extra = {"--headless"}) {
    std::ofstream(dir / "script.json", std::ios::trunc) << script;
    std::vector<std::string> args{"--cdn",      storage.url("/"),        "--script", (dir / "script.json").string(),
                                  "--data-dir", (dir / "data").string(), "--frames", "400000"};
    if (docsPort) args.insert(args.end(), {"--legal-host", "http://127.0.0.1:" + std::to_string(docsPort)});
    args.insert(args.end(), extra.begin(), extra.end());
    return inkway_test::runInkway(args, dir / "log.txt", log);
  }

  std::vector<Json> documents() {
    std::vector<Json> out;
    std::istringstream in(readAll(dir / "documents.jsonl"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(Json::parse(line));
    return out;
  }

  fs::path dir;
  inkway_test::LocalHttpServer storage{4};
  std::unique_ptr<inkway_test::BackgroundProgram> docs;
  int docsPort = 0;
  std::string log;
};

const std::string kVerifyScript = std::string(R"([
  {"wait_page": "PageRealnameios"},
  {"click": "PageRealnameios/m_privacy"},
  {"wait_page": "PageWebView"},
  {"expect_web_view": {"open": true, "margins": [143, 172, 71, 71]}},
  {"wait_web_view": "loaded"},
  {"click": "PageWebView/m_close"},
  {"wait_page": "PageWebView", "open": false},
  {"expect_web_view": {"open": false}},
  {"click": "PageRealnameios/m_agree"},
  {"click": "PageRealnameios/editName"},
  {"text": "张三"},
  {"click": "PageRealnameios/editCode"},
  {"text": ")") + kNumber + R"("},
  {"click": "PageRealnameios/m_commit"},
  {"wait_page": "PageRealnameios", "open": false},
  {"wait_scene": "GameScene"},
  {"wait_page": "PageReady"},
  {"quit": 0}
])";

TEST_F(RealName, TheBootAsksConsentAndVerificationOnceAndRemembersOnlyTheOutcome) {
  ASSERT_TRUE(startDocs()) << readAll(dir / "docs.txt");
  // 1080 × 1920: the canvas keeps the reference height, 1334 units, so it is 751.5 units wide, and the web area's
  // standard margins become 143, 172, 71 and 71 pixels.
  ASSERT_EQ(run(kVerifyScript, {"--headless", "--screen", "1080x1920"}), 0) << log;

  // The document server saw the privacy policy once, both names encoded alike and decoding to the company.
  const std::vector<Json> seen = documents();
  ASSERT_EQ(seen.size(), 1u) << readAll(dir / "documents.jsonl");
  EXPECT_EQ(seen[0]["path"], "/kxAppCommon/privacy.html");
  std::smatch m;
  const std::string query = seen[0]["query"];
  ASSERT_TRUE(std::regex_match(query, m, std::regex("company=([^&]*)&app_name=([^&]*)"))) << query;
  EXPECT_EQ(m[1].str(), m[2].str());
  const Json settings = Json::parse(readAll(env("INKWAY_SOURCE_DIR") + "/content/build/PlatHelper.json"));
  EXPECT_EQ(decodeStrict(m[1].str()), settings["companynamefull"].get<std::string>()) << query;

  const Json prefs = Json::parse(readAll(dir / "data" / "prefs.json"));
  EXPECT_EQ(prefs["yinsi"], 1) << prefs.dump();
  EXPECT_EQ(prefs["real-name-code"], "true") << prefs.dump();
  EXPECT_EQ(prefs.dump().find(kNumber), std::string::npos);
  EXPECT_EQ(log.find(kNumber), std::string::npos) << log;
  EXPECT_EQ(log.find("张三"), std::string::npos) << log;
  EXPECT_NE(log.find("进入菜单场景:GameScene"), std::string::npos) << log;

  // The second boot: the page opens, closes itself, and the menu follows without a single input.
  ASSERT_EQ(run(R"([{"wait_page": "PageReady"}, {"quit": 0}])"), 0) << log;
  EXPECT_NE(log.find("isyinsi:1"), std::string::npos) << log;
  EXPECT_NE(log.find("是否实名true"), std::string::npos) << log;
  EXPECT_EQ(documents().size(), 1u);
}

TEST_F(RealName, ARefusedNumberKeepsThePageOpenAndTheExitButtonQuits) {
  const char* script = R"([
    {"wait_page": "PageRealnameios"},
    {"click": "PageRealnameios/m_agree"},
    {"click": "PageRealnameios/editName"},
    {"text": "张三"},
    {"click": "PageRealnameios/editCode"},
    {"text": "110105194912310021"},
    {"click": "PageRealnameios/m_commit"},
    {"expect_text": {"node": "PageRealnameios/tiptext", "equals": "实名认证失败，请检查你的输入"}},
    {"click": "PageRealnameios/m_quit"},
    {"wait_page": "PageSetting", "timeout": 600}
  ])";
  // If the exit button did not quit, the last step would fail the run with status 1.
  ASSERT_EQ(run(script), 0) << log;
  EXPECT_NE(log.find("校验码不对"), std::string::npos) << log;
  EXPECT_EQ(log.find("110105194912310021"), std::string::npos) << log;
  EXPECT_EQ(log.find("进入菜单场景"), std::string::npos) << log;
  const Json prefs = Json::parse(readAll(dir / "data" / "prefs.json"));
  EXPECT_EQ(prefs["yinsi"], 1);
  EXPECT_FALSE(prefs.contains("real-name-code"));
}

// The real web view: inkway-webview lays the policy, served by inkway-docs on loopback, over the game window.
TEST_F(RealName, InAWindowTheWebViewShowsTheDocumentInsideTheMargins) {
  if (env("DISPLAY").empty()) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
  ASSERT_TRUE(startDocs()) << readAll(dir / "docs.txt");
  const std::string shots = env("INKWAY_SCREENSHOTS");  // a folder to keep the pictures in, when set
  const fs::path out = shots.empty() ? dir : fs::path(shots);
  const std::string script = R"([
    {"wait_page": "PageRealnameios"},
    {"screenshot": ")" + (out / "realname-consent.png").string() +
                             R"("},
    {"click": "PageRealnameios/m_privacy"},
    {"wait_page": "PageWebView"},
    {"wait_web_view": "loaded"},
    {"web_view_snapshot": ")" +
                             (out / "webview-privacy.png").string() + R"("},
    {"click": "PageWebView/m_close"},
    {"wait_web_view": "closed"},
    {"click": "PageRealnameios/m_agree"},
    {"click": "PageRealnameios/editName"},
    {"text": "张三"},
    {"click": "PageRealnameios/editCode"},
    {"text": ")" + withCheck("110105" + std::to_string(yearNow() - 3) + "0315001") +
                             R"("},
    {"click": "PageRealnameios/m_commit"},
    {"expect_text": {"node": "PageRealnameios/tiptext", "equals": "您未满4岁标准，请核实身份信息"}},
    {"screenshot": ")" + (out / "realname-refused.png").string() +
                             R"("},
    {"open_page": "PageAge"},
    {"wait_page": "PageAge"},
    {"screenshot": ")" + (out / "age-notice.png").string() +
                             R"("},
    {"click": "PageAge/m_close"},
    {"wait_page": "PageAge", "open": false},
    {"quit": 0}
  ])";
  ASSERT_EQ(run(script, {"--screen", "540x960", "--web-view", "window"}), 0) << log;
  EXPECT_NE(log.find("web view: loaded http://127.0.0.1:" + std::to_string(docsPort) + "/kxAppCommon/privacy.html"),
            std::string::npos)
      << log;
  // The view itself asked the server for the page (and what the page needs, its style and script).
  ASSERT_FALSE(documents().empty());
  EXPECT_EQ(documents()[0]["path"], "/kxAppCommon/privacy.html");
  EXPECT_NE(log.find("web view: closed"), std::string::npos) << log;

  const auto shot = host::render::readPng((out / "webview-privacy.png").string());
  ASSERT_TRUE(shot);
  // Where the game window is: the one 540 × 960 window on the virtual display is placed at the log's position.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(web view: placed at (\d+), (\d+), (\d+) × (\d+))"))) << log;
  const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
  std::smatch g;
  ASSERT_TRUE(std::regex_search(
      log, g, std::regex(R"(web view: open at top (\d+), bottom (\d+), left (\d+), right (\d+) \(window\))")))
      << log;
  const int top = std::stoi(g[1]), bottom = std::stoi(g[2]), left = std::stoi(g[3]), right = std::stoi(g[4]);
  // The standard margins scaled to the 540 × 960 window (about 0.72 pixels a UI unit).
  EXPECT_NEAR(top, 72, 1);
  EXPECT_NEAR(left, 36, 1);
  EXPECT_EQ(w, 540 - left - right);
  EXPECT_EQ(h, 960 - top - bottom);
  // Inside: the document's orange header; just above the area: the game's own page, not the document.
  const host::Color header = shot->pixel(x + w / 2, y + 8);
  EXPECT_NEAR(header.r, 0xF2 / 255.0, 0.04);
  EXPECT_NEAR(header.g, 0x9B / 255.0, 0.04);
  EXPECT_NEAR(header.b, 0x38 / 255.0, 0.04);
  const host::Color above = shot->pixel(x + w / 2, y - 20);
  EXPECT_GT(std::abs(above.r - header.r) + std::abs(above.g - header.g) + std::abs(above.b - header.b), 0.2);
  // The document's body below the header is its cream page.
  const host::Color body = shot->pixel(x + 12, y + h - 12);
  EXPECT_GT(body.r, 0.95);
}

}  // namespace
