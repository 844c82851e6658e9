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
//
//   inkway-webview [--parent XID]    XID: the game's X11 window; the view stays above it
//
// Exit codes: 0 closed by the game; 1 no display or no window; 2 a usage error.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Only what the game itself opens: web documents and local files; never a line break into the protocol.
bool acceptableUrl(const std::string& url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0;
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
  const size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (verb == "place") {
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(rest.c_str(), "%d %d %d %d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0) {
      std::fprintf(stderr, "inkway-webview: bad place \"%s\"\n", rest.c_str());
      return;
    }
    gtk_window_move(GTK_WINDOW(g_view.window), x, y);
    gtk_window_resize(GTK_WINDOW(g_view.window), w, h);
    if (!g_view.placed) gtk_widget_show_all(g_view.window);
    g_view.placed = true;
  } else if (verb == "load") {
    if (!acceptableUrl(rest)) {
      say("failed " + rest + " not an http, https or file address");
      return;
    }
    g_view.loaded = false;
    webkit_web_view_load_uri(g_view.web, rest.c_str());
  } else if (verb == "snapshot") {
    g_view.pendingSnapshot = rest;
    if (g_view.loaded) g_timeout_add(400, snapshotLater, nullptr);
  } else if (verb == "close") {
    gtk_main_quit();
  } else if (!verb.empty()) {
    std::fprintf(stderr, "inkway-webview: unknown command \"%s\"\n", verb.c_str());
  }
}

gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer) {
  if (condition & G_IO_IN) {
    gchar* text = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && text) {
      std::string line(text, length);
      g_free(text);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      handle(line);
      return TRUE;
    }
    g_free(text);
    if (status == G_IO_STATUS_AGAIN) return TRUE;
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
  unsigned long parent = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--parent") == 0 && i + 1 < argc) {
      char* end = nullptr;
      parent = std::strtoul(argv[++i], &end, 0);
      if (!end || *end) {
        std::fprintf(stderr, "inkway-webview: --parent needs an X11 window id\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: inkway-webview [--parent XID]\n");
      return 2;
    }
  }
  // The view is placed by display coordinates next to the game's X11 window.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "inkway-webview: no X11 display\n");
    return 1;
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
