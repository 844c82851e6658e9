#include "host/core/animator.h"

#include <algorithm>

#include "host/core/engine.h"
#include "host/core/log.h"

namespace host {

void Animator::addState(AnimationState state) {
  std::sort(state.keys.begin(), state.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  for (auto& s : m_states)
    if (s.name == state.name) {
      s = std::move(state);
      return;
    }
  m_states.push_back(std::move(state));
}

const AnimationState* Animator::find(const std::string& name) const {
  for (auto& s : m_states)
    if (s.name == name) return &s;
  return nullptr;
}

int Animator::GetInteger(const std::string& name) const {
  auto it = m_ints.find(name);
  return it == m_ints.end() ? 0 : it->second;
}

float Animator::ClipLength(const std::string& name) const {
  const AnimationState* s = find(name);
  return s ? s->length() : 0;
}

void Animator::start() {
  if (!defaultState.empty() && m_current.empty()) Play(defaultState);
}

void Animator::Play(const std::string& name) { CrossFade(name, 0); }

void Animator::CrossFade(const std::string& name, float seconds) {
  if (!find(name)) {
    logWarning("animator on " + node()->name() + " has no state " + name);
    return;
  }
  if (!m_hasBase) {
    m_basePos = node()->localPosition();
    m_baseRot = node()->localRotation();
    m_baseScale = node()->localScale();
    m_hasBase = true;
  }
  m_fromPos = node()->localPosition();
  m_fromRot = node()->localRotation();
  m_fromScale = node()->localScale();
  m_current = name;
  m_time = 0;
  m_fade = seconds;
  m_fadeTime = 0;
  apply(*find(name), 0, seconds > 0 ? 0.0f : 1.0f);
}

void Animator::apply(const AnimationState& s, float t, float blend) {
  if (s.keys.empty()) return;
  // The pose at time t, between the two keys around it.
  size_t i = 0;
  while (i + 1 < s.keys.size() && s.keys[i + 1].time < t) ++i;
  const AnimationKey& a = s.keys[i];
  const AnimationKey& b = s.keys[std::min(i + 1, s.keys.size() - 1)];
  const float span = b.time - a.time;
  const float k = span > 0 ? std::clamp((t - a.time) / span, 0.0f, 1.0f) : 1.0f;
  const Vec3 pos = m_basePos + glm::mix(a.offset, b.offset, k);
  const Quat rot = m_baseRot * glm::slerp(eulerToQuat(a.euler), eulerToQuat(b.euler), k);
  const Vec3 scale = m_baseScale * glm::mix(a.scale, b.scale, k);
  node()->setLocalPosition(glm::mix(m_fromPos, pos, blend));
  node()->setLocalRotation(glm::slerp(m_fromRot, rot, blend));
  node()->setLocalScale(glm::mix(m_fromScale, scale, blend));
}

void Animator::lateUpdate() {
  const AnimationState* s = find(m_current);
  if (!s) return;
  const float dt = time().deltaTime * speed;
  m_time += dt;
  if (s->loop && s->length() > 0)
    while (m_time > s->length()) m_time -= s->length();
  else
    m_time = std::min(m_time, s->length());
  float blend = 1;
  if (m_fade > 0) {
    m_fadeTime += dt;
    blend = std::clamp(m_fadeTime / m_fade, 0.0f, 1.0f);
  }
  apply(*s, m_time, blend);
}

}  // namespace host
