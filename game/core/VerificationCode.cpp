#include "game/core/VerificationCode.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace {

void fillRandom(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(out + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("VerificationCode: the OS gave no random bytes");
    }
    got += static_cast<size_t>(r);
  }
}

}  // namespace

std::string VerificationCode::SetDeleKey(int Length) {
  std::string code;
  if (Length <= 0) return code;
  code.reserve(static_cast<size_t>(Length));
  // Bytes of 248 or more are dropped so that each of the 62 characters is equally likely (248 = 4 * 62).
  constexpr unsigned kLimit = 256 - 256 % constant.size();
  uint8_t buffer[64];
  while (code.size() < static_cast<size_t>(Length)) {
    fillRandom(buffer, sizeof buffer);
    for (uint8_t b : buffer) {
      if (b >= kLimit) continue;
      code.push_back(constant[b % constant.size()]);
      if (code.size() == static_cast<size_t>(Length)) break;
    }
  }
  return code;
}
