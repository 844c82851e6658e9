#include "host/audio/clip.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <optional>

#include "host/io/files.h"

namespace host::audio {
namespace {

std::atomic<uint64_t> g_nextClipId{1};

uint32_t readU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string name, std::vector<uint8_t> bytes, std::string* error) {
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name)));
  const uint8_t* b = bytes.data();
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    fail(error, "not a RIFF/WAVE file");
    return nullptr;
  }
  bool haveFormat = false;
  bool haveData = false;
  uint16_t blockAlign = 0;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= n && !(haveFormat && haveData)) {
    const uint8_t* chunk = b + pos;
    const size_t size = readU32(chunk + 4);
    const size_t body = pos + 8;
    if (size > n - body) {
      fail(error, std::string("truncated '") + std::string(reinterpret_cast<const char*>(chunk), 4) + "' chunk");
      return nullptr;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        fail(error, "format chunk too short");
        return nullptr;
      }
      uint16_t format = readU16(b + body);
      if (format == kFormatExtensible && size >= 26) format = readU16(b + body + 24);  // sub-format GUID's first word
      clip->m_channels = readU16(b + body + 2);
      clip->m_sampleRate = static_cast<int>(readU32(b + body + 4));
      blockAlign = readU16(b + body + 12);
      clip->m_bitsPerSample = readU16(b + body + 14);
      clip->m_float = format == kFormatFloat;
      const int bits = clip->m_bitsPerSample;
      const bool pcmOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool floatOk = format == kFormatFloat && bits == 32;
      if (!pcmOk && !floatOk) {
        fail(error, "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
        return nullptr;
      }
      if (clip->m_channels < 1 || clip->m_channels > 8 || clip->m_sampleRate < 1000 || clip->m_sampleRate > 384000 ||
          blockAlign != clip->m_channels * bits / 8) {
        fail(error, "inconsistent format chunk");
        return nullptr;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      clip->m_dataOffset = body;
      dataSize = size;
      haveData = true;
    }
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  if (!haveFormat || !haveData) {
    fail(error, haveFormat ? "no data chunk" : "no format chunk");
    return nullptr;
  }
  clip->m_frames = dataSize / blockAlign;
  clip->m_bytes = std::move(bytes);
  clip->m_id = g_nextClipId++;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::string& path, std::string* error) {
  std::string why;
  const std::optional<std::string> file = io::readFile(path, &why);
  if (!file) {
    fail(error, "cannot open " + path + " (" + why + ")");
    return nullptr;
  }
  std::vector<uint8_t> bytes(file->begin(), file->end());
  std::string stem = path.substr(path.find_last_of('/') + 1);
  stem = stem.substr(0, stem.find_last_of('.'));
  auto clip = fromWav(stem, std::move(bytes), &why);
  if (!clip) fail(error, path + ": " + why);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromBytes(std::string name, std::string_view bytes, std::string& error) {
  return fromWav(std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
}

float AudioClip::sample(uint64_t frame, int channel) const {
  if (frame >= m_frames || channel < 0 || channel >= m_channels) return 0.0f;
  const int width = m_bitsPerSample / 8;
  const uint8_t* p = m_bytes.data() + m_dataOffset + (frame * m_channels + channel) * width;
  switch (m_bitsPerSample) {
    case 8:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(readU16(p)) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      return v / 8388608.0f;
    }
    default: {
      uint32_t raw = readU32(p);
      if (m_float) {
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return f;
      }
      return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
    }
  }
}

}  // namespace host::audio
