#pragma once
// Audio clips: a sound the game can play, decoded from a RIFF/WAVE file (16-bit, 24-bit, 32-bit or 8-bit PCM, or
// 32-bit float) held in memory.
//
// A clip keeps the file's bytes as they came (the mixer backend decodes them for its device) and the facts read from
// its header, so a clip's length is known without an audio device: the null backend uses it to say when a sound
// has finished. Clips are shared: a source and every sound it is playing hold the clip alive.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/asset.h"

namespace host::audio {

/// An audio clip; packs of kind audio decode to it once registerAudio() has run.
class AudioClip final : public content::Asset {
 public:
  /// Reads a WAVE file's bytes. On a malformed or unsupported file returns nullptr and, when `error` is given,
  /// says what is wrong in it.
  static std::shared_ptr<AudioClip> fromWav(std::string name, std::vector<uint8_t> bytes, std::string* error = nullptr);
  /// Reads a WAVE file from disk; the clip is named after the file's stem. nullptr (and `error`) on failure.
  static std::shared_ptr<AudioClip> loadFile(const std::string& path, std::string* error = nullptr);
  /// The same for the payload of a pack (the asset decoder's form).
  static std::shared_ptr<AudioClip> fromBytes(std::string name, std::string_view bytes, std::string& error);

  /// Frames per second.
  int sampleRate() const { return m_sampleRate; }
  int channels() const { return m_channels; }
  int bitsPerSample() const { return m_bitsPerSample; }
  bool isFloat() const { return m_float; }
  /// Number of sample frames (one sample per channel each).
  uint64_t frames() const { return m_frames; }
  /// Seconds at pitch 1.
  double length() const { return m_sampleRate > 0 ? static_cast<double>(m_frames) / m_sampleRate : 0.0; }
  /// The whole WAVE file.
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  /// Unique for the life of the process; backends key their decoded copies by it.
  uint64_t id() const { return m_id; }

  /// Sample value of `frame` on `channel`, scaled to [-1, 1] (for analysis and tests; not for playback).
  float sample(uint64_t frame, int channel = 0) const;

 private:
  explicit AudioClip(std::string name) : content::Asset(std::move(name), content::AssetKind::Audio) {}
  std::vector<uint8_t> m_bytes;
  size_t m_dataOffset = 0;  // first byte of the sample data inside m_bytes
  int m_sampleRate = 0;
  int m_channels = 0;
  int m_bitsPerSample = 0;
  bool m_float = false;
  uint64_t m_frames = 0;
  uint64_t m_id = 0;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

/// Teaches the content system the audio facility: audio packs decode to AudioClip, and templates may carry
/// "AudioSource" components (fields volume, pitch, mute, loop, playOnAwake). Safe to call more than once.
void registerAudio();

}  // namespace host::audio
