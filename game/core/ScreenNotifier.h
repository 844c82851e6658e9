#pragma once
// Receives the soft keyboard's height from the platform side, as text, and passes it on to DelegateMgr.screenChange.
#include <string>

#include "host/core/component.h"

class ScreenNotifier : public host::Component {
 public:
  /// `height` parsed as a decimal number; listeners of screenChange get it, or 0 when it is 0 or less or does
  /// not parse (a garbled message from the platform closes nothing and opens nothing).
  void ScreenChange(const std::string& height);
};
