#pragma once
// Script steps for the ad layer (docs/script.md, "Ad steps"): clicks on the house-ads overlays, waits and checks on
// them, and requests through AdDisplayer as the game would make them.
void RegisterAdScriptSteps();
