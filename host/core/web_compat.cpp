// The browser build's stand-ins for what its C library declares but does not define.
#ifdef __EMSCRIPTEN__

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// getrandom(2) over getentropy (the page's crypto.getRandomValues), which gives at most 256 bytes a call.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < length) {
    const size_t n = std::min<size_t>(256, length - done);
    if (getentropy(out + done, n) != 0) return done ? static_cast<ssize_t>(done) : -1;
    done += n;
  }
  return static_cast<ssize_t>(done);
}

#endif
