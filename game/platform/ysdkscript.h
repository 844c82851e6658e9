#pragma once
// The store-login bridge: a component on a persistent node named "ysdkscript", which the Android side (and the
// desktop stand-in of the activity) reaches by platform messages (host/platform/messages.h):
//
//   initysdk          asks the activity to initialise the store's login SDK, when the constants table's realName
//                     switch is on; nothing otherwise
//   ysdkloginsuc      the store login succeeded (the text is ignored)
//   showMessage TEXT  a native toast
//   exitapp           quits the game
//
// The boot scene carries the node, so the component lives for the whole run.

#include <string>

#include "host/core/component.h"
#include "host/platform/messages.h"
#include "host/core/context.h"

class ysdkscript : public host::Component, public host::platform::MessageReceiver {
 public:
  /// The live component, or nullptr.
  static inline host::PerEngine<ysdkscript*> ins;

  void onCreated() override;
  void onDestroyed() override;
  void start() override;

  void initysdk();
  void ysdkloginsuc(const std::string& str);
  void showMessage(const std::string& tex);
  void exitapp();

  bool onPlatformMessage(const std::string& method, const std::string& text) override;
};

/// Registers the component type "ysdkscript" with the template schemas.
void RegisterPlatformSchemas();
