#pragma once
// The web view laid over the game: show it with pixel margins from the screen's edges, load an address, close it.
//
//   auto& view = host::platform::webView();
//   view.Show({.top = 143, .bottom = 172, .left = 72, .right = 72});   // screen pixels
//   view.LoadUrl("https://docs.example/privacy.html?company=%E5%A2%A8");
//   ...
//   view.Close();
//
// How the document is shown depends on the mode (a setting: `inkway --web-view MODE`):
//   Window   a WebKitGTK window run by the helper program inkway-webview (program::helperPath), laid over
//            the game window inside the margins; it follows the game window when that moves and ends when the view
//            closes. Where the helper cannot start (not installed, no X11 display, the game window is not an X11
//            window, the helper ends before it is ready) the address goes to the system browser instead, logged.
//   Browser  the system browser (xdg-open) opens each address; closing the view cannot close the browser.
//   Record   nothing is shown: the address, the margins and the open state are kept and logged, and the address is
//            fetched once through the game's HTTP client, so a test sees the real request.
//   Auto     (the default) Record in a headless run, Window in a windowed one.
// Only http, https and file addresses are opened; any other, or one holding a control character, is refused
// (logged) in every mode.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/engine.h"

struct SDL_Window;

namespace host::platform {

enum class WebViewMode { Auto, Window, Browser, Record };

/// "auto", "window", "browser", "record".
std::string_view WebViewModeName(WebViewMode mode);
/// The mode of a name, or nothing.
std::optional<WebViewMode> WebViewModeFromName(std::string_view name);

/// Margins in screen pixels from the screen's edges.
struct WebMargins {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  bool operator==(const WebMargins&) const = default;
};

/// Where the game's window is on the display: its position and size in display pixels, its drawable size (the
/// screen pixels margins are given in) and its X11 window id (0 when it is no X11 window).
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
  unsigned long x11Window = 0;
  bool operator==(const WindowPlace&) const = default;
};
using WindowPlaceSource = std::function<std::optional<WindowPlace>()>;

/// The place of an SDL window, asked anew at each call.
WindowPlaceSource PlaceOfSdlWindow(SDL_Window* window);

/// The display rectangle (x, y, width, height) of a view with `margins` over a window at `place`.
struct DisplayRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DisplayRect&) const = default;
};
DisplayRect ViewRectOnDisplay(const WindowPlace& place, const WebMargins& margins);

/// Whether the view opens `url`: http, https or file, with no control character.
bool WebViewAcceptsUrl(std::string_view url);

struct WebViewOptions {
  WebViewMode mode = WebViewMode::Auto;
  /// A headless run (Auto then records).
  bool headless = true;
  /// The helper program; empty: program::helperPath("inkway-webview") (beside the executable, or libexec/inkway).
  std::string helper;
  /// The game window's place (Window mode); unset or answering nothing: no window to lay the view over.
  WindowPlaceSource windowPlace;
  /// The system browser's command; the address is added as its last argument.
  std::vector<std::string> browser{"xdg-open"};
};

class WebView final : public System {
 public:
  explicit WebView(WebViewOptions options);
  /// Ends the helper, if one runs.
  ~WebView() override;
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  /// Shows the view with `margins` (again: moves it there).
  void Show(const WebMargins& margins);
  /// Shows `url` in the view (the view must be shown; an address it refuses is logged and dropped).
  void LoadUrl(const std::string& url);
  /// Closes the view (nothing when it is closed).
  void Close();

  bool isOpen() const { return m_open; }
  /// The address last loaded since the view opened ("" when none).
  const std::string& url() const { return m_url; }
  WebMargins margins() const { return m_margins; }
  /// The mode chosen by the options: Window, Browser or Record (never Auto).
  WebViewMode mode() const { return m_mode; }
  /// How the open view shows its document now: the mode, or Browser after a window that could not start.
  WebViewMode showingAs() const { return m_showingAs; }
  /// Window: the helper reported the current address loaded. Record: the fetch of the address has ended.
  bool loaded() const { return m_loaded; }
  /// Record: the HTTP result of the current address's fetch (status 0 until it ends).
  long fetchedStatus() const { return m_fetchedStatus; }

  /// Window: asks the helper for a PNG of the whole display once the document has been drawn. False when no helper
  /// window is showing.
  bool RequestSnapshot(const std::string& file);
  enum class SnapshotState { None, Pending, Saved, Failed };
  SnapshotState snapshotState() const { return m_snapshot; }

  /// Reads the helper's answers and keeps the view over the game window as it moves.
  void onLateUpdate() override;

 private:
  struct Helper;
  bool startHelper();
  void stopHelper();
  void readHelper();
  void sendPlace();
  void openInBrowser(const std::string& url);
  void fallBackToBrowser(const std::string& why);
  void reapChildren(bool wait);

  WebViewOptions m_options;
  WebViewMode m_mode = WebViewMode::Record;
  WebViewMode m_showingAs = WebViewMode::Record;
  bool m_open = false;
  bool m_loaded = false;
  bool m_loadFailed = false;  // the helper said the current address failed (its "loaded" then means an error page)
  std::string m_url;
  WebMargins m_margins;
  long m_fetchedStatus = 0;
  std::shared_ptr<int> m_fetchToken;  // owns the record mode's fetch: a new address or a close cancels it
  std::unique_ptr<Helper> m_helper;
  SnapshotState m_snapshot = SnapshotState::None;
  std::vector<pid_t> m_browsers;       // browsers started, reaped once they end
  std::vector<pid_t> m_endingHelpers;  // helpers told to end, reaped as they exit
};

/// The current engine's web view (asserts the application added one).
WebView& webView();
/// The current engine's web view, or nullptr.
WebView* findWebView();

}  // namespace host::platform
