#include "game/platform/ysdkscript.h"

#include "game/resources/ConstantDataMgr.h"
#include "host/content/schema.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/platform/activity.h"


namespace {
host::platform::ActivityBridge* activity() {
  host::Engine* engine = host::Engine::current();
  return engine ? engine->find<host::platform::ActivityBridge>() : nullptr;
}
}  // namespace

void ysdkscript::onCreated() {
  host::engine().markPersistent(node());
  ins = this;
}

void ysdkscript::onDestroyed() {
  if (ins == this) ins = nullptr;
}

void ysdkscript::start() { host::logInfo("初b始化！！！！！！！！！！！"); }

void ysdkscript::initysdk() {
  if (ConstantDataMgr::realName == 0) return;
  if (host::platform::ActivityBridge* a = activity()) a->runOnUiThread("YSDKApiinit");
}

void ysdkscript::ysdkloginsuc(const std::string& str) {
  (void)str;
  host::logInfo("ysdk登陆成功！！！");
}

void ysdkscript::showMessage(const std::string& tex) {
  if (host::platform::ActivityBridge* a = activity()) a->runOnUiThread("showToast", {tex});
}

void ysdkscript::exitapp() {
  if (host::Engine* e = host::Engine::current()) e->quit(0);
}

bool ysdkscript::onPlatformMessage(const std::string& method, const std::string& text) {
  if (method == "initysdk")
    initysdk();
  else if (method == "ysdkloginsuc")
    ysdkloginsuc(text);
  else if (method == "showMessage")
    showMessage(text);
  else if (method == "exitapp")
    exitapp();
  else
    return false;
  return true;
}

void RegisterPlatformSchemas() {
  if (!host::content::schemas().find("ysdkscript")) host::content::schemas().add<ysdkscript>("ysdkscript");
}
