#pragma once
// Scene loads: building a scene from a scene template and opening it in place of every open scene.
//
//   auto load = host::content::loadSceneAsync("GamingScene");   // found in a loaded pack or built in
//   co_await load->op();                                         // the new scene is open (or the load failed)
//
// The scene template comes from a loaded scene pack whose scene has that name (PackLibrary::findScene), else from
// the built-in resource "Scenes/<name>". The scene is built and handed to the engine in frame step 8 of a frame in
// which its activation is allowed, and takes effect in step 10 of that frame: every open scene is destroyed except
// the nodes marked persistent, the new one becomes the active scene and its components get their created and enabled
// hooks, then the load completes. A load whose activation is not allowed waits (progress 0.9) until it is. Loads
// take effect one per frame, in the order they were asked for. A scene that cannot be found is a failed load with
// a log line: nothing is replaced.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/core/engine.h"
#include "host/core/routine.h"

namespace host::content {

class Template;

class SceneLoad {
 public:
  SceneLoad(std::string name, bool allowActivation) : m_name(std::move(name)), m_allow(allowActivation) {}
  const std::string& sceneName() const { return m_name; }
  /// Completes once the scene is open, or at once when the load failed.
  const AsyncOp& op() const { return m_op; }
  bool isDone() const { return m_op->done(); }
  bool failed() const { return m_failed; }
  /// 0.9 while the scene waits to be shown, 1 once it is open (or failed).
  float progress() const { return isDone() ? 1.0f : 0.9f; }
  bool allowSceneActivation() const { return m_allow; }
  void setAllowSceneActivation(bool allow) { m_allow = allow; }
  /// The opened scene (nullptr before, or when the load failed).
  Scene* scene() const { return m_scene; }

 private:
  friend class SceneLoads;
  friend std::shared_ptr<SceneLoad> loadSceneAsync(std::string name, bool allowActivation);
  std::string m_name;
  bool m_allow;
  bool m_failed = false;
  bool m_submitted = false;
  Scene* m_scene = nullptr;
  std::shared_ptr<const Template> m_template;
  AsyncOp m_op = makeAsyncOp();
};

/// The frame-loop system that opens scene loads, one per frame, in the order asked for. The application adds it
/// (engine.add<SceneLoads>()); loadSceneAsync fails (logged) without one.
class SceneLoads final : public System {
 public:
  explicit SceneLoads(Engine& engine) : m_engine(engine) {}
  void add(std::shared_ptr<SceneLoad> load);
  void onLateUpdate() override;

 private:
  Engine& m_engine;
  std::deque<std::shared_ptr<SceneLoad>> m_loads;
  bool m_opening = false;  // a scene was handed to the engine and opens at the end of this frame
};

/// Starts a load of the scene `name` that replaces every open scene (see the top of this file).
std::shared_ptr<SceneLoad> loadSceneAsync(std::string name, bool allowActivation = true);

/// The active scene of the current engine.
Scene* activeScene();
/// Root nodes of a scene, in order.
std::vector<Node*> rootNodes(const Scene& scene);

}  // namespace host::content
