#pragma once
// Counts the dynamic_casts a benchmark's process makes: the program that links rtti_count.cpp answers the C++
// runtime's __dynamic_cast itself, counts the call and hands it on to the runtime's own.

#include <cstdint>

namespace bench {

/// dynamic_casts made so far by this process (every thread).
uint64_t dynamicCasts();

}  // namespace bench
