#pragma once
// LoadBoj lives with the effect player in game/core.
#include "game/core/LoadBoj.h"
