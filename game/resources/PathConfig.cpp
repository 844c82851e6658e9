#include "game/resources/PathConfig.h"

std::string PathConfig::Format(const std::string& pattern, const std::string& name) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 3, "{0}") == 0) {
      out += name;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}
