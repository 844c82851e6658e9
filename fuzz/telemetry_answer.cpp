// A log server's answer (or any body the telemetry client logs): read and shown with its identifiers masked, as
// the client logs each answer before it reads the members it wants.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "game/telemetry/HTTP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  HTTP::MaskForLog(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
