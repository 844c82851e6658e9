// The DES-encrypted local data as the device's preferences give it: Base64, then DES, then the JSON inside.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/core/DESEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  DESEncoder::FromBase64(text, bytes);
  const std::string plain = DESEncoder::Decrypt(text);
  // What decrypts must encrypt back to a text that decrypts to it again.
  if (plain != DESEncoder::kDecryptFailed) {
    const std::string again = DESEncoder::Encrypt(plain);
    if (again != DESEncoder::kEncryptFailed && DESEncoder::Decrypt(again) != plain) __builtin_trap();
  }
  return 0;
}
