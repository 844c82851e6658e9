#include "host/platform/web_view.h"

#include <SDL.h>
#include <SDL_syswm.h>
// Xlib's macros that clash with ordinary names.
#undef None
#undef Status
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "host/core/log.h"
#include "host/core/program.h"
#include "host/io/http.h"

extern char** environ;

#ifdef __EMSCRIPTEN__
// In the browser the "helper" is the page's own overlay frame (tools/web/shell/boot.js, Module.webView): it takes the
// helper's commands ("place X Y W H" in canvas pixels, "load URL", "close") and answers as the helper
// does ("ready", "loaded URL", "failed URL ..."), line by line; the system browser is a new tab.
#include <emscripten.h>
// clang-format off
EM_JS(void, inkway_view_send, (const char* line), { Module.webView.command(UTF8ToString(line)); });
EM_JS(char*, inkway_view_take, (), {
  const text = Module.webView.takeAnswers();
  if (!text) return 0;
  const n = lengthBytesUTF8(text) + 1;
  const p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
EM_JS(int, inkway_open_tab, (const char* url), {
  return window.open(UTF8ToString(url), "_blank", "noopener") || true ? 1 : 0;
});
// clang-format on
#endif

namespace host::platform {

std::string_view WebViewModeName(WebViewMode mode) {
  switch (mode) {
    case WebViewMode::Auto:
      return "auto";
    case WebViewMode::Window:
      return "window";
    case WebViewMode::Browser:
      return "browser";
    case WebViewMode::Record:
      return "record";
  }
  return "auto";
}

std::optional<WebViewMode> WebViewModeFromName(std::string_view name) {
  for (WebViewMode m : {WebViewMode::Auto, WebViewMode::Window, WebViewMode::Browser, WebViewMode::Record})
    if (WebViewModeName(m) == name) return m;
  return std::nullopt;
}

WindowPlaceSource PlaceOfSdlWindow(SDL_Window* window) {
  return [window]() -> std::optional<WindowPlace> {
    if (!window) return std::nullopt;
    WindowPlace p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    SDL_GL_GetDrawableSize(window, &p.drawableWidth, &p.drawableHeight);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
      p.x11Window = static_cast<unsigned long>(info.info.x11.window);
#endif
    return p;
  };
}

DisplayRect ViewRectOnDisplay(const WindowPlace& place, const WebMargins& m) {
  // Margins are screen (drawable) pixels; the display may count the window in other units on a scaled display.
  const double sx = place.drawableWidth > 0 ? double(place.width) / place.drawableWidth : 1.0;
  const double sy = place.drawableHeight > 0 ? double(place.height) / place.drawableHeight : 1.0;
  DisplayRect r;
  r.x = place.x + int(m.left * sx);
  r.y = place.y + int(m.top * sy);
  r.width = std::max(1, place.width - int((m.left + m.right) * sx));
  r.height = std::max(1, place.height - int((m.top + m.bottom) * sy));
  return r;
}

bool WebViewAcceptsUrl(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return url.starts_with("http://") || url.starts_with("https://") || url.starts_with("file://");
}

namespace {

constexpr size_t kMaxHelperLine = 64 * 1024;

std::string describe(const WebMargins& m) {
  return "top " + std::to_string(m.top) + ", bottom " + std::to_string(m.bottom) + ", left " + std::to_string(m.left) +
         ", right " + std::to_string(m.right);
}

// Starts `argv` (looked up on PATH without a slash); fds other than 0..2 are closed in the child by CLOEXEC.
pid_t spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
#ifdef __EMSCRIPTEN__
  (void)argv, (void)actions;
  return 0;  // a page starts no processes
#endif
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return 0;
  return pid;
}

}  // namespace

// The helper process and the socket it reads its commands from and writes its answers to (its standard input and
// output). A socket rather than pipes: a send to a helper that has died fails instead of raising SIGPIPE.
struct WebView::Helper {
  pid_t pid = 0;
  int fd = -1;
  bool ready = false;
  std::string input;  // answers not yet ended by a line break
  std::optional<DisplayRect> placed;
  std::string pendingUrl;  // to load once the view is placed

  bool send(const std::string& line) {
#ifdef __EMSCRIPTEN__
    inkway_view_send(line.c_str());
    return true;
#endif
    const std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
};

WebView::WebView(WebViewOptions options) : m_options(std::move(options)) {
  m_mode = m_options.mode;
  if (m_mode == WebViewMode::Auto) m_mode = m_options.headless ? WebViewMode::Record : WebViewMode::Window;
  if (m_options.helper.empty()) m_options.helper = program::helperPath("inkway-webview");
  m_showingAs = m_mode;
}

WebView::~WebView() {
  stopHelper();
  reapChildren(true);
}

void WebView::Show(const WebMargins& margins) {
  const bool wasOpen = m_open;
  m_margins = margins;
  m_open = true;
  if (!wasOpen) {
    m_url.clear();
    m_loaded = false;
    m_snapshot = SnapshotState::None;
    m_showingAs = m_mode;
  }
  logInfo(std::string("web view: ") + (wasOpen ? "moved to " : "open at ") + describe(margins) + " (" +
          std::string(WebViewModeName(m_showingAs)) + ")");
  if (m_showingAs == WebViewMode::Window) {
    if (!m_helper && !startHelper()) return;
    sendPlace();
  }
}

void WebView::LoadUrl(const std::string& url) {
  if (!m_open) {
    logWarning("web view: not open; " + url + " is not loaded");
    return;
  }
  if (!WebViewAcceptsUrl(url)) {
    logError("web view: refused an address that is not http, https or file: " + url);
    return;
  }
  m_url = url;
  m_loaded = false;
  m_loadFailed = false;
  m_fetchedStatus = 0;
  logInfo("web view: load " + url);
  switch (m_showingAs) {
    case WebViewMode::Window:
      if (!m_helper) return;
      if (m_helper->placed)
        m_helper->send("load " + url);
      else
        m_helper->pendingUrl = url;
      return;
    case WebViewMode::Browser:
      openInBrowser(url);
      return;
    case WebViewMode::Record:
    case WebViewMode::Auto: {
      io::HttpClient* client = engine().find<io::HttpClient>();
      if (!client) {
        logWarning("web view: no HTTP client to fetch " + url);
        return;
      }
      m_fetchToken = std::make_shared<int>(0);
      client->get(url, io::HttpOwner(m_fetchToken), [this, url](const io::HttpResult& r) {
        m_loaded = true;
        m_fetchedStatus = r.status;
        logInfo("web view: fetched " + url + ": " + r.describe());
      });
      return;
    }
  }
}

void WebView::Close() {
  if (!m_open) return;
  m_open = false;
  m_loaded = false;
  m_fetchToken.reset();
  stopHelper();
  if (m_showingAs == WebViewMode::Browser)
    logInfo("web view: closed (the system browser stays as the player left it)");
  else
    logInfo("web view: closed");
}

bool WebView::RequestSnapshot(const std::string& file) {
  if (!m_open || m_showingAs != WebViewMode::Window || !m_helper) return false;
  for (char c : file)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  if (!m_helper->send("snapshot " + file)) return false;
  m_snapshot = SnapshotState::Pending;
  return true;
}

void WebView::onLateUpdate() {
  if (m_helper) {
    readHelper();
    if (m_helper && m_helper->ready) sendPlace();
  }
  reapChildren(false);
}

bool WebView::startHelper() {
  const std::optional<WindowPlace> place = m_options.windowPlace ? m_options.windowPlace() : std::nullopt;
  if (!place) {
    fallBackToBrowser("there is no game window to lay it over");
    return false;
  }
#ifdef __EMSCRIPTEN__
  m_helper = std::make_unique<Helper>();
  m_helper->send("open");
  logInfo("web view: the page's frame over the game");
  return true;
#endif
  if (!place->x11Window) {
    fallBackToBrowser("the game window is not an X11 window");
    return false;
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    fallBackToBrowser("no socket for it");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  const pid_t pid = spawn({m_options.helper, "--parent", std::to_string(place->x11Window)}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (!pid) {
    ::close(fds[0]);
    fallBackToBrowser(m_options.helper + " could not be started");
    return false;
  }
  m_helper = std::make_unique<Helper>();
  m_helper->pid = pid;
  m_helper->fd = fds[0];
  logInfo("web view: started " + m_options.helper + " (pid " + std::to_string(pid) + ")");
  return true;
}

void WebView::stopHelper() {
  if (!m_helper) return;
  m_helper->send("close");
#ifdef __EMSCRIPTEN__
  m_helper.reset();
  return;
#endif
  ::shutdown(m_helper->fd, SHUT_RDWR);
  ::close(m_helper->fd);
  m_endingHelpers.push_back(m_helper->pid);
  m_helper.reset();
  if (m_snapshot == SnapshotState::Pending) m_snapshot = SnapshotState::Failed;
}

void WebView::readHelper() {
#ifdef __EMSCRIPTEN__
  if (char* answers = inkway_view_take()) {
    m_helper->input += answers;
    std::free(answers);
  }
#else
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(m_helper->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      m_helper->input.append(buffer, size_t(n));
      // Its answers are short lines: a line past 64 KiB is dropped, not kept growing.
      if (m_helper->input.size() > kMaxHelperLine && m_helper->input.find('\n') == std::string::npos) {
        logError("web view: " + m_options.helper + " sent a line longer than 64 KiB; dropped");
        m_helper->input.clear();
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The helper has ended (or its socket broke): nothing will answer a load, so the document goes to the system
    // browser instead of leaving the game waiting.
    const bool wasReady = m_helper->ready;
    stopHelper();
    if (!m_open) return;
    fallBackToBrowser(m_options.helper + (wasReady ? " ended" : " ended before its window was ready"));
    return;
  }
#endif
  size_t eol;
  while (m_helper && (eol = m_helper->input.find('\n')) != std::string::npos) {
    const std::string line = m_helper->input.substr(0, eol);
    m_helper->input.erase(0, eol + 1);
    if (line == "ready") {
      m_helper->ready = true;
      sendPlace();
    } else if (line.starts_with("loaded ")) {
      // WebKit finishes a failed load too, showing its own error page: that is not the document loaded.
      m_loaded = !m_loadFailed;
      logInfo("web view: " + line + (m_loadFailed ? " (its error page)" : ""));
    } else if (line.starts_with("failed ")) {
      m_loaded = false;
      m_loadFailed = true;
      logError("web view: " + line);
    } else if (line.starts_with("saved ")) {
      m_snapshot = SnapshotState::Saved;
      logInfo("web view: snapshot " + line.substr(6));
    } else if (line.starts_with("refused ")) {
      // A command it could not take: a load it refused will never load.
      if (!m_loaded) m_loadFailed = !m_url.empty();
      logError("web view: " + m_options.helper + " " + line);
    } else if (line.starts_with("unsaved ")) {
      m_snapshot = SnapshotState::Failed;
      logError("web view: snapshot not written: " + line.substr(8));
    }
  }
}

void WebView::sendPlace() {
  if (!m_helper || !m_helper->ready) return;
  const std::optional<WindowPlace> place = m_options.windowPlace ? m_options.windowPlace() : std::nullopt;
  if (!place) return;
  const DisplayRect rect = ViewRectOnDisplay(*place, m_margins);
  if (m_helper->placed == rect) return;
  m_helper->placed = rect;
  logInfo("web view: placed at " + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
          std::to_string(rect.width) + " × " + std::to_string(rect.height) + " on the display");
  m_helper->send("place " + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) +
                 " " + std::to_string(rect.height));
  if (!m_helper->pendingUrl.empty()) {
    m_helper->send("load " + m_helper->pendingUrl);
    m_helper->pendingUrl.clear();
  }
}

void WebView::openInBrowser(const std::string& url) {
#ifdef __EMSCRIPTEN__
  inkway_open_tab(url.c_str());
  logInfo("web view: opened " + url + " in a new tab");
  return;
#endif
  std::vector<std::string> argv = m_options.browser;
  argv.push_back(url);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const pid_t pid = spawn(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (!pid) {
    logError("web view: the system browser (" + argv[0] + ") could not be started for " + url);
    return;
  }
  m_browsers.push_back(pid);
  logInfo("web view: opened " + url + " in the system browser");
}

void WebView::fallBackToBrowser(const std::string& why) {
  logWarning("web view: no window over the game (" + why + "); addresses go to the system browser");
  m_showingAs = WebViewMode::Browser;
  if (!m_url.empty() && m_open) openInBrowser(m_url);
}

void WebView::reapChildren(bool wait) {
  // Browsers are only reaped once they have ended (xdg-open may become the browser itself); a helper that has not
  // ended 2 seconds after the game itself ends is killed.
  const auto reap = [](std::vector<pid_t>& pids, auto&& stillRunning) {
    for (auto it = pids.begin(); it != pids.end();) {
      int status = 0;
      pid_t done = ::waitpid(*it, &status, WNOHANG);
      if (done == 0) done = stillRunning(*it);
      if (done != 0)
        it = pids.erase(it);
      else
        ++it;
    }
  };
  reap(m_browsers, [](pid_t) { return pid_t(0); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  reap(m_endingHelpers, [wait, until](pid_t pid) {
    if (!wait) return pid_t(0);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (pid_t done = ::waitpid(pid, &status, WNOHANG); done != 0) return done;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    return ::waitpid(pid, &status, 0);
  });
}

WebView& webView() { return engine().get<WebView>(); }
WebView* findWebView() {
  Engine* e = Engine::current();
  return e ? e->find<WebView>() : nullptr;
}

}  // namespace host::platform
