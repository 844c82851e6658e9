#include "game/core/Tools.h"

host::Routine Tools::DelayDeal(float time, std::function<void()> action) {
  co_await host::waitSeconds(time);
  if (action) action();
}
