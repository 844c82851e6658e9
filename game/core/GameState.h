#pragma once
// The game-state machine's states, as the pages and the flow controller see them.
enum class GameState : int { None = 0, Ready = 1, Start = 2, Pause = 3, Succ = 4, Fail = 5 };
