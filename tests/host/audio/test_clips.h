#pragma once
// Clips for audio tests, rendered by sox into a temporary folder (the same tool the game's sounds are built with).

#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/audio/clip.h"
#include "tests/support/process.h"

namespace inkway_test {

/// Renders `seconds` of a sine at `hz` (16-bit mono, 44.1 kHz) and loads it as a clip named `name`.
inline host::audio::ClipPtr soxTone(const std::string& name, double seconds, double hz = 440) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("inkway-tones-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / (name + ".wav")).string();
  if (runProgram({"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", path, "synth", std::to_string(seconds), "sine",
                  std::to_string(hz), "vol", "0.5"}) != 0)
    return nullptr;
  auto clip = host::audio::AudioClip::loadFile(path);
  fs::remove(path);
  return clip;
}

}  // namespace inkway_test
