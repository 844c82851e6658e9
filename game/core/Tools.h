#pragma once
// Small helpers shared by every subsystem.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/LoadBoj.h"
#include "host/core/math.h"
#include "host/core/routine.h"
#include "host/core/context.h"

namespace host {
class Node;
namespace content {
class Template;
class PackRead;
}  // namespace content
namespace render {
class Camera;
}
}  // namespace host

class Tools {
 public:
  /// A routine for the caller to start on one of its own components: waits `time` seconds of game time, then
  /// calls `action` when given.
  static host::Routine DelayDeal(float time, std::function<void()> action);

  /// Reads a table document (a JSON array of row objects) into rows of T, in document order. Defined with the
  /// row base in game/resources/DataConfigBase.h, which callers include.
  template <class T, class Json>
  static std::vector<T> SerializeData(const Json& jsonData);

  /// Calls `callBack` when it is given.
  template <class F, class... A>
  static void HandleFun(const F& callBack, A&&... args) {
    if (callBack) callBack(std::forward<A>(args)...);
  }

  /// (max − min) × val + min, not clamped.
  static float Lerp(float min, float max, float val) { return (max - min) * val + min; }

  /// A routine that waits until `request` (a read of a built-in resource) is done, then calls `action` with the
  /// template it read (nullptr when it failed), when `action` is given.
  static host::Routine GetAssetByResource(std::shared_ptr<host::content::PackRead> request,
                                          std::function<void(std::shared_ptr<const host::content::Template>)> action);

  using EffectTemplate = std::shared_ptr<const host::content::Template>;
  /// Where the effect player gets its templates and learns whether a level map is in place. The game wires both
  /// (game/app): templates from the asset loader, the map from MapMgr. Unwired, no effect is ever shown.
  struct EffectSource {
    std::function<void(const std::string& path, std::function<void(EffectTemplate)> done)> load;
    std::function<bool()> mapPresent;
  };
  static inline host::PerEngine<EffectSource> effectSource;

  /// Shows the effect "Effect/<eName>" under `par` at `pos` with Euler angles `angle` (local values when
  /// `isLocal`, world values otherwise) and starts its particles. A pooled node of that path is used when the pool
  /// has one; otherwise the template is loaded and instantiated (nothing, when the map has gone meanwhile; the
  /// error "特效父物体不存在!" when `par` has gone). With `recycleTime` above 0 the node returns to the pool that many
  /// seconds of game time later. `callBack` gets the path and the node.
  static void PlayEffectByName(const std::string& eName, host::Vec3 pos, host::Vec3 angle, host::Node* par,
                               float recycleTime = 0, std::function<void(LoadBoj)> callBack = nullptr,
                               bool isLocal = true);
  /// Starts the particle bursts of `go` and then of every node below it, in child order.
  static void PlayEffect(host::Node* go);

  /// For every mesh renderer on the active nodes of `obj`'s subtree, gives its materials the shader that the
  /// renderer finds under the same name (after materials were made before their shaders were known).
  void ShaderRecover(host::Node* obj);

  /// What the phone's windows tell about the soft keyboard, in pixels; an answer is nothing when its platform call
  /// fails. On Android the host's player object answers: its game view, and the text-input window it shows with the
  /// keyboard. A desktop wires nothing: it shows no soft keyboard.
  struct KeyboardWindows {
    /// Both the game view and the text-input window exist.
    std::function<bool()> present;
    /// The height of the text-input window's decor view.
    std::function<std::optional<int>()> inputDecorHeight;
    /// The display's full height (its real size, system bars included).
    std::function<std::optional<int>()> displayHeight;
    /// The height of the game view's visible display frame (what the keyboard and the bars leave of it).
    std::function<std::optional<int>()> visibleFrameHeight;
  };
  static inline host::PerEngine<KeyboardWindows> keyboardWindows;

  /// The soft keyboard's height in pixels: the input window's decor view plus the display's full height minus the
  /// game view's visible frame; 0 when a window is missing, a call fails or nothing is wired (the desktop).
  static int GetKeyboardHeight();

  /// Where a world point appears on a canvas of `canvasSize` UI units: its viewport position through
  /// `gameCamera` (0 to 1 from the bottom left) times the canvas size.
  static host::Vec2 WorldToUGUIPosition(host::Vec3 worldPosition, host::Vec2 canvasSize,
                                        const host::render::Camera& gameCamera);
};
