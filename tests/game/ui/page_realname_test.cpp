// The compliance pages as the build carries them (the page manager's node from the built-in resources): the
// identity-number checker, the real-name page's commit rules and panels, the age notice, and the web view page with
// the host's web view recording, its address fetched from a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "game/platform/PlatHelper.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageAge.h"
#include "game/ui/PageRealnameios.h"
#include "game/ui/PageSchemas.h"
#include "game/ui/PageWebView.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/io/data_dir.h"
#include "host/io/prefs.h"
#include "host/platform/web_view.h"
#include "host/tween/tween.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/schemas.h"
#include "host/ui/text.h"
#include "host/ui/ui_system.h"
#include "tests/support/game_services.h"
#include "tests/support/local_http_server.h"
#include "tests/support/quiet_log.h"
#include "tests/support/wait.h"

namespace fs = std::filesystem;

namespace {

// ---- the checker ----

struct IdCase {
  const char* number;
  bool accepted;
  const char* rule;  // the message logged for a refusal
};

TEST(IdCardNumber, TheCheckerFollowsEachRuleAndLogsWhichOneFailedButNeverTheNumber) {
  const IdCase cases[] = {
      {"11010519491231002X", true, ""},
      {"11010519491231002x", true, ""},  // the check character x in either case
      {"110105199001011232", true, ""},
      {"91010519900101001X", true, ""},  // province 91
      {"110105200002290021", true, ""},  // 29 February of a leap year
      {"11010519491231002", false, "长度不对"},
      {"110105194912310021X", false, "长度不对"},
      {"", false, "长度不对"},
      {"01010519491231002X", false, "数字验证不对"},  // a leading zero
      {"1101051949123100AX", false, "数字验证不对"},  // a letter among the first 17
      {"+1010519491231002X", false, "数字验证不对"},  // a sign is not a digit
      {" 1010519491231002X", false, "数字验证不对"},  // nor is a space
      {"11010519491231002Y", false, "数字验证不对"},
      {"100105199001010019", false, "省份验证不对"},  // 10, 24 and 90 are no provinces
      {"24010519900101001X", false, "省份验证不对"},
      {"900105199001010018", false, "省份验证不对"},
      {"11010519900230001X", false, "生日不对"},  // 30 February
      {"110105190002290025", false, "生日不对"},  // 1900 was no leap year
      {"110105199013010018", false, "生日不对"},  // month 13
      {"110105194912310021", false, "校验码不对"},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.number);
    inkway_test::QuietLog log;
    EXPECT_EQ(PageRealnameios::CheckChinaIDCardNumberFormat(c.number), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(log.contains(c.rule));
    }
    if (std::string(c.number).size() > 3) {
      for (const host::LogEntry& e : log.entries()) EXPECT_EQ(e.message.find(c.number), std::string::npos);
    }
  }
}

TEST(IdCardNumber, NamesNeedTwoToFiveUnitsWithAChineseCharacter) {
  const std::pair<const char*, bool> cases[] = {
      {"张", false},    {"张三", true}, {"欧阳娜娜子", true}, {"欧阳娜娜子子", false}, {"Alice", false},
      {"Zhang", false}, {"A张", true},  {"", false},          {"\xff\xfe", false},  // not UTF-8
  };
  for (const auto& [name, accepted] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PageRealnameios::NameAccepted(name), accepted);
  }
}

// ---- the pages ----

class CompliancePages : public ::testing::Test {
 protected:
  CompliancePages() {
    RegisterPageSchemas();
    dir = fs::temp_directory_path() / ("inkway-compliance-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    host::io::setDataDir(dir.string());
    ConstantDataMgr::realName = 1;
    PageRealnameios::currentYear = [] { return 2026; };
    PlatHelper::Reset();
    server.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      targets.push_back(req.target);
      res.set_content("<html><body>legal</body></html>", "text/html");
    });
    server.start();
    PlatHelper::SetHostOverride(server.url(""));
    PlatHelper::openWebPage = [](const std::string& url) { MainGuiMgr::Ins()->OpenUI(UIType::PageWebView, {}, {url}); };
    host::ui::setScreenSize({750, 1334});
    ui.setInputSource([this] { return pointer; });
    auto root = host::content::resources().findTemplate("UI/UIRoot");
    EXPECT_NE(root, nullptr) << "the pack builder's UI/UIRoot is missing from " << host::content::runtimeDir();
    if (!root) return;
    mgr = root->instantiate()->getComponent<MainGuiMgr>();
    mgr->Init();
  }
  ~CompliancePages() override {
    PlatHelper::openWebPage = nullptr;
    PlatHelper::Reset();
    PageRealnameios::currentYear = nullptr;
    ConstantDataMgr::realName = 0;
    host::io::setDataDir("");
    fs::remove_all(dir);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame();
  }
  PageRealnameios* realname() const {
    return static_cast<PageRealnameios*>(mgr->GetPageByName(UIType::PageRealnameios));
  }
  std::string tip() const { return realname()->tiptext->text(); }
  void type(const char* name, const char* number) {
    realname()->editName->setText(name);
    realname()->editCode->setText(number);
  }
  // Runs frames until the recording web view's fetch has ended.
  void waitForFetch(host::platform::WebView& view) {
    inkway_test::runUntil(
        [&] {
          engine.get<host::io::HttpClient>().waitForActivity(5);
          engine.runFrame();
        },
        [&] { return view.loaded(); });
  }
  std::vector<std::string> served() {
    std::lock_guard lock(mutex);
    return targets;
  }

  fs::path dir;
  std::mutex mutex;
  std::vector<std::string> targets;
  // After what its handler writes to, so it stops (and joins its threads) before they go.
  inkway_test::LocalHttpServer server{4};
  inkway_test::GameEngine engine;
  host::tween::Tweens& tweens = engine.add<host::tween::Tweens>();
  host::ui::UiSystem& ui = engine.add<host::ui::UiSystem>();
  host::platform::WebView& view = engine.add<host::platform::WebView>(host::platform::WebViewOptions{});
  host::ui::PointerInput pointer;
  MainGuiMgr* mgr = nullptr;
};

struct CommitCase {
  const char* name;
  const char* number;
  const char* tip;
  bool passes;
};

TEST_F(CompliancePages, CommitRefusesWhatDoesNotPassAndAcceptsTheRestOnce) {
  ASSERT_NE(mgr, nullptr);
  const CommitCase cases[] = {
      {"张", "11010519491231002X", "请输入正确的姓名", false},
      {"欧阳娜娜子子", "11010519491231002X", "请输入正确的姓名", false},
      {"Alice", "11010519491231002X", "请输入正确的姓名", false},
      {"张三", "11010519491231002", "请输入正确的身份证号码", false},
      {"张三", "110105194912310021X", "实名认证失败，请检查你的输入", false},
      {"张三", "110105202303150013", "您未满4岁标准，请核实身份信息", false},  // born in 2026 - 3
      {"A张", "110105202203150016", "实名认证成功", true},                     // born in 2026 - 4
  };
  int continued = 0;
  PageRealnameios::Verify([&] { ++continued; });
  frames(2);
  ASSERT_TRUE(mgr->PageIsOpen(UIType::PageRealnameios));
  EXPECT_TRUE(realname()->yinsi->activeSelf());
  EXPECT_FALSE(realname()->realname->activeSelf());
  EXPECT_EQ(realname()->companynametext->text(), PlatHelper::companyname);
  realname()->accessclick();
  EXPECT_EQ(host::io::prefs().getInt("yinsi"), 1);
  EXPECT_FALSE(realname()->yinsi->activeSelf());
  EXPECT_TRUE(realname()->realname->activeSelf());

  inkway_test::QuietLog log;
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.number);
    type(c.name, c.number);
    realname()->onBtnCommit();
    EXPECT_EQ(tip(), c.tip);
    EXPECT_EQ(mgr->PageIsOpen(UIType::PageRealnameios), !c.passes);
    EXPECT_EQ(continued, c.passes ? 1 : 0);
    EXPECT_EQ(host::io::prefs().has("real-name-code"), c.passes);
  }
  EXPECT_EQ(host::io::prefs().getString("real-name-code"), "true");
  for (const host::LogEntry& e : log.entries()) {
    EXPECT_EQ(e.message.find("202203150016"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("张"), std::string::npos) << e.message;
  }
}

TEST_F(CompliancePages, APlayerWhoPassedBeforeIsNotAskedAndTheContinuationRunsOnce) {
  ASSERT_NE(mgr, nullptr);
  host::io::prefs().setInt("yinsi", 1);
  host::io::prefs().setString("real-name-code", "true");
  int continued = 0;
  PageRealnameios::Verify([&] { ++continued; });
  frames(3);
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageRealnameios));
  EXPECT_EQ(continued, 1);

  // Accepted but not verified: straight to the real-name panel. Verified but never accepted: the privacy panel.
  host::io::prefs().deleteKey("real-name-code");
  PageRealnameios::Verify([&] { ++continued; });
  frames(2);
  EXPECT_TRUE(realname()->realname->activeSelf());
  EXPECT_FALSE(realname()->yinsi->activeSelf());
  mgr->CloseUI(UIType::PageRealnameios);
  EXPECT_EQ(continued, 2);
  host::io::prefs().setInt("yinsi", 0);
  host::io::prefs().setString("real-name-code", "true");
  PageRealnameios::Verify([&] { ++continued; });
  frames(2);
  EXPECT_TRUE(realname()->yinsi->activeSelf());
  EXPECT_FALSE(realname()->realname->activeSelf());
  realname()->accessclick();  // already verified: agreeing closes the page
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageRealnameios));
  EXPECT_EQ(continued, 3);

  // With the constants table's switch off nothing opens.
  ConstantDataMgr::realName = 0;
  host::io::prefs().deleteKey("real-name-code");
  PageRealnameios::Verify([&] { ++continued; });
  EXPECT_EQ(continued, 4);
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageRealnameios));
}

TEST_F(CompliancePages, ThePrivacyLinkShowsTheWebViewAtTheStandardMarginsAndFetchesTheAddressOnce) {
  ASSERT_NE(mgr, nullptr);
  PageRealnameios::Verify({});
  frames(2);
  realname()->onyinsiclick();
  frames(2);
  ASSERT_TRUE(mgr->PageIsOpen(UIType::PageWebView));
  EXPECT_TRUE(view.isOpen());
  EXPECT_EQ(view.url(), PlatHelper::ins()->privacyUrl);
  // 750 × 1334 screen on a 750 × 1334 canvas: the margins are the layout's UI units.
  EXPECT_EQ(view.margins(), (host::platform::WebMargins{100, 120, 50, 50}));
  waitForFetch(view);
  EXPECT_EQ(view.fetchedStatus(), 200);
  const std::string company = PlatHelper::get_uft8(*PlatHelper::companynamefull);
  EXPECT_EQ(served(),
            (std::vector<std::string>{"/kxAppCommon/privacy.html?company=" + company + "&app_name=" + company}));

  // The agreement replaces it in the same view.
  realname()->onuserclick();
  waitForFetch(view);
  EXPECT_EQ(served().back(), "/app/common/agreement.html?app_name=" + PlatHelper::get_uft8(*PlatHelper::softname));
}

// Every way the page closes takes the view with it.
TEST_F(CompliancePages, TheWebViewClosesWithItsPageHoweverThePageCloses) {
  ASSERT_NE(mgr, nullptr);
  auto page = [&] { return static_cast<PageWebView*>(mgr->GetPageByName(UIType::PageWebView)); };
  const std::vector<std::pair<const char*, std::function<void()>>> closers = {
      {"close button", [&] { page()->CloseWebView(); }},
      {"CloseUI", [&] { mgr->CloseUI(UIType::PageWebView); }},
      {"CloseAllPage", [&] { mgr->CloseAllPage({UIType::PageGame}); }},
      {"eviction", [&] { page()->PageDes(); }},
      {"destruction", [&] { page()->node()->destroy(); }},
  };
  for (const auto& [how, close] : closers) {
    SCOPED_TRACE(how);
    PlatHelper::ins()->OnUserClick();
    frames(2);
    ASSERT_TRUE(view.isOpen());
    close();
    frames(2);
    EXPECT_FALSE(view.isOpen());
    EXPECT_FALSE(mgr->PageIsOpen(UIType::PageWebView) && view.isOpen());
  }
}

TEST_F(CompliancePages, TheWebAreaMarginsScaleToThePixelsOfTheScreen) {
  // The standard margins on a 1080 × 1920 screen with a 750 × 1334 canvas.
  EXPECT_EQ(PageWebView::PixelMargins({100, 120, 50, 50}, 1080, 1920, 750, 1334),
            (host::platform::WebMargins{143, 172, 72, 72}));
  EXPECT_EQ(PageWebView::PixelMargins({100, 120, 50, 50}, 750, 1334, 750, 1334),
            (host::platform::WebMargins{100, 120, 50, 50}));
}

TEST_F(CompliancePages, TheAgeNoticePopsInAndItsButtonClosesIt) {
  ASSERT_NE(mgr, nullptr);
  mgr->OpenUI(UIType::PageAge);
  auto* age = static_cast<PageAge*>(mgr->GetPageByName(UIType::PageAge));
  ASSERT_NE(age, nullptr);
  EXPECT_LT(age->m_bg_rect->localScale().x, 0.01f);
  frames(40);  // past the 0.5 s pop-in
  EXPECT_FLOAT_EQ(age->m_bg_rect->localScale().x, 1.0f);
  age->m_close->onClick.invoke();
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageAge));
}

}  // namespace
