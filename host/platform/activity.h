#pragma once
// The bridge to the app's activity: the phone-side object the game calls by method name.
//
//   auto& bridge = host::platform::activity();
//   std::string oaid = bridge.callString("getIdentifierForIdentifier");   // on the calling (main) thread
//   int version = bridge.callInt("GetAndroidVersion");
//   bridge.runOnUiThread("showToast", {"已保存"});                         // queued; neither waits nor answers
//
// Calls made directly run on the caller's thread and wait for their answer. Posted calls go, in the order posted,
// to the activity's "UI thread": one worker thread with a queue, as on a phone. A method the activity does not
// have is logged ("activity: no method <name>") and answers "" (or 0); the bridge carries on.
//
// On a desktop the activity is DesktopActivity, a stand-in that answers every method the game names: the two
// device identifiers answer "" (a desktop has neither), GetAndroidVersion 0, the soft keyboard calls are logged
// (the desktop keyboard is always there), showToast logs the toast, and YSDKApiinit reports a successful store
// login back to the game as the platform message ("ysdkscript", "ysdkloginsuc", "desktop").

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/core/engine.h"

namespace host::platform {

/// What an activity method answers: nothing (a void method), a text or an integer.
using ActivityAnswer = std::variant<std::monostate, std::string, int32_t>;

/// The app's activity. invoke() may be called from the main thread and from the UI thread at once.
class Activity {
 public:
  virtual ~Activity() = default;
  /// Runs `method` with `args`; nothing when the activity has no such method.
  virtual std::optional<ActivityAnswer> invoke(const std::string& method, const std::vector<std::string>& args) = 0;
};

/// Where a platform message goes: (target node, method, text). Thread-safe.
using PlatformMessageSink = std::function<void(std::string target, std::string method, std::string text)>;

/// The desktop's activity (see above).
class DesktopActivity final : public Activity {
 public:
  /// `toGame` carries the store login's answer back to the game (unset: the answer is logged only).
  explicit DesktopActivity(PlatformMessageSink toGame = {});
  std::optional<ActivityAnswer> invoke(const std::string& method, const std::vector<std::string>& args) override;

 private:
  PlatformMessageSink m_toGame;
  std::mutex m_mutex;  // invoke() runs on the main thread and the UI thread
};

class ActivityBridge final : public System {
 public:
  explicit ActivityBridge(std::unique_ptr<Activity> activity);
  /// Runs what is still queued, then stops the UI thread.
  ~ActivityBridge() override;
  ActivityBridge(const ActivityBridge&) = delete;
  ActivityBridge& operator=(const ActivityBridge&) = delete;

  /// Calls `method` now and answers its text ("" for an unknown method, logged, or a non-text answer).
  std::string callString(const std::string& method, const std::vector<std::string>& args = {});
  /// Calls `method` now and answers its integer (0 for an unknown method, logged, or a non-integer answer).
  int32_t callInt(const std::string& method, const std::vector<std::string>& args = {});
  /// Queues `method` for the UI thread and returns at once.
  void runOnUiThread(const std::string& method, const std::vector<std::string>& args = {});
  /// Blocks until every call posted so far has run (tools and tests).
  void waitForUiThread();
  /// The browser build has no threads: there the posted calls run here, at the end of each frame, in order.
  void onEndOfFrame() override;

 private:
  struct Call {
    std::string method;
    std::vector<std::string> args;
  };
  std::optional<ActivityAnswer> invoke(const std::string& method, const std::vector<std::string>& args);
  void uiThread();
  void runQueuedHere();

  std::unique_ptr<Activity> m_activity;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<Call> m_queue;
  bool m_running = false;  // a posted call is running
  bool m_stop = false;
  std::thread m_thread;
};

/// The current engine's activity bridge (asserts the application added one).
ActivityBridge& activity();

}  // namespace host::platform
