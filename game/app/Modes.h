#pragma once
// The modes of a run of inkway, one per run (main.cpp checks that they exclude each other): the boot (no mode
// given), a level, autoplay, a showcase, the physics playground, one sound, a boot scene from a source file. The level
// checker (--check-levels) builds applications of its own (LevelCheck.h).

#include <cstdint>
#include <string>

class Application;

/// The largest --boot-scene source read, in bytes.
inline constexpr uint64_t kMaxBootSceneBytes = uint64_t(4) << 20;

struct Mode {
  int level = 0;  // --level N (0: none)
  bool autoplay = false;
  bool checkLevels = false;
  int randomStrokes = 0;   // --random-strokes N: the difficulty battery of --check-levels (0: none)
  bool precision = false;  // --precision: the near-guide battery of --check-levels
  int jobs = 0;            // --jobs N: the checker's threads (0: one per core)
  bool showcase = false;
  bool renderShowcase = false;
  bool physicsDemo = false;
  std::string playSound;  // --play-sound NAME
  std::string bootScene;  // --boot-scene FILE
  std::string replay;     // --replay FILE
};

/// Starts `mode` in `app` (before its first frame). `levels` is the number of built levels. Every mode that needs
/// the content packs gets them from the object storage through the hot update: the boot through its loading page
/// and prompts, --level, --autoplay and --play-sound with the size prompt accepted. False (logged) when the mode
/// cannot start: the run fails with exit code 1.
bool StartMode(Application& app, const Mode& mode, int levels);
