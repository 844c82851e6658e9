#include "host/tween/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "host/core/node.h"
#include "host/ui/rect.h"

namespace host::tween {

namespace detail {

struct TweenState {
  float duration = 0;
  float delayLeft = 0;
  double elapsed = 0;  // all loops together, delay excluded
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  bool realTime = false;
  bool fresh = true;     // made this frame: its clock starts at the next advance
  bool started = false;  // start values taken
  bool paused = false;
  bool done = false;
  bool inSequence = false;
  bool isSequence = false;
  bool hasTarget = false;
  Weak<Object> target;
  const Object* targetKey = nullptr;
  Property property = Property::Value;
  std::function<void()> begin;       // takes the start values
  std::function<void(float)> apply;  // sets the value for eased progress k
  std::function<void()> complete;
  std::function<void()> update;
  struct Child {
    std::shared_ptr<TweenState> tween;
    float at;
  };
  std::vector<Child> children;
  float lastAppendAt = 0;
  struct Cue {
    float at;
    std::function<void()> fn;
  };
  std::vector<Cue> cues;
  double cueMark = -1;  // elapsed up to which cues have run

  double total() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration) * std::max(1, loops);
  }
  bool targetLost() const { return hasTarget && !target.get(); }
};

}  // namespace detail

using detail::TweenState;

namespace {

Tweens& tweens() {
  Tweens* t = findSystem<Tweens>();
  assert(t && "no tween system: the application adds one (engine.add<host::tween::Tweens>())");
  return *t;
}

// The time inside one loop for `e` seconds played, and the value shown there.
float localTime(const TweenState& s, double e) {
  const double d = s.duration;
  if (d <= 0) return 0;
  const bool yoyoEven = s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
  if (e >= s.total()) return yoyoEven ? 0.0f : static_cast<float>(d);
  const double idx = std::floor(e / d);
  double local = e - idx * d;
  if (s.loopType == LoopType::Yoyo && static_cast<int64_t>(idx) % 2 == 1) local = d - local;
  return static_cast<float>(local);
}

void seek(TweenState& s, double e);

void showLocal(TweenState& s, float local) {
  if (!s.started) {
    s.started = true;
    if (s.begin) s.begin();
  }
  if (s.isSequence) {
    // Children that the timeline has reached show their state at this point, in the order they were placed, so a
    // later child wins where they overlap and one not reached yet keeps its value.
    for (auto& c : s.children)
      if (local >= c.at && !c.tween->targetLost()) seek(*c.tween, local - c.at);
    return;
  }
  const float k = s.duration > 0 ? local / s.duration : 1.0f;
  if (s.apply) s.apply(evaluate(s.ease, k));
}

void seek(TweenState& s, double e) {
  if (s.inSequence && s.loops < 0) {
    showLocal(s, static_cast<float>(std::clamp(e, 0.0, static_cast<double>(s.duration))));  // one loop inside
    return;
  }
  showLocal(s, localTime(s, e));
}

void runCues(TweenState& s, double from, double to) {
  if (s.cues.empty() || s.duration <= 0) {
    if (!s.cues.empty() && from < 0)
      for (auto& c : s.cues) c.fn();
    return;
  }
  const double d = s.duration;
  const int64_t first = from < 0 ? 0 : static_cast<int64_t>(std::floor(from / d));
  const int64_t last = static_cast<int64_t>(std::floor(std::min(to, s.total()) / d));
  for (int64_t loop = first; loop <= last; ++loop) {
    const bool backwards = s.loopType == LoopType::Yoyo && loop % 2 == 1;
    for (auto& c : s.cues) {
      const double at = loop * d + (backwards ? d - c.at : c.at);
      if (at > from && at <= to && (loop < s.loops || s.loops < 0)) c.fn();
    }
  }
}

float childSpan(const TweenState& c) { return c.loops < 0 ? c.duration : static_cast<float>(c.total()); }

std::shared_ptr<TweenState> makeState(const Object* target, Property property, float seconds) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(0.0f, seconds);
  s->property = property;
  if (target) {
    s->hasTarget = true;
    s->targetKey = target;
    s->target = Weak<Object>(const_cast<Object*>(target));
  }
  return s;
}

}  // namespace

// ---- handle -------------------------------------------------------------------------------------------------

bool TweenHandle::active() const {
  auto s = m_state.lock();
  return s && !s->done;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
  if (auto s = m_state.lock()) s->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::setLoops(int count, LoopType type) {
  if (auto s = m_state.lock()) {
    s->loops = count == 0 ? 1 : count;
    s->loopType = type;
  }
  return *this;
}
TweenHandle& TweenHandle::setRealTime(bool realTime) {
  if (auto s = m_state.lock()) s->realTime = realTime;
  return *this;
}
TweenHandle& TweenHandle::setDelay(float seconds) {
  if (auto s = m_state.lock()) s->delayLeft = std::max(0.0f, seconds);
  return *this;
}
TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
  if (auto s = m_state.lock()) s->complete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::onUpdate(std::function<void()> fn) {
  if (auto s = m_state.lock()) s->update = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::exclusive() {
  if (auto s = m_state.lock(); s && !s->done) tweens().killOthers(*s);
  return *this;
}

void TweenHandle::kill(bool complete) {
  auto s = m_state.lock();
  if (!s || s->done) return;
  s->done = true;
  if (complete) {
    seek(*s, s->loops < 0 ? s->duration : s->total());
    if (s->isSequence) runCues(*s, s->cueMark, s->loops < 0 ? s->duration : s->total());
    if (s->complete) s->complete();
  }
}
void TweenHandle::pause() {
  if (auto s = m_state.lock()) s->paused = true;
}
void TweenHandle::play() {
  if (auto s = m_state.lock()) s->paused = false;
}
float TweenHandle::duration() const {
  auto s = m_state.lock();
  return s ? s->duration : 0;
}
float TweenHandle::elapsed() const {
  auto s = m_state.lock();
  return s ? static_cast<float>(s->elapsed) : 0;
}

// ---- sequence -----------------------------------------------------------------------------------------------

Sequence& Sequence::insert(float seconds, TweenHandle tween) {
  auto s = state().lock();
  auto c = tween.state().lock();
  if (!s || !c || c.get() == s.get() || c->inSequence) return *this;
  tweens().adopt(c.get());
  const float at = std::max(0.0f, seconds) + c->delayLeft;
  c->delayLeft = 0;
  s->children.push_back({c, at});
  s->lastAppendAt = at;
  s->duration = std::max(s->duration, at + childSpan(*c));
  return *this;
}

Sequence& Sequence::append(TweenHandle tween) {
  auto s = state().lock();
  return s ? insert(s->duration, std::move(tween)) : *this;
}

Sequence& Sequence::join(TweenHandle tween) {
  auto s = state().lock();
  return s ? insert(s->lastAppendAt, std::move(tween)) : *this;
}

Sequence& Sequence::appendInterval(float seconds) {
  if (auto s = state().lock()) s->duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
  if (auto s = state().lock()) s->cues.push_back({s->duration, std::move(fn)});
  return *this;
}

// ---- system -------------------------------------------------------------------------------------------------

Tweens::Tweens(Engine& engine) : m_engine(&engine) {}

Tweens::~Tweens() = default;

TweenHandle Tweens::add(std::shared_ptr<TweenState> state) {
  TweenHandle h(state);
  m_running.push_back(std::move(state));
  return h;
}

void Tweens::adopt(TweenState* child) {
  child->inSequence = true;
  std::erase_if(m_running, [&](const std::shared_ptr<TweenState>& s) { return s.get() == child; });
}

void Tweens::killOthers(const TweenState& keep) {
  if (!keep.targetKey) return;
  for (auto& s : m_running)
    if (s.get() != &keep && !s->done && s->targetKey == keep.targetKey && s->property == keep.property) s->done = true;
}

int Tweens::killAll(const Object* target, bool complete) {
  int n = 0;
  const auto snapshot = m_running;
  for (auto& s : snapshot)
    if (!s->done && s->targetKey == target) {
      TweenHandle(s).kill(complete);
      ++n;
    }
  return n;
}

bool Tweens::moving(const Object* target) const {
  return std::any_of(m_running.begin(), m_running.end(),
                     [target](auto& s) { return !s->done && s->targetKey == target; });
}

bool Tweens::settling(const Object* target) const {
  return std::any_of(m_running.begin(), m_running.end(),
                     [target](auto& s) { return !s->done && s->targetKey == target && s->loops >= 0; });
}

size_t Tweens::runningCount() const {
  return static_cast<size_t>(std::count_if(m_running.begin(), m_running.end(), [](auto& s) { return !s->done; }));
}

void Tweens::onLateUpdate() {
  if (!m_engine) return;
  const Time& t = m_engine->time();
  const size_t n = m_running.size();  // tweens made by callbacks below start next frame
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<TweenState> s = m_running[i];
    if (s->done || s->paused) continue;
    if (s->targetLost()) {
      s->done = true;
      continue;
    }
    double dt = s->realTime ? t.unscaledDeltaTime : t.deltaTime;
    if (s->fresh) {
      s->fresh = false;
      dt = 0;
    }
    if (s->delayLeft > 0) {
      s->delayLeft -= static_cast<float>(dt);
      if (s->delayLeft > 0) continue;
      dt = -s->delayLeft;
      s->delayLeft = 0;
    }
    const double before = s->cueMark;
    s->elapsed += dt;
    const bool finished = s->elapsed >= s->total();
    seek(*s, s->elapsed);
    if (s->done) continue;  // killed by its own value setter
    s->cueMark = s->elapsed;
    runCues(*s, before, s->elapsed);
    // A hook may destroy the target at once (and with it whatever the later hooks reach): the tween ends there.
    if (s->targetLost()) {
      s->done = true;
      continue;
    }
    if (s->update) s->update();
    if (s->targetLost()) {
      s->done = true;
      continue;
    }
    if (finished && !s->done) {
      s->done = true;
      if (s->complete) s->complete();
    }
  }
  std::erase_if(m_running, [](const std::shared_ptr<TweenState>& s) { return s->done; });
}

// ---- makers -------------------------------------------------------------------------------------------------

TweenHandle vectorTo(const Object* target, Property property, std::function<Vec3()> get, std::function<void(Vec3)> set,
                     Vec3 to, float seconds) {
  auto s = makeState(target, property, seconds);
  auto from = std::make_shared<Vec3>(0);
  s->begin = [from, get] { *from = get(); };
  s->apply = [from, set, to](float k) { set(*from + (to - *from) * k); };
  return tweens().add(std::move(s));
}

TweenHandle scaleTo(Node* node, Vec3 to, float seconds) {
  return vectorTo(
      node, Property::Scale, [node] { return node->localScale(); }, [node](Vec3 v) { node->setLocalScale(v); }, to,
      seconds);
}

TweenHandle moveTo(Node* node, Vec3 to, float seconds) {
  return vectorTo(
      node, Property::Position, [node] { return node->position(); }, [node](Vec3 v) { node->setPosition(v); }, to,
      seconds);
}

TweenHandle localMoveTo(Node* node, Vec3 to, float seconds) {
  return vectorTo(
      node, Property::LocalPosition, [node] { return node->localPosition(); },
      [node](Vec3 v) { node->setLocalPosition(v); }, to, seconds);
}

namespace {
TweenHandle rotation(Node* node, Vec3 eulerDegrees, float seconds, bool local) {
  auto s = makeState(node, local ? Property::LocalRotation : Property::Rotation, seconds);
  auto from = std::make_shared<Quat>(1, 0, 0, 0);
  const Quat to = eulerToQuat(eulerDegrees);
  s->begin = [from, node, local] { *from = local ? node->localRotation() : node->rotation(); };
  s->apply = [from, node, local, to](float k) {
    const Quat q = glm::normalize(glm::slerp(*from, to, k));  // slerp takes the short way round
    if (local)
      node->setLocalRotation(q);
    else
      node->setRotation(q);
  };
  return tweens().add(std::move(s));
}
}  // namespace

TweenHandle rotateTo(Node* node, Vec3 eulerDegrees, float seconds) {
  return rotation(node, eulerDegrees, seconds, false);
}
TweenHandle localRotateTo(Node* node, Vec3 eulerDegrees, float seconds) {
  return rotation(node, eulerDegrees, seconds, true);
}

TweenHandle anchoredPositionTo(ui::Rect* rect, Vec2 to, float seconds) {
  return vectorTo(
      rect, Property::AnchoredPosition, [rect] { return Vec3(rect->anchoredPosition(), 0); },
      [rect](Vec3 v) { rect->setAnchoredPosition(Vec2(v)); }, Vec3(to, 0), seconds);
}

TweenHandle anchoredXTo(ui::Rect* rect, float to, float seconds) {
  auto s = makeState(rect, Property::AnchoredPosition, seconds);
  auto from = std::make_shared<float>(0);
  s->begin = [from, rect] { *from = rect->anchoredPosition().x; };
  s->apply = [from, rect, to](float k) {
    rect->setAnchoredPosition({*from + (to - *from) * k, rect->anchoredPosition().y});
  };
  return tweens().add(std::move(s));
}

TweenHandle valueTo(float from, float to, float seconds, std::function<void(float)> set, const Object* target) {
  auto s = makeState(target, Property::Value, seconds);
  s->apply = [from, to, set = std::move(set)](float k) {
    if (set) set(from + (to - from) * k);
  };
  return tweens().add(std::move(s));
}

Sequence sequence() {
  auto s = makeState(nullptr, Property::Sequence, 0);
  s->isSequence = true;
  s->ease = Ease::Linear;
  return Sequence(tweens().add(std::move(s)).state());
}

int killTweens(const Object* target, bool complete) { return tweens().killAll(target, complete); }

bool isTweening(const Object* target) { return tweens().moving(target); }
bool isSettling(const Object* target) { return tweens().settling(target); }

}  // namespace host::tween
