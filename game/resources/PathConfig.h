#pragma once
// Path patterns of assets loaded by name; {0} is the name.

#include <string>
#include <vector>

struct PathConfig {
  static inline const std::string MusicPath = "Sound/{0}";
  static inline const std::string EfPath = "Effect/{0}";
  static inline const std::string BoxPath = "Box/{0}";
  static inline const std::string FacePath = "Face/face{0}";
  static inline const std::vector<std::string> funBoxPath = {"Box/Box04", "Box/Ice", "Box/TNT", "Box/Wall"};

  /// `pattern` with every "{0}" replaced by `name`.
  static std::string Format(const std::string& pattern, const std::string& name);
};
