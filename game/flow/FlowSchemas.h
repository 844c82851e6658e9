#pragma once
// Makes the boot node's managers settable from templates: GameEnter, GameMgr, timeaxismanager, and the level
// controller and the vibration switch that sit with them (unless their own subsystems have registered them
// already). Call once at start, after the pages' and sound's schemas, before the boot scene loads.

void RegisterFlowSchemas();
