#pragma once
// Connects subsystems that do not know each other: the sound manager to the player's save and the asset loader. Called once by every program that runs the game (inkway, the
// level checker, end-to-end tests) after the engine exists.
void wireGameServices();
