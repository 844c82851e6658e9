#pragma once
// The modes of a run of inkway, one per run (main.cpp checks that they exclude each other): the boot (no mode
// given), a level, autoplay, a showcase, the physics playground, one sound, a boot scene from a source file. The level
// checker (--check-levels) builds applications of its own (LevelCheck.h).

#include <string>

class Application;

struct Mode {
  int level = 0;  // --level N (0: none)
  bool autoplay = false;
  bool checkLevels = false;
  bool showcase = false;
  bool renderShowcase = false;
  bool physicsDemo = false;
  std::string playSound;  // --play-sound NAME
  std::string bootScene;  // --boot-scene FILE
  std::string replay;     // --replay FILE
};

/// Starts `mode` in `app` (before its first frame). `levels` is the number of built levels; `builtTree` says the
/// object storage is the built tree beside inkway (no --cdn), whose packs the boot then installs as the hot update
/// would. False (logged) when the mode cannot start: the run fails with exit code 1.
bool StartMode(Application& app, const Mode& mode, int levels, bool builtTree);
