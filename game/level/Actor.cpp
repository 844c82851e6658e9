#include "game/level/Actor.h"

#include "game/core/Tools.h"
#include "host/core/log.h"
#include "host/core/node.h"

void Actor::SetStartPos(host::Node* posGo) {
  if (!posGo) return;
  node()->setPosition(posGo->position());
  node()->setLocalEulerAngles({0, 180, 0});
}

void Actor::EnablePeople() {
  if (isEnable) return;
  isEnable = true;
  AddListenner();
  EnPeople();
}

void Actor::DisablePeople() {
  if (!isEnable) return;
  isEnable = false;
  RemoveListenner();
  DisPeople();
}

void Actor::PlayerAnim(int animState) {
  if (host::Animator* a = anim.get()) a->SetInteger("State", animState);
}

void Actor::PlayerAnimByName(const std::string& name, float fade) {
  host::Animator* a = anim.get();
  if (!a) return;
  if (fade != 0)
    a->CrossFade(name, fade);
  else
    a->Play(name);
}

void Actor::StopAnim() {
  if (host::Animator* a = anim.get()) a->speed = 0;
}

void Actor::PauseAnim() {
  if (host::Animator* a = anim.get()) a->speed = 1;
}

void Actor::WaitAnimTime(const std::string& animName, std::function<void()> action, float offectTime) {
  for (const host::AnimationState& clip : animationClips)
    if (clip.name == animName) {
      startRoutine(Tools::DelayDeal(clip.length() - offectTime, std::move(action)));
      return;
    }
  if (action) action();
  host::logError("没有动画");
}
