#include "game/platform/AndroidMgr.h"

#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/platform/activity.h"

AndroidMgr* AndroidMgr::Ins() {
  if (!s_instance) {
    s_instance = std::make_unique<AndroidMgr>();
    s_instance.get()->Init();
  }
  return s_instance.get();
}

void AndroidMgr::Init() {
  host::Engine* engine = host::Engine::current();
  mgr = engine ? engine->find<host::platform::ActivityBridge>() : nullptr;
  activity = mgr;
}

void AndroidMgr::Reset() { s_instance->reset(); }

host::platform::ActivityBridge* AndroidMgr::bridge() {
  // The bridge belongs to the engine: look again when the engine it came from has gone.
  host::Engine* engine = host::Engine::current();
  if (!engine || engine->find<host::platform::ActivityBridge>() != activity) Init();
  if (!activity) host::logWarning("AndroidMgr: no activity");
  return activity;
}

void AndroidMgr::OpenJianPan(host::ui::InputField* inputField) {
  (void)inputField;
  if (host::platform::ActivityBridge* a = bridge()) a->runOnUiThread("OpenJianPan");
}

void AndroidMgr::HideJianPan() {
  if (host::platform::ActivityBridge* a = bridge()) a->runOnUiThread("HideJianPan");
}

int32_t AndroidMgr::GetAndroidVersion() {
  host::platform::ActivityBridge* a = bridge();
  return a ? a->callInt("GetAndroidVersion") : 0;
}
