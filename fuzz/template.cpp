// Template and scene sources as the pack builder reads them from content/, then loaded as the game loads them.
#include <cstdint>
#include <string>

#include "fuzz/quiet.h"
#include "host/content/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (auto kind : {host::content::AssetKind::Template, host::content::AssetKind::Scene}) {
    host::content::CompiledTemplate compiled;
    std::string error;
    if (!host::content::compileTemplateSource(text, kind, compiled, error)) continue;
    host::content::Template::fromPayload(compiled.payload, "P/Fuzz", kind, error, {});
  }
  return 0;
}
