#include "host/platform/activity.h"

#include <exception>

#include "host/core/log.h"

namespace host::platform {

// ---- DesktopActivity ----

DesktopActivity::DesktopActivity(PlatformMessageSink toGame) : m_toGame(std::move(toGame)) {}

std::optional<ActivityAnswer> DesktopActivity::invoke(const std::string& method, const std::vector<std::string>& args) {
  std::lock_guard lock(m_mutex);
  // The phone's advertising id (OAID) and Android id: a desktop has neither.
  if (method == "getIdentifierForIdentifier" || method == "returnandrioid") return std::string();
  if (method == "GetAndroidVersion") return int32_t{0};
  if (method == "OpenJianPan" || method == "HideJianPan") {
    logInfo("activity: " + method + " (the desktop's keyboard is always there)");
    return ActivityAnswer{};
  }
  if (method == "showToast") {
    logInfo("activity: toast: " + (args.empty() ? std::string() : args[0]));
    return ActivityAnswer{};
  }
  if (method == "YSDKApiinit") {
    // The desktop has no store login: it succeeds at once, and the game hears so as it would from the phone.
    logInfo("activity: YSDKApiinit: the desktop's store login succeeds at once");
    if (m_toGame) m_toGame("ysdkscript", "ysdkloginsuc", "desktop");
    return ActivityAnswer{};
  }
  return std::nullopt;
}

// ---- ActivityBridge ----

#ifdef __EMSCRIPTEN__
constexpr bool kUiThread = false;
#else
constexpr bool kUiThread = true;
#endif

ActivityBridge::ActivityBridge(std::unique_ptr<Activity> activity) : m_activity(std::move(activity)) {
  if (kUiThread) m_thread = std::thread([this] { uiThread(); });
}

ActivityBridge::~ActivityBridge() {
  if (!kUiThread) {
    runQueuedHere();
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void ActivityBridge::onEndOfFrame() {
  if (!kUiThread) runQueuedHere();
}

void ActivityBridge::runQueuedHere() {
  while (!m_queue.empty()) {
    Call call = std::move(m_queue.front());
    m_queue.pop_front();
    invoke(call.method, call.args);
  }
}

std::optional<ActivityAnswer> ActivityBridge::invoke(const std::string& method, const std::vector<std::string>& args) {
  std::optional<ActivityAnswer> answer;
  try {
    answer = m_activity ? m_activity->invoke(method, args) : std::nullopt;
  } catch (const std::exception& e) {
    logError("activity: " + method + " failed: " + e.what());
    return ActivityAnswer{};
  }
  if (!answer) logError("activity: no method " + method);
  return answer;
}

std::string ActivityBridge::callString(const std::string& method, const std::vector<std::string>& args) {
  std::optional<ActivityAnswer> a = invoke(method, args);
  if (a && std::holds_alternative<std::string>(*a)) return std::get<std::string>(*a);
  if (a && !std::holds_alternative<std::monostate>(*a)) logError("activity: " + method + " answers no text");
  return "";
}

int32_t ActivityBridge::callInt(const std::string& method, const std::vector<std::string>& args) {
  std::optional<ActivityAnswer> a = invoke(method, args);
  if (a && std::holds_alternative<int32_t>(*a)) return std::get<int32_t>(*a);
  if (a && !std::holds_alternative<std::monostate>(*a)) logError("activity: " + method + " answers no integer");
  return 0;
}

void ActivityBridge::runOnUiThread(const std::string& method, const std::vector<std::string>& args) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back({method, args});
  }
  m_wake.notify_one();
}

void ActivityBridge::waitForUiThread() {
  if (!kUiThread) {
    runQueuedHere();
    return;
  }
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return m_queue.empty() && !m_running; });
}

void ActivityBridge::uiThread() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    if (m_queue.empty()) return;  // stopping, and everything posted has run
    Call call = std::move(m_queue.front());
    m_queue.pop_front();
    m_running = true;
    lock.unlock();
    invoke(call.method, call.args);
    lock.lock();
    m_running = false;
    if (m_queue.empty()) m_idle.notify_all();
  }
}

ActivityBridge& activity() { return engine().get<ActivityBridge>(); }

}  // namespace host::platform
