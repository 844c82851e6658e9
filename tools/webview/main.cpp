// inkway-webview: the game's web view, a small GTK program with one WebKitGTK view in an undecorated window that
// the game lays over its own window. The game starts it, speaks to it in lines of text over its standard input and
// output, and ends it by closing its standard input (or by sending "close"), so the game's own loop stays SDL-only
// and a crash of the browser engine never takes the game down. docs/webview.md has the whole protocol.
//
//   game -> view:  place X Y W H     the view's area in display pixels (the game sends it again when its window moves)
//                  load URL          shows the document (http, https or file)
//                  snapshot FILE     writes a PNG of the whole display once the document has been drawn
//                  close             ends the program (so does the end of the input)
//   view -> game:  ready             the window exists
//                  loaded URL        the document has loaded
//                  failed URL TEXT   it could not be loaded
//                  saved FILE        the snapshot is written (or "unsaved FILE TEXT")
//                  refused TEXT      a line that was not a command (TEXT says why); the helper goes on
//
//   inkway-webview [--parent XID]    XID: the game's X11 window; the view stays above it
//
// Exit codes: 0 closed by the game; 1 no display or no window; 2 a usage error.
// Before X11's headers, whose macros (Success, None ...) would clash with CLI11's names.
#include "host/core/command_line.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/webview/command.h"

namespace {

struct View {
  GtkWidget* window = nullptr;
  WebKitWebView* web = nullptr;
  GdkWindow* parent = nullptr;
  std::string pendingSnapshot;  // a snapshot asked for before the document had been drawn
  bool loaded = false;
  bool failed = false;  // the current load failed
  bool placed = false;
};

View g_view;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void saveSnapshot(const std::string& file) {
  GdkWindow* root = gdk_get_default_root_window();
  const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
  GError* error = nullptr;
  if (shot && gdk_pixbuf_save(shot, file.c_str(), "png", &error, nullptr)) {
    say("saved " + file);
  } else {
    say("unsaved " + file + " " + (error ? error->message : "the display could not be read"));
    if (error) g_error_free(error);
  }
  if (shot) g_object_unref(shot);
}

// Snapshots wait for the document's first paint after loading: a short pause lets the web process's frame reach
// the window.
gboolean snapshotLater(gpointer) {
  if (!g_view.pendingSnapshot.empty()) {
    saveSnapshot(g_view.pendingSnapshot);
    g_view.pendingSnapshot.clear();
  }
  return G_SOURCE_REMOVE;
}

void onLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) g_view.failed = false;
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_view.loaded = true;
  const char* uri = webkit_web_view_get_uri(web);
  // A failed load finishes too, on WebKit's error page: "failed" has said what happened.
  if (!g_view.failed) say(std::string("loaded ") + (uri ? uri : ""));
  if (!g_view.pendingSnapshot.empty()) g_timeout_add(400, snapshotLater, nullptr);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  g_view.failed = true;
  say(std::string("failed ") + (uri ? uri : "") + " " + (error ? error->message : ""));
  return FALSE;  // WebKit shows its own error page
}

void onRealize(GtkWidget* window, gpointer) {
  if (g_view.parent) gdk_window_set_transient_for(gtk_widget_get_window(window), g_view.parent);
}

void handle(const std::string& line) {
  const webview::Command c = webview::parseCommand(line);
  switch (c.kind) {
    case webview::Command::Kind::Empty:
      return;
    case webview::Command::Kind::Refused:
      say("refused " + c.refusal);
      return;
    case webview::Command::Kind::Place:
      gtk_window_move(GTK_WINDOW(g_view.window), c.x, c.y);
      gtk_window_resize(GTK_WINDOW(g_view.window), c.width, c.height);
      if (!g_view.placed) gtk_widget_show_all(g_view.window);
      g_view.placed = true;
      return;
    case webview::Command::Kind::Load:
      g_view.loaded = false;
      webkit_web_view_load_uri(g_view.web, c.argument.c_str());
      return;
    case webview::Command::Kind::Snapshot:
      g_view.pendingSnapshot = c.argument;
      if (g_view.loaded) g_timeout_add(400, snapshotLater, nullptr);
      return;
    case webview::Command::Kind::Close:
      gtk_main_quit();
      return;
  }
}

webview::LineReader g_lines;

// The game's lines, read as bytes (never decoded by GLib, which would end the channel on one byte that is not
// UTF-8): whatever arrives is cut into lines and each is refused or obeyed.
gboolean onInput(GIOChannel*, GIOCondition condition, gpointer) {
  if (condition & G_IO_IN) {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      std::vector<std::string> lines;
      g_lines.feed(std::string_view(buffer, size_t(n)), lines);
      for (const std::string& line : lines) handle(line);
      return TRUE;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return TRUE;
  }
  gtk_main_quit();  // the game has gone or closed the view
  return FALSE;
}

template <class F>
GCallback callback(F f) {
  return reinterpret_cast<GCallback>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "inkway-webview: the game's web view, a window the game lays over its own and drives over standard "
      "input and output (docs/webview.md)."};
  cli.set_version_flag("--version", "inkway-webview " INKWAY_VERSION);
  cli.footer("Exit codes: 0 closed by the game; 1 no display or no window; 2 a usage error.");
  unsigned long parent = 0;
  cli.add_option("--parent", parent, "The game's X11 window; the view stays above it")->option_text("XID");
  if (auto code = host::program::parse(cli, "inkway-webview", argc, argv)) return *code;
  // The view is placed by display coordinates next to the game's X11 window.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "inkway-webview: no X11 display\n");
    return host::program::kFailure;
  }
  if (parent) g_view.parent = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), parent);

  g_view.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(g_view.window), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(g_view.window), TRUE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(g_view.window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(g_view.window), GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_title(GTK_WINDOW(g_view.window), "Inkway");
  g_signal_connect(g_view.window, "realize", callback(onRealize), nullptr);
  g_signal_connect(g_view.window, "destroy", callback(gtk_main_quit), nullptr);

  // No disk cache or cookies kept between runs: the view shows documents, it is not a browser.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  g_view.web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  g_object_unref(context);
  // Documents need no GPU: drawing in software shows them on any display, a virtual X server included.
  WebKitSettings* settings = webkit_web_view_get_settings(g_view.web);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(g_view.web, "load-changed", callback(onLoadChanged), nullptr);
  g_signal_connect(g_view.web, "load-failed", callback(onLoadFailed), nullptr);
  gtk_container_add(GTK_CONTAINER(g_view.window), GTK_WIDGET(g_view.web));
  gtk_widget_realize(g_view.window);

  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, nullptr);
  say("ready");
  gtk_main();
  g_io_channel_unref(in);
  return 0;
}
