#include "game/resources/GameConfig.h"

#include <cctype>
#include <filesystem>

#include "game/core/RunOptions.h"
#include "host/content/library.h"
#include "host/core/json.h"
#include "host/core/log.h"

namespace {
std::string fileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(hex[c >> 4]);
      url.push_back(hex[c & 15]);
    }
  }
  return url;
}

std::string withSlash(std::string url) {
  if (!url.empty() && url.back() != '/') url.push_back('/');
  return url;
}
}  // namespace

std::string PlatName(Plat plat) {
  switch (plat) {
    case Plat::Win:
      return "Win";
    case Plat::IOS:
      return "IOS";
    case Plat::Android:
      return "Android";
    case Plat::douyin:
      return "douyin";
  }
  return "Win";
}

std::optional<Plat> ParsePlat(std::string_view text) {
  for (Plat p : {Plat::Win, Plat::IOS, Plat::Android, Plat::douyin})
    if (text == PlatName(p) || text == std::to_string(static_cast<int>(p))) return p;
  return std::nullopt;
}

std::string PlatFolder(Plat plat) {
  switch (plat) {
    case Plat::IOS:
      return "iOS";
    case Plat::Android:
      return "Android";
    case Plat::douyin:
      return "douyin";
    case Plat::Win:
      return "";
  }
  return "";
}

std::string SceneTypeName(SceneType type) { return type == SceneType::GameStart ? "GameStart" : "GameScene"; }

std::optional<SceneType> ParseSceneType(std::string_view text) {
  for (SceneType t : {SceneType::GameStart, SceneType::GameScene})
    if (text == SceneTypeName(t) || text == std::to_string(static_cast<int>(t))) return t;
  return std::nullopt;
}

GameConfig::GameConfig() { UseEndpoint(Endpoint()); }

void GameConfig::UseEndpoint(const std::string& baseUrl) {
  configTable = withSlash(baseUrl) + "gmvrt_kiln/{0}_{1}_{2}/";
  bundleTable = withSlash(baseUrl) + "gmvrt_kiln/{0}/Fire/{1}/{2}/";
}

std::string GameConfig::DefaultEndpoint() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(host::content::runtimeDir(), ec);
  return fileUrl((ec ? std::filesystem::path(host::content::runtimeDir()) : dir).lexically_normal().string() + "/cdn/");
}

std::string GameConfig::FileUrl(const std::string& path) { return fileUrl(path); }

std::string GameConfig::Endpoint() {
  const std::string& url = RunOptions::current().cdn;
  return url.empty() ? DefaultEndpoint() : withSlash(url);
}

void GameConfig::SetEndpoint(std::string baseUrl) { RunOptions::current().cdn = std::move(baseUrl); }

std::optional<GameConfig> GameConfig::FromJson(std::string_view text, std::string* error) {
  using Json = nlohmann::json;
  auto fail = [&](const std::string& why) -> std::optional<GameConfig> {
    if (error) *error = why;
    return std::nullopt;
  };
  Json j = host::json::parse(text, nullptr, /*allowComments=*/true);
  if (j.is_discarded() || !j.is_object()) return fail("the build settings are not a JSON object");
  GameConfig c;
  const bool endpointSet = !RunOptions::current().cdn.empty();
  if (j.contains("cdn")) {
    if (!j["cdn"].is_string()) return fail("\"cdn\" must be a URL text");
    // --cdn wins over the record's endpoint.
    if (!endpointSet && !j["cdn"].get<std::string>().empty()) c.UseEndpoint(j["cdn"].get<std::string>());
  }
  auto text_ = [&](const char* key, std::string& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
  };
  auto flag = [&](const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return false;
    out = j[key].get<bool>();
    return true;
  };
  for (auto [key, field] : {std::pair<const char*, std::string*>{"version", &c.version},
                            {"gameKey", &c.gameKey},
                            {"configTable", &c.configTable},
                            {"bundleTable", &c.bundleTable},
                            {"logServer", &c.logServer}})
    if (!text_(key, *field)) return fail(std::string("\"") + key + "\" must be a text");
  for (auto [key, field] :
       {std::pair<const char*, bool*>{"useHotPath", &c.useHotPath}, {"enableDebug", &c.enableDebug}})
    if (!flag(key, *field)) return fail(std::string("\"") + key + "\" must be true or false");
  auto enumText = [&](const char* key) -> std::optional<std::string> {
    if (!j.contains(key)) return std::nullopt;
    if (j[key].is_string()) return j[key].get<std::string>();
    if (j[key].is_number_integer()) return std::to_string(j[key].get<int64_t>());
    return std::string("?");
  };
  if (auto p = enumText("plat")) {
    auto plat = ParsePlat(*p);
    if (!plat) return fail("\"plat\" must be Win, IOS, Android or douyin");
    c.plat = *plat;
  }
  if (auto s = enumText("menuScene")) {
    auto scene = ParseSceneType(*s);
    if (!scene) return fail("\"menuScene\" must be GameStart or GameScene");
    c.menuScene = *scene;
  }
  return c;
}

GameConfig GameConfig::LoadBuilt() {
  std::optional<std::string> text = host::content::resources().text("build/GameConfig");
  if (!text) {
    host::logError("build settings: the built-in GameConfig is missing; using the defaults");
    return GameConfig();
  }
  std::string error;
  std::optional<GameConfig> c = FromJson(*text, &error);
  if (!c) {
    host::logError("build settings: " + error + "; using the defaults");
    return GameConfig();
  }
  return *c;
}
