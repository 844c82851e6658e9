#pragma once
// What every program that runs the game (inkway, the level checker and autoplay, level tests and benchmarks) sets up
// once the engine exists: connections between subsystems that do not know each other, and every component type
// templates may name.

namespace host::physics {
class Layers;
}

/// Connects the sound manager to the player's save (its switches) and to the asset loader (its clips), the table
/// loader's retry question to the message box and the ad manager's toasts to the tip view.
void wireGameServices();

/// Registers every component type of the host facilities and the game's subsystems with the template schemas;
/// `layers` are the physics layers template layer names resolve to. Registers once per process; later calls (every
/// application that starts) find them registered.
void RegisterGameSchemas(const host::physics::Layers& layers);
