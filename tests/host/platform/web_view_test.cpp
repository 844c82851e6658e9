// The web view without a display: recording (the address fetched from a real server on 127.0.0.1), the addresses it
// refuses, the fall-back to the system browser when the window helper cannot start (real processes stand in for the
// helper and the browser), and where the view lands over a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/core/engine.h"
#include "host/io/http.h"
#include "host/platform/web_view.h"
#include "tests/support/local_http_server.h"
#include "tests/support/quiet_log.h"

namespace fs = std::filesystem;
using namespace host::platform;

namespace {

class WebViewTest : public ::testing::Test {
 protected:
  WebViewTest() {
    dir = fs::temp_directory_path() / ("inkway-webview-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    server.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      targets.push_back(req.target);
      res.set_content("<html>doc</html>", "text/html");
    });
    server.start();
  }
  ~WebViewTest() override {
    server.stop();  // first: its handlers use members that are destroyed before it
    fs::remove_all(dir);
  }

  WebView& add(WebViewOptions options) { return engine.add<WebView>(std::move(options)); }
  void runUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      http.waitForActivity(5);
      engine.runFrame();
    }
  }
  std::vector<std::string> served() {
    std::lock_guard lock(mutex);
    return targets;
  }
  // A "browser" that writes the address it was given into a file.
  std::vector<std::string> browserInto(const fs::path& file) {
    return {"/bin/sh", "-c", "printf '%s' \"$0\" > '" + file.string() + "'"};
  }

  fs::path dir;
  inkway_test::LocalHttpServer server{4};
  std::mutex mutex;
  std::vector<std::string> targets;
  host::Engine engine;
  host::io::HttpClient& http = engine.add<host::io::HttpClient>();
};

TEST_F(WebViewTest, HeadlessItRecordsTheViewAndFetchesTheAddressOnce) {
  WebView& view = add({});
  EXPECT_EQ(view.mode(), WebViewMode::Record);
  inkway_test::QuietLog log;
  view.Show({143, 172, 72, 72});
  view.LoadUrl(server.url("/kxAppCommon/privacy.html?company=%E5%A2%A8&app_name=%E5%A2%A8"));
  runUntil([&] { return view.loaded(); });
  EXPECT_TRUE(view.isOpen());
  EXPECT_EQ(view.margins(), (WebMargins{143, 172, 72, 72}));
  EXPECT_EQ(view.fetchedStatus(), 200);
  EXPECT_EQ(served(), std::vector<std::string>{"/kxAppCommon/privacy.html?company=%E5%A2%A8&app_name=%E5%A2%A8"});
  EXPECT_TRUE(log.contains("web view: open at top 143, bottom 172, left 72, right 72 (record)"));
  view.Close();
  EXPECT_FALSE(view.isOpen());
  EXPECT_TRUE(log.contains("web view: closed"));
  view.LoadUrl(server.url("/again"));  // closed: nothing is fetched
  for (int i = 0; i < 20; ++i) engine.runFrame();
  EXPECT_EQ(served().size(), 1u);
}

TEST_F(WebViewTest, RefusesAddressesThatAreNotWebDocumentsOrLocalFiles) {
  for (const char* url : {"javascript:alert(1)", "ftp://127.0.0.1/x", "http://127.0.0.1/a\nload file:///etc/passwd",
                          "data:text/html,hi", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(WebViewAcceptsUrl(url));
  }
  for (const char* url : {"http://127.0.0.1:8780/x", "https://docs.example/p?q=%E5", "file:///opt/inkway/legal/a.html"})
    EXPECT_TRUE(WebViewAcceptsUrl(url)) << url;
  WebView& view = add({});
  inkway_test::QuietLog log;
  view.Show({});
  view.LoadUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/a\nb");
  for (int i = 0; i < 20; ++i) engine.runFrame();
  EXPECT_TRUE(served().empty());
  EXPECT_EQ(view.url(), "");
  EXPECT_TRUE(log.contains("refused"));
}

TEST_F(WebViewTest, AWindowThatCannotStartHandsTheAddressToTheSystemBrowser) {
  struct Case {
    const char* why;
    std::string helper;
    bool window;
    const char* logged;
  };
  // A helper that dies on the first command it reads, as one that cannot take a byte would.
  const fs::path dying = dir / "dying-helper";
  std::ofstream(dying) << "#!/bin/sh\nprintf 'ready\\n'\nread line\nread line\nexit 1\n";
  fs::permissions(dying, fs::perms::owner_all);
  const Case cases[] = {
      {"no helper program", (dir / "missing-helper").string(), true, "could not be started"},
      {"the helper ends at once", "/bin/false", true, "ended before its window was ready"},
      {"the helper ends once it has the address", dying.string(), true, "dying-helper ended)"},
      {"no game window", "/bin/false", false, "there is no game window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    host::Engine e;
    const fs::path opened = dir / "browser.txt";
    fs::remove(opened);
    WebViewOptions o;
    o.mode = WebViewMode::Window;
    o.helper = c.helper;
    o.browser = browserInto(opened);
    if (c.window) o.windowPlace = [] { return WindowPlace{10, 20, 750, 1334, 750, 1334, 0x400001}; };
    WebView& view = e.add<WebView>(o);
    inkway_test::QuietLog log;
    view.Show({100, 120, 50, 50});
    view.LoadUrl("http://127.0.0.1:9/privacy.html");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(opened) && std::chrono::steady_clock::now() < until) {
      e.runFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(fs::exists(opened));
    for (int i = 0; i < 500 && fs::file_size(opened) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::ifstream in(opened);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "http://127.0.0.1:9/privacy.html");
    EXPECT_EQ(view.showingAs(), WebViewMode::Browser);
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_TRUE(log.contains("opened http://127.0.0.1:9/privacy.html in the system browser"));
  }
}

TEST_F(WebViewTest, AnAddressThatFailsIsNotLoadedEvenWhenItsErrorPageFinishes) {
  // WebKit reports "failed" and then finishes loading its own error page: the helper stand-in says both.
  const fs::path helper = dir / "failing-helper";
  {
    std::ofstream out(helper);
    out << "#!/bin/sh\nprintf 'ready\\n'\nwhile read verb rest; do\n"
           "  [ \"$verb\" = load ] && printf 'failed %s could not connect\\nloaded %s\\n' \"$rest\" \"$rest\"\n"
           "  [ \"$verb\" = close ] && exit 0\ndone\n";
  }
  fs::permissions(helper, fs::perms::owner_all);
  WebViewOptions o;
  o.mode = WebViewMode::Window;
  o.helper = helper.string();
  o.windowPlace = [] { return WindowPlace{10, 20, 750, 1334, 750, 1334, 0x400001}; };
  WebView& view = engine.add<WebView>(o);
  inkway_test::QuietLog log;
  view.Show({100, 120, 50, 50});
  view.LoadUrl("http://127.0.0.1:9/privacy.html");
  runUntil([&] { return log.contains("(its error page)"); });
  EXPECT_TRUE(log.contains("web view: failed http://127.0.0.1:9/privacy.html could not connect"));
  EXPECT_FALSE(view.loaded());
  view.Close();
}

TEST_F(WebViewTest, TheViewSitsInsideTheMarginsOfTheWindowOnTheDisplay) {
  // Margins are drawable pixels; a display that counts the window in half as many units halves them.
  EXPECT_EQ(ViewRectOnDisplay({100, 50, 750, 1334, 750, 1334, 1}, {100, 120, 50, 50}),
            (DisplayRect{150, 150, 650, 1114}));
  EXPECT_EQ(ViewRectOnDisplay({0, 0, 540, 960, 1080, 1920, 1}, {143, 172, 72, 72}), (DisplayRect{36, 71, 468, 803}));
  EXPECT_EQ(ViewRectOnDisplay({0, 0, 100, 100, 100, 100, 1}, {80, 80, 80, 80}).width, 1);  // never below a pixel
}

}  // namespace
