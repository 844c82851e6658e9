#pragma once
// Toasts: a plain manager created on first use. The game shows its short messages through the tips widget
// (MainGuiMgr::tipView); ShowToast is the toast entry point kept for callers of the toast interface and shows
// nothing on this platform.

#include <string>

#include "game/core/Singleton.h"

class ToastManager : public Singleton<ToastManager> {
 public:
  void Init() override {}
  /// Shows nothing.
  void ShowToast(const std::string& text) { (void)text; }
};
