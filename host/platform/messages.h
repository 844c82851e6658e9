#pragma once
// Messages from the platform to the game: (target node, method, text), as the phone side sends them.
//
//   // any thread (the activity's UI thread, a platform callback):
//   host::platform::messages().post("ysdkscript", "ysdkloginsuc", "ok");
//
//   // the receiving component:
//   class ysdkscript : public host::Component, public host::platform::MessageReceiver {
//     bool onPlatformMessage(const std::string& method, const std::string& text) override { ... return true; }
//   };
//
// Posted messages wait in a queue and are delivered on the main thread at the start of the next frame (frame step
// 1, before the UI and the game's updates), in the order posted. A message goes to the first active node named
// `target`, searched depth-first through the persistent scene and then the open scenes, and there to each of its
// components that is a MessageReceiver, in order, until one answers true. A message nobody takes is logged
// ("platform message <target>.<method>: ...") and dropped.

#include <deque>
#include <mutex>
#include <string>

#include "host/core/engine.h"

namespace host::platform {

/// A component that takes platform messages.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  /// Handles `method` with `text`; answers false when it has no such method.
  virtual bool onPlatformMessage(const std::string& method, const std::string& text) = 0;
};

struct PlatformMessage {
  std::string target;
  std::string method;
  std::string text;
};

class PlatformMessages final : public System {
 public:
  /// Queues a message for the start of the next frame. Thread-safe.
  void post(std::string target, std::string method, std::string text);
  /// Messages waiting for delivery.
  size_t pending() const;
  /// Delivers what was posted before this call (frame step 1); messages posted meanwhile wait a frame.
  void deliver();
  void onInput() override { deliver(); }

 private:
  mutable std::mutex m_mutex;
  std::deque<PlatformMessage> m_queue;
};

/// The current engine's platform messages (asserts the application added them).
PlatformMessages& messages();

}  // namespace host::platform
