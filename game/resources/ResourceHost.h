#pragma once
// What the resource managers take from the game flow controller, which belongs to a later subsystem: the build
// settings and the component their routines run on. GameMgr fills both when it is created:
//
//   ResourceHost::config = gameConfig;
//   ResourceHost::routines = host::weak<host::Component>(this);
//
// Tests set them to any record and any live component. Pack and scene loads started while `routines` is absent or
// destroyed cannot run: they are logged and answer nothing.

#include "game/resources/GameConfig.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/core/context.h"

struct ResourceHost {
  static inline host::PerEngine<GameConfig> config;
  static inline host::PerEngine<host::Weak<host::Component>> routines;
};
