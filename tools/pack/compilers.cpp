// Asset kinds the pack builder knows, by file suffix. To teach it a new kind, add a row: the suffix, the kind the
// pack records and a function from the file's bytes to the payload (most kinds store the file as it is).
#include <algorithm>

#include "host/content/template.h"
#include "host/core/json.h"
#include "tools/pack/builder.h"

namespace inkway::pack {
namespace {
using host::content::AssetKind;

bool asIs(const std::string& bytes, Compiled& out, std::string&) {
  out.payload = bytes;
  return true;
}

bool jsonText(const std::string& bytes, Compiled& out, std::string& error) {
  if (!nlohmann::json::accept(bytes)) {
    error = "not valid JSON";
    return false;
  }
  out.payload = bytes;
  return true;
}

auto templateOf(AssetKind kind) {
  return [kind](const std::string& bytes, Compiled& out, std::string& error) {
    host::content::CompiledTemplate t;
    if (!host::content::compileTemplateSource(bytes, kind, t, error)) return false;
    out.payload = std::move(t.payload);
    out.includes = std::move(t.includes);
    return true;
  };
}
}  // namespace

const std::vector<Compiler>& compilers() {
  static const std::vector<Compiler> table = [] {
    std::vector<Compiler> t{
        {".template.json", AssetKind::Template, templateOf(AssetKind::Template)},
        {".scene.json", AssetKind::Scene, templateOf(AssetKind::Scene)},
        {".json", AssetKind::Text, jsonText},
        {".txt", AssetKind::Text, asIs},
        {".xml", AssetKind::Text, asIs},
        {".csv", AssetKind::Text, asIs},
        {".wav", AssetKind::Audio, asIs},
        {".ogg", AssetKind::Audio, asIs},
        {".png", AssetKind::Image, asIs},
        {".ttf", AssetKind::Font, asIs},
        {".otf", AssetKind::Font, asIs},
        {".ttc", AssetKind::Font, asIs},
        {".bin", AssetKind::Binary, asIs},
    };
    std::stable_sort(t.begin(), t.end(),
                     [](const Compiler& a, const Compiler& b) { return a.suffix.size() > b.suffix.size(); });
    return t;
  }();
  return table;
}

}  // namespace inkway::pack
