#pragma once
// What every harness does once before its first input: the readers log every refusal, which is the point, but
// printing millions of lines would only slow the fuzzer down.
#include "host/core/log.h"

inline void fuzzQuiet() {
  static const bool once = [] {
    host::setLogToStderr(false);
    return true;
  }();
  (void)once;
}
