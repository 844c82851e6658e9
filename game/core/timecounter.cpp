#include "game/core/timecounter.h"

#include "game/core/TimerHost.h"

timecounter::timecounter(float loopwaittime, int alllooptime, Action fcallback, Action callbackend, bool isfristcall,
                         bool isEffByTimes)
    : loopdotime(loopwaittime),
      looptime(alllooptime),
      frcallback(std::move(fcallback)),
      callback(std::move(callbackend)),
      isfristcal(isfristcall),
      isEffByTime(isEffByTimes) {}

void timecounter::setinfo(float loopwaittime, int alllooptime, Action fcallback, Action callbackend, bool isfristcall,
                          bool isEffByTimes) {
  loopdotime = loopwaittime;
  looptime = alllooptime;
  frcallback = std::move(fcallback);
  callback = std::move(callbackend);
  isfristcal = isfristcall;
  isEffByTime = isEffByTimes;
  isstoped = false;
}

host::Wait timecounter::waitInterval() const {
  if (loopdotime <= 0) return host::waitFrame();
  return isEffByTime ? host::waitSeconds(loopdotime) : host::waitRealSeconds(loopdotime);
}

void timecounter::callonce() {
  if (host::Component* h = TimerHost::Get()) startfunconce = h->startRoutine(onceRoutine(shared_from_this()));
}

void timecounter::startgo() {
  if (host::Component* h = TimerHost::Get()) startfunc = h->startRoutine(repeatRoutine(shared_from_this()));
}

void timecounter::stopcour() {
  isstoped = true;
  if (startfunc.running()) startfunc.stop();
  if (startfunconce.running()) startfunconce.stop();
}

host::Routine timecounter::onceRoutine(std::shared_ptr<timecounter> self) {
  co_await self->waitInterval();
  if (self->frcallback && !self->isstoped) self->frcallback();
}

host::Routine timecounter::repeatRoutine(std::shared_ptr<timecounter> self) {
  for (;;) {
    if (self->isstoped) co_return;
    if (!self->isfristcal) {
      self->isfristcal = true;
      co_await self->waitInterval();
    }
    ++self->nowhavelooptime;
    if (self->loopdotime > 0) {
      if (self->frcallback) self->frcallback();
      if (self->looptime != 0 && self->nowhavelooptime >= self->looptime) {
        self->stopcour();
        if (self->callback) self->callback();
        co_return;
      }
      co_await self->waitInterval();
    } else {
      if (self->isstoped) co_return;
      if (self->frcallback) self->frcallback();
      co_await host::waitFrame();
    }
  }
}
