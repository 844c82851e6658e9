#include "game/core/ScreenNotifier.h"

#include "game/core/DelegateMgr.h"
#include "game/core/Extensions.h"

void ScreenNotifier::ScreenChange(const std::string& height) {
  const host::Vec3 parsed = Extensions_String::StringToVector3("(" + height + ")");
  const float h = parsed.x > 0 ? parsed.x : 0.f;
  DelegateMgr::screenChange->Raise(h);
}
