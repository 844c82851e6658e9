#pragma once
// Failure feedback: after a loss, the next attempt at the same level shows where the last one went wrong, faintly,
// until the player starts to draw: the last stroke as a thin translucent outline and a small cross where the car died
// or stalled. Built by the level controller under the level it belongs to, so it goes with the level.

#include <vector>

#include "host/core/math.h"

namespace host {
class Node;
}

namespace level {

/// What a lost attempt leaves for the next one at the same level.
struct FailureHint {
  int level = 0;                   // 0: nothing to show
  std::vector<host::Vec2> stroke;  // the laid blocks, on the stroke plane
  host::Vec2 mark{0};              // where the car died or stalled (kept inside the view)
};

/// Builds the hint's nodes under `parent` (a node "LastAttempt" with the outline and the cross) and answers it.
host::Node* buildFailureHint(host::Node* parent, const FailureHint& hint);

}  // namespace level
