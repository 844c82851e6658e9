// A --script file: parsed and checked step by step, as inkway does before the first frame.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "host/input/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  host::input::ScriptRunner::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  return 0;
}
