#pragma once
// The level's guide path "Xuxian": the stroke that solves the level, shown as a white dashed line once its tip has
// been earned. The same points drive the draw_guide script step, the autoplay and the level checker, so a guide
// path that no longer wins its level is caught by the checker.

#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"

class GuidePath : public host::Component {
 public:
  /// The path's corner points in the node's own space (the level template places the node at the origin); the
  /// path is the polyline through them, on the stroke plane.
  std::vector<host::Vec3> points;
  /// Length of each dash and of each gap between dashes, world units.
  float dash = 0.32f;
  float gap = 0.22f;
  /// Thickness of a dash.
  float width = 0.12f;
  /// Material of the dashes.
  std::string material = "Guide";

  /// The most dashes a path lays and the most points resampled() gives: a path that would need more (points far
  /// outside any level) is cut there, with an error.
  static constexpr size_t kMostDashes = 4096;
  static constexpr size_t kMostPoints = 100000;

  /// Builds the dashes (child nodes named "dash") along the path.
  void onCreated() override;
  /// The corner points in world space.
  std::vector<host::Vec3> worldPoints() const;
  /// Points along the path `spacing` apart (world units, both ends included), in world space.
  std::vector<host::Vec3> resampled(float spacing) const;
};
