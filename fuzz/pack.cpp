// Pack files as they come from the device's storage or a download: the header checks, then the asset inside
// (text, template or scene from its compiled CBOR form, manifest), as the pack manager would decode it.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "host/content/manifest.h"
#include "host/content/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The damaged pack as it is, and the same bytes resealed with a valid header and checksum, so the fuzzer gets
  // past the checksum to the payload decoders.
  if (auto pack = host::content::decodePack(bytes, "fuzz.ab")) pack->asset();
  if (size >= 1) {
    const auto kind = static_cast<host::content::AssetKind>(data[0] % 8);
    const std::string payload = bytes.substr(1);
    if (auto pack = host::content::decodePack(host::content::encodePack(kind, "Fuzz", "P/Fuzz", payload), "fuzz.ab"))
      pack->asset();
    std::string error;
    host::content::Manifest::fromPayload(payload, error);
  }
  return 0;
}
