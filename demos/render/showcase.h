#pragma once
// A level-like scene built from primitives, in the game's look: sky, ground with a gap, platforms, a toy car, a
// drawn stroke of blocks joined by small meshes, and a confetti burst. The app shows it with --render-showcase;
// the rendering tests and benchmarks draw it.

#include <vector>

#include "host/core/engine.h"
#include "host/render/camera.h"

namespace host::render {

struct ShowcaseOptions {
  int staticBoxes = 200;   // platforms and crates
  int strokeBlocks = 500;  // blocks of the drawn stroke (joined by strokeBlocks - 1 meshes)
  bool confetti = true;
};

struct Showcase {
  Node* root = nullptr;
  Camera* camera = nullptr;
  Node* stroke = nullptr;
};

/// Builds the scene under a new root node of the engine's active scene. Materials come from
/// MaterialLibrary::global() when it has the game's ("Ink", "Ground", ...); otherwise from the look's palette.
Showcase buildShowcase(Engine& engine, const ShowcaseOptions& options = {});

/// Adds a stroke of `blocks` blocks along a gentle wave from `start`, each block a cube of scale (0.2, 0.1, 2)
/// on z = 6.5, consecutive blocks joined by one 8-vertex mesh each, as the drawing code lays them.
Node* buildStroke(Engine& engine, Node* parent, int blocks, Vec2 start, float spacing);

}  // namespace host::render
