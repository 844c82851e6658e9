#pragma once
// The game's reference screen: the portrait phone screen its pages and levels are laid out for. The canvas scales
// from it (its UI units), a headless run defaults to it, and windows keep its aspect.

namespace host {

/// Width of the reference screen in pixels (UI units on the canvas).
inline constexpr int kReferenceWidth = 750;
/// Height of the reference screen in pixels (UI units on the canvas).
inline constexpr int kReferenceHeight = 1334;

}  // namespace host
