#include "game/ads/AdSettings.h"

#include <filesystem>

#include "host/content/library.h"
#include "host/core/json.h"
#include "host/core/log.h"

namespace {

using Json = nlohmann::json;

const char* kAssetName = "Main_Settings";

bool readId(const Json& j, const char* key, AdId& out, std::string& error) {
  if (!j.contains(key)) return true;
  const Json& v = j[key];
  if (!v.is_object()) {
    error = std::string("\"") + key + "\" must be {\"IosId\": text, \"AndroidId\": text}";
    return false;
  }
  out.IosId = v.value("IosId", "");
  out.AndroidId = v.value("AndroidId", "");
  return true;
}

bool readSeconds(const Json& j, const char* key, float& out, std::string& error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_number() || j[key].get<double>() <= 0 || j[key].get<double>() > 600) {
    error = std::string("\"") + key + "\" must be a number of seconds above 0 (at most 600)";
    return false;
  }
  out = j[key].get<float>();
  return true;
}

}  // namespace

const char* AdNetworkName(AdNetwork n) {
  switch (n) {
    case AdNetwork::GroMore:
      return "GroMore";
    case AdNetwork::HouseAds:
      return "HouseAds";
    case AdNetwork::None:
      break;
  }
  return "None";
}

std::optional<AdNetwork> AdNetworkFromName(const std::string& name) {
  for (AdNetwork n : {AdNetwork::None, AdNetwork::GroMore, AdNetwork::HouseAds})
    if (name == AdNetworkName(n)) return n;
  return std::nullopt;
}

std::unique_ptr<Main_Settings> Main_Settings::Parse(const std::string& text, std::string& error) {
  const Json doc = host::json::parse(text, nullptr, /*allowComments=*/true);
  if (!doc.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto out = std::make_unique<Main_Settings>();
  if (!doc.contains("advertisingSettings")) return out;
  const Json& a = doc["advertisingSettings"];
  if (!a.is_object()) {
    error = "\"advertisingSettings\" must be an object";
    return nullptr;
  }
  AdSettings& s = out->advertisingSettings;
  if (a.contains("network")) {
    auto n = a["network"].is_string() ? AdNetworkFromName(a["network"].get<std::string>()) : std::nullopt;
    if (!n) {
      error = "\"network\" must be \"None\", \"GroMore\" or \"HouseAds\"";
      return nullptr;
    }
    s.network = *n;
  }
  if (a.contains("autoLoadDefaultAds")) {
    if (!a["autoLoadDefaultAds"].is_boolean()) {
      error = "\"autoLoadDefaultAds\" must be true or false";
      return nullptr;
    }
    s.autoLoadDefaultAds = a["autoLoadDefaultAds"].get<bool>();
  }
  if (a.contains("routeGameAds")) {
    if (!a["routeGameAds"].is_boolean()) {
      error = "\"routeGameAds\" must be true or false";
      return nullptr;
    }
    s.routeGameAds = a["routeGameAds"].get<bool>();
  }
  if (a.contains("groMore")) {
    const Json& g = a["groMore"];
    if (!g.is_object()) {
      error = "\"groMore\" must be an object";
      return nullptr;
    }
    struct Field {
      const char* key;
      void (AdGroMoreSetting::*set)(AdId);
    };
    const Field fields[] = {{"appId", &AdGroMoreSetting::AppId},
                            {"defaultBannerAdId", &AdGroMoreSetting::DefaultBannerAdId},
                            {"defaultInterstitialAdId", &AdGroMoreSetting::DefaultInterstitialAdId},
                            {"defaultRewardedAdId", &AdGroMoreSetting::DefaultRewardedAdId},
                            {"fullVideoAdId", &AdGroMoreSetting::FullVideoAdId},
                            {"openingAdId", &AdGroMoreSetting::OpeningAdId}};
    for (const Field& f : fields) {
      AdId id;
      if (!readId(g, f.key, id, error)) return nullptr;
      (s.groMore.*f.set)(std::move(id));
    }
    if (g.contains("bannerAutoShow"))
      s.groMore.BannerAutoShow(g["bannerAutoShow"].is_boolean() && g["bannerAutoShow"].get<bool>());
  }
  if (a.contains("houseAds")) {
    const Json& h = a["houseAds"];
    if (!h.is_object()) {
      error = "\"houseAds\" must be an object";
      return nullptr;
    }
    if (!readSeconds(h, "rewardedSeconds", s.houseAds.rewardedSeconds, error) ||
        !readSeconds(h, "fullScreenSeconds", s.houseAds.fullScreenSeconds, error) ||
        !readSeconds(h, "openingSeconds", s.houseAds.openingSeconds, error))
      return nullptr;
  }
  return out;
}

Main_Settings& Main_Settings::Instance() {
  if (!sInstance) {
    // A build without the asset runs with empty settings; only a damaged one is worth a message.
    std::optional<std::string> text;
    if (std::filesystem::exists(host::content::resources().fileFor(kAssetName)))
      text = host::content::resources().text(kAssetName);
    std::string error;
    if (text) sInstance = Parse(*text, error);
    if (text && !sInstance)
      host::logError(std::string("The ad settings \"") + kAssetName + "\" are unusable (" + error +
                     "): ads run with empty settings");
    if (!sInstance) sInstance = std::make_unique<Main_Settings>();
  }
  return **sInstance;
}
