#include "host/content/manifest.h"
#include "host/core/json.h"

namespace host::content {

std::shared_ptr<Manifest> Manifest::fromPayload(std::string_view payload, std::string& error) {
  using Json = nlohmann::json;
  Json doc = host::json::parse(payload);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("packs") || !doc["packs"].is_object()) {
    error = "the manifest is not an object with a \"packs\" object";
    return nullptr;
  }
  std::map<std::string, std::vector<std::string>> packs;
  for (auto it = doc["packs"].begin(); it != doc["packs"].end(); ++it) {
    if (!it.value().is_array()) {
      error = "the manifest's entry for \"" + it.key() + "\" is not a list of packs";
      return nullptr;
    }
    std::vector<std::string> deps;
    for (auto& d : it.value()) {
      if (!d.is_string()) {
        error = "the manifest's entry for \"" + it.key() + "\" lists something that is not a pack name";
        return nullptr;
      }
      deps.push_back(d.get<std::string>());
    }
    packs.emplace(it.key(), std::move(deps));
  }
  return std::make_shared<Manifest>(std::move(packs));
}

std::string Manifest::toPayload() const {
  nlohmann::json packs = nlohmann::json::object();
  for (auto& [name, deps] : m_packs) packs[name] = deps;
  return nlohmann::json{{"packs", packs}}.dump(1, '\t') + "\n";
}

std::vector<std::string> Manifest::allPacks() const {
  std::vector<std::string> out;
  for (auto& [name, deps] : m_packs) out.push_back(name);
  return out;
}

const std::vector<std::string>* Manifest::dependencies(std::string_view packName) const {
  auto it = m_packs.find(std::string(packName));
  return it == m_packs.end() ? nullptr : &it->second;
}

}  // namespace host::content
