#pragma once
// The names of the game's clips. A clip named N is loaded from the asset path "Sound/" + N.

#include <string>

struct MusicName {
  static inline const std::string bgm = "bgm";  // the home page's music, looped
  static inline const std::string bomb = "bomb";
  static inline const std::string brick = "brick";
  static inline const std::string click = "click";  // the default button sound
  static inline const std::string error = "error";
  static inline const std::string fail = "fail";        // a lost level
  static inline const std::string success = "success";  // a won level
  static inline const std::string timing = "timing";
  static inline const std::string boom = "boom";  // an explosion
  static inline const std::string die = "die";    // a hostage's death
};
