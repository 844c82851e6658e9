#include "game/core/Tools.h"

#include "game/core/RecycleMgr.h"
#include "host/content/pack.h"
#include "host/content/template.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_burst.h"
#include "host/render/screen.h"

namespace {

const std::string kEffectPath = "Effect/{0}";

// Sets up an effect node, from the pool or new: parent, pose, particles, timed return, the caller's callback.
void placeEffect(host::Node* e, const std::string& path, host::Vec3 pos, host::Vec3 angle, host::Node* par,
                 float recycleTime, const std::function<void(LoadBoj)>& callBack, bool isLocal) {
  e->setParent(par);
  if (isLocal) {
    e->setLocalPosition(pos);
    e->setLocalEulerAngles(angle);
  } else {
    e->setPosition(pos);
    e->setEulerAngles(angle);
  }
  Tools::PlayEffect(e);
  if (recycleTime > 0) {
    AutoRecycle* back = e->getComponent<AutoRecycle>();
    if (!back) {
      back = e->addComponent<AutoRecycle>();
      back->SetPath(path);
    }
    back->DoRecycle(recycleTime);
  }
  if (callBack) callBack(LoadBoj{path, host::Weak<host::Node>(e)});
}

}  // namespace

host::Routine Tools::DelayDeal(float time, std::function<void()> action) {
  co_await host::waitSeconds(time);
  if (action) action();
}

host::Routine Tools::GetAssetByResource(std::shared_ptr<host::content::PackRead> request,
                                        std::function<void(std::shared_ptr<const host::content::Template>)> action) {
  if (!request) co_return;
  co_await request->op;
  std::shared_ptr<const host::content::Template> loaded;
  if (request->pack) loaded = request->pack->assetAs<host::content::Template>();
  if (action) action(std::move(loaded));
}

void Tools::PlayEffectByName(const std::string& eName, host::Vec3 pos, host::Vec3 angle, host::Node* par,
                             float recycleTime, std::function<void(LoadBoj)> callBack, bool isLocal) {
  std::string path = kEffectPath;
  path.replace(path.find("{0}"), 3, eName);
  if (RecycleMgr* pool = RecycleMgr::Instance())
    if (host::Node* pooled = pool->GetGo(path)) {
      pooled->setActive(true);
      placeEffect(pooled, path, pos, angle, par, recycleTime, callBack, isLocal);
      return;
    }
  if (!effectSource->load) {
    host::logError("No effect source is wired: the effect " + path + " is not shown");
    return;
  }
  host::Weak<host::Node> parent(par);
  const bool hadParent = par != nullptr;
  effectSource->load(path, [=](EffectTemplate t) {
    if (!effectSource->mapPresent || !effectSource->mapPresent()) return;
    if (hadParent && !parent.live()) {
      host::logError("特效父物体不存在!");
      return;
    }
    if (!t) return;  // the loader has said why
    host::Node* e = t->instantiate(parent.get());
    if (e) placeEffect(e, path, pos, angle, parent.get(), recycleTime, callBack, isLocal);
  });
}

void Tools::PlayEffect(host::Node* go) {
  if (!go) return;
  if (auto* burst = go->getComponent<host::render::ParticleBurst>()) burst->play();
  for (const auto& c : go->children()) PlayEffect(c.get());
}

void Tools::ShaderRecover(host::Node* obj) {
  if (!obj) return;
  std::vector<host::render::MeshRenderer*> renderers;
  obj->getComponentsInChildren<host::render::MeshRenderer>(renderers, false);
  for (host::render::MeshRenderer* r : renderers)
    for (const host::render::MaterialPtr& m : r->materials())
      if (m)
        if (const host::render::ShaderInfo* s = host::render::findShader(m->shader().name)) m->setShader(s);
}

int Tools::GetKeyboardHeight() {
  const KeyboardWindows& windows = keyboardWindows;
  if (!windows.present || !windows.inputDecorHeight || !windows.displayHeight || !windows.visibleFrameHeight) return 0;
  if (!windows.present()) return 0;
  const std::optional<int> decor = windows.inputDecorHeight();
  const std::optional<int> display = windows.displayHeight();
  const std::optional<int> visible = windows.visibleFrameHeight();
  if (!decor || !display || !visible) return 0;
  return *decor + *display - *visible;
}

host::Vec2 Tools::WorldToUGUIPosition(host::Vec3 worldPosition, host::Vec2 canvasSize,
                                      const host::render::Camera& gameCamera) {
  const host::Vec3 screen = gameCamera.worldToScreenPoint(worldPosition);
  const host::Vec2 pixels = host::render::screenSize();
  const host::Vec2 viewport(pixels.x > 0 ? screen.x / pixels.x : 0, pixels.y > 0 ? screen.y / pixels.y : 0);
  host::logError("viewport position (" + std::to_string(viewport.x) + ", " + std::to_string(viewport.y) + ")");
  const host::Vec2 result = viewport * canvasSize;
  host::logInfo("canvas position (" + std::to_string(result.x) + ", " + std::to_string(result.y) + ")");
  return result;
}
