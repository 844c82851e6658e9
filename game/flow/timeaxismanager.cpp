#include "game/flow/timeaxismanager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/core/DelegateMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/core/clock.h"

namespace {

constexpr int64_t kTicksPerSecond = host::kFileTimePerSecond;

/// The saved stamina record, or nullptr before the player's record exists.
strengthdata* record() {
  auto& player = PlayerDataMgr::Instance()->playerData;
  return player ? &player->strengthdata : nullptr;
}

void save() { PlayerDataMgr::Instance()->Save(); }

ConstantDataMgr& constants() { return *ConstantDataMgr::Instance(); }

/// a - b in file-time ticks, held at the ends of the range instead of overflowing (whatever a clock reads).
int64_t ticksBetween(int64_t a, int64_t b) {
  int64_t d;
  if (!__builtin_sub_overflow(a, b, &d)) return d;
  return a > b ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

/// a + b held within the range of a stamina count.
int32_t pointsPlus(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(a) + std::clamp<int64_t>(b, INT32_MIN, INT32_MAX), INT32_MIN, INT32_MAX));
}

}  // namespace

void timeaxismanager::onCreated() { ins = host::Weak<timeaxismanager>(this); }

void timeaxismanager::start() {
  host::Weak<timeaxismanager> self(this);
  m_tick = timecounter::Make(
      1.0f, 0,
      [self] {
        if (timeaxismanager* t = self.get()) t->counttili();
      },
      nullptr, true, false);
  m_tick->startgo();
}

void timeaxismanager::onDestroyed() {
  if (m_tick) m_tick->stopcour();
}

void timeaxismanager::counttili() {
  strengthdata* s = record();
  const int tlRecover = constants().tlRecover;
  if (!s || tlRecover <= 0) return;
  const int cap = constants().palyEnergyMax;
  if (s->nowstrength >= cap) return;

  const host::FileTime now = host::fileTimeNow();
  if (s->lastrecovetime == 0) s->lastrecovetime = now;
  // Whole refill intervals since lastrecovetime, and the part of the current one already gone by. Worked out in
  // file-time ticks so the carried-over part is exact; a clock set back gives a negative span and no refill.
  const int64_t interval = static_cast<int64_t>(tlRecover) * kTicksPerSecond;
  const int64_t span = ticksBetween(now, s->lastrecovetime);
  double elapsed = static_cast<double>(span) / kTicksPerSecond;
  if (span >= interval) {
    const int64_t k = span / interval;
    const int64_t carried = span % interval;
    changestrength(static_cast<int>(std::min<int64_t>(k, static_cast<int64_t>(cap) - s->nowstrength)), false);
    s->lastrecovetime = now - carried;  // intervals beyond the cap are used up all the same
    save();
    elapsed = static_cast<double>(carried) / kTicksPerSecond;
  }

  // A clock set far back makes the wait longer than an int holds: the countdown shows at most a billion seconds.
  const double left = std::min(tlRecover - elapsed, 1e9);
  const int minutes = static_cast<int>(left / 60);
  const int seconds = static_cast<int>(left) - minutes * 60;
  nextrecovetime = std::to_string(minutes) + ":" + std::to_string(seconds);
  DelegateMgr::refershlefttime->Raise();
}

bool timeaxismanager::iscanusestrength(int strengthnum) const {
  const strengthdata* s = record();
  return s && s->nowstrength >= strengthnum;
}

void timeaxismanager::usestrength(int num, bool savedata) {
  strengthdata* s = record();
  if (!s) return;
  if (s->nowstrength >= constants().palyEnergyMax) s->lastrecovetime = host::fileTimeNow();
  s->nowstrength = pointsPlus(s->nowstrength, -static_cast<int64_t>(num));
  if (savedata) save();
  DelegateMgr::strengthchange->Raise();
}

void timeaxismanager::changestrength(int num, bool savedata) {
  strengthdata* s = record();
  if (!s) return;
  s->nowstrength = pointsPlus(s->nowstrength, num);
  if (savedata) save();
  DelegateMgr::strengthchange->Raise();
}

bool timeaxismanager::isinfinite() const {
  const strengthdata* s = record();
  if (!s || s->infinitestrengthstarttime == 0) return false;
  const double period = static_cast<double>(infinitetime) * 60 * 60 * kTicksPerSecond;
  return static_cast<double>(ticksBetween(host::fileTimeNow(), s->infinitestrengthstarttime)) < period;
}

void timeaxismanager::addinfinitvideotime(bool savedata) {
  strengthdata* s = record();
  if (!s) return;
  if (s->infinitevideotime < std::numeric_limits<int32_t>::max()) s->infinitevideotime += 1;
  if (s->infinitevideotime >= constants().infiniteEnergyVideo) {
    s->infinitevideotime = 0;
    s->infinitestrengthstarttime = host::fileTimeNow();
    DelegateMgr::strengthchange->Raise();
  }
  if (savedata) save();
}
