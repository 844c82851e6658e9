#include "bench/rtti_count.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<uint64_t> g_casts{0};

using DynamicCast = void* (*)(const void*, const void*, const void*, std::ptrdiff_t);

DynamicCast runtimeCast() {
  static const DynamicCast next = [] {
    auto* f = reinterpret_cast<DynamicCast>(dlsym(RTLD_NEXT, "__dynamic_cast"));
    if (!f) {
      std::fprintf(stderr, "rtti_count: the C++ runtime's __dynamic_cast was not found\n");
      std::abort();
    }
    return f;
  }();
  return next;
}

}  // namespace

// The Itanium C++ ABI's entry point for every dynamic_cast the compiler does not resolve itself (the type
// arguments are __class_type_info pointers; they are only passed on here).
extern "C" void* __dynamic_cast(const void* object, const void* fromType, const void* toType, std::ptrdiff_t hint) {
  g_casts.fetch_add(1, std::memory_order_relaxed);
  return runtimeCast()(object, fromType, toType, hint);
}

namespace bench {

uint64_t dynamicCasts() { return g_casts.load(std::memory_order_relaxed); }

}  // namespace bench
