#pragma once
// Script steps of the game flow (inkway --script FILE; see docs/script.md):
//
//   {"wait_scene": "GameScene"}       waits until that scene is the active scene; "timeout": N (frames, default
//                                     600) fails the run when it has waited that long
//
// Network answers arrive in wall-clock time while a headless run's frames go by as fast as they can, so waits that
// span a download want a generous timeout.

/// Adds the steps to the script runner. Call before a script is loaded.
void RegisterFlowScriptSteps();
