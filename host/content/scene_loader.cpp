#include "host/content/scene_loader.h"

#include <deque>

#include "host/content/library.h"
#include "host/content/template.h"
#include "host/core/log.h"

namespace host::content {

void SceneLoads::add(std::shared_ptr<SceneLoad> load) { m_loads.push_back(std::move(load)); }

// Frame step 8: the first waiting load whose activation is allowed is built and handed to the engine, which opens it in
// step 10 of this frame.
void SceneLoads::onLateUpdate() {
  if (m_opening) return;
  for (auto it = m_loads.begin(); it != m_loads.end(); ++it) {
    std::shared_ptr<SceneLoad> load = *it;
    if (!load->m_allow) continue;
    m_loads.erase(it);
    std::unique_ptr<Scene> scene = load->m_template->buildScene(load->m_name);
    m_opening = true;
    m_engine.replaceScenes(std::move(scene), [this, load](Scene* opened) {
      m_opening = false;
      load->m_scene = opened;
      load->m_template.reset();
      load->m_op->complete();
    });
    return;
  }
}

std::shared_ptr<SceneLoad> loadSceneAsync(std::string name, bool allowActivation) {
  auto load = std::make_shared<SceneLoad>(name, allowActivation);
  std::shared_ptr<const Template> t = packLibrary().findScene(name);
  if (!t) t = resources().findTemplate("Scenes/" + name);
  if (!t || t->kind() != AssetKind::Scene) {
    logError("content: the scene \"" + name + "\" is neither in a loaded pack nor built in; nothing is loaded");
    load->m_failed = true;
    load->m_op->complete();
    return load;
  }
  SceneLoads* loads = findSystem<SceneLoads>();
  if (!loads) {
    logError("content: the scene \"" + name +
             "\" cannot load: no scene loader runs (the application adds "
             "host::content::SceneLoads to the engine)");
    load->m_failed = true;
    load->m_op->complete();
    return load;
  }
  load->m_template = std::move(t);
  loads->add(load);
  return load;
}

Scene* activeScene() {
  Engine* e = Engine::current();
  return e ? e->activeScene() : nullptr;
}

std::vector<Node*> rootNodes(const Scene& scene) {
  std::vector<Node*> out;
  for (auto& r : scene.roots())
    if (!r->destroyRequested()) out.push_back(r.get());
  return out;
}

}  // namespace host::content
