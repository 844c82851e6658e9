#pragma once
// Calls into the app's activity for the soft keyboard and the Android version.
//
//   AndroidMgr::Ins()->OpenJianPan(field);     // posted to the activity's UI thread: its OpenJianPan()
//   AndroidMgr::Ins()->HideJianPan();
//   int version = AndroidMgr::Ins()->GetAndroidVersion();   // on the calling thread, waits for the answer
//
// The activity is the engine's ActivityBridge (host/platform/activity.h); without one (a tool's engine) the calls
// log and do nothing, and the version is 0.

#include <cstdint>
#include <memory>
#include "host/core/context.h"

namespace host::platform {
class ActivityBridge;
}
namespace host::ui {
class InputField;
}

class AndroidMgr {
 public:
  /// The host's activity bridge and the current activity (the same object here: the bridge speaks for it).
  host::platform::ActivityBridge* mgr = nullptr;
  host::platform::ActivityBridge* activity = nullptr;

  /// The one instance; Init runs when it is made.
  static AndroidMgr* Ins();
  void Init();
  /// Shows the soft keyboard (the field is not passed on).
  void OpenJianPan(host::ui::InputField* inputField);
  void HideJianPan();
  int32_t GetAndroidVersion();
  /// Forgets the instance (tests, and a new engine).
  static void Reset();

 private:
  host::platform::ActivityBridge* bridge();
  static inline host::PerEngine<std::unique_ptr<AndroidMgr>> s_instance;
};
