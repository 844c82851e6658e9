#pragma once
// Drawing: turns the player's finger stroke into a physical body. Lives on the gaming scene's main camera.
//
// While drawing is allowed, every frame the finger is down a ray goes from the camera through the touch point;
// where it meets a drawable surface ("createwall", "WinFlage", "FlageBlue") a block is laid on the depth plane
// z = 6.5, at least `createdis` from the previous one, under one stroke node per attempt, and joined to the previous
// block by a generated mesh (conectmesh). Lifting the finger releases the stroke (it falls as one body made of its
// blocks' colliders) and starts the car.
//
// Input is sampled every frame, but blocks are laid and the stroke is released in the fixed step that follows, so an
// attempt depends on the fixed steps alone, never on the frame rate: each hit waits in a queue for the next fixed
// step, and so does the release. A segment between two consecutive points that passes through a collider that is
// not drawable (a wall, the ground, a car, a hazard) ends the stroke there: nothing is ever joined through a body.
//
// States: idle (iscanDraw clear) -> armed by LeaveLoadend -> drawing (a stroke node exists) -> released by the
// pointer going up -> idle again at InitDraw (clean-up or restart).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/EventCallBack.h"
#include "game/level/AttemptRecord.h"
#include "host/content/template.h"
#include "host/core/camera_math.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/physics/world.h"

class TyreMove;

class DrawLine : public host::Component {
 public:
  /// World z of the plane every block lies on.
  static constexpr float kPlaneZ = 6.5f;

  void onCreated() override;
  void onDestroyed() override;
  void update() override;
  /// Lays the hits sampled since the last fixed step and applies a pending release (or a recorded attempt's).
  void fixedUpdate() override;

  /// The level is in place: resets, arms drawing, readies the car and the level controller.
  void LeaveLoadend();
  /// Resets drawing for a new attempt (the stroke nodes themselves go with destroyallLineandLeave) and places the car.
  void InitDraw();
  /// Starts the car.
  void Drawend();
  /// The first touch's position in pixels (bottom-left origin), z = 0.
  static host::Vec3 GetScreenTouchPos();
  void StartDraw(host::Vec3 createpos, bool forcecreate);
  void createnewline();
  void createmesh(host::Vec3 createpos, bool forcecreate);
  bool iscancreatemesh(host::Vec3 createpos, bool forcecreate) const;
  void Raycs(host::Vec3 screenpos);
  /// Releases every stroke: dynamic, with gravity.
  void createcolliderbylist();
  /// Joins the block just laid to the previous block of its stroke: turns both along the segment, stretches the new
  /// one to span it and builds the eight-vertex joining mesh "contant" between them.
  void conectmesh(host::Node* obj);
  /// Orders four corner points in place: by x ascending (stable), then each pair with the higher point first.
  static std::vector<host::Vec3>& SortVec(std::vector<host::Vec3>& list);
  /// Whether the straight segment between two stroke-plane points passes through a collider that is not drawable
  /// (the stroke is not joined across it). `blocker` names what is in the way.
  bool segmentBlocked(host::Vec3 from, host::Vec3 to, std::string* blocker = nullptr) const;
  /// Plays `record`'s stroke in this attempt instead of the pointer: each block at its fixed step, the release at
  /// its step. The level must be armed (its attempt at step 0) when it starts.
  void playRecorded(const AttemptRecord& record);
  /// The length of the attempt's stroke so far, block to block (world units): the ink it used.
  float inkUsed() const;
  /// The stroke met an obstacle or used the level's ink budget and ends there: nothing more is laid until the next
  /// attempt.
  bool strokeEnded() const { return m_strokeEnded; }
  /// The field of view fitted to a screen of w × h pixels: widened for screens narrower than 750:1334.
  static float FittedFieldOfView(float fieldOfView, float w, float h);

  std::shared_ptr<const host::content::Template> meshbox;
  std::shared_ptr<const host::content::Template> Line;
  std::vector<host::Weak<host::Node>> LineList;
  std::vector<std::vector<host::Vec3>> pointsList;
  host::Weak<TyreMove> Carcontro;
  bool isMousePressed = false;
  bool iscanDraw = true;
  bool iscreateline = true;
  /// Local scale of each new block; z is also the depth of the joining mesh. A setting.
  host::Vec3 boxscal{0.2f, 0.1f, 2.0f};
  /// The forward direction shared by the blocks of a stroke.
  host::Vec3 defltv3{0, 0, 1};
  /// Minimum distance (world units) between consecutive blocks. A setting.
  float createdis = 0.25f;
  host::Vec3 lastcreatepos{0};
  host::Vec3 m_startPos{0};
  host::Vec3 m_endPos{0};
  host::Ray ray;
  host::physics::RaycastHit hit;

 private:
  /// The drawable point under a screen position, if any (no point while a UI control holds the selection).
  bool drawableHit(host::Vec3 screenpos, host::Vec3& point);
  /// The release: the stroke falls, drawing ends, the car drives.
  void release();

  EventCallBack<> m_onLeaveLoadEnd;
  struct InkLength {
    size_t points = 0;  // points of the list summed so far
    double length = 0;
  };
  mutable std::vector<InkLength> m_inkLengths;  // per list of pointsList: the length inkUsed() last summed
  std::vector<host::Vec3> m_pendingHits;  // sampled this frame, laid at the next fixed step
  bool m_pendingRelease = false;
  bool m_strokeEnded = false;
  std::optional<AttemptRecord> m_replay;
  host::Weak<host::Node> m_loggedSelection;  // the UI control whose name was logged for this press
  size_t m_replayNext = 0;
};
