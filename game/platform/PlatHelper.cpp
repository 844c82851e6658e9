#include "game/platform/PlatHelper.h"

#include <filesystem>

#include "game/resources/GameConfig.h"
#include "host/content/library.h"
#include "game/core/RunOptions.h"
#include "host/core/json.h"
#include "host/core/log.h"


PlatHelper* PlatHelper::ins() {
  if (!s_settingsRead) {
    s_settingsRead = true;
    LoadSettings();
  }
  if (!s_instance) s_instance = std::make_unique<PlatHelper>();
  return s_instance.get();
}

PlatHelper::PlatHelper() {
  const std::string company = get_uft8(*companynamefull);
  // Both members carry the full company name: the document server expects it so.
  privacyUrl = hostOrDefault(*privacyHost) + "/kxAppCommon/privacy.html?company=" + company + "&app_name=" + company;
  agreementUrl = hostOrDefault(*agreementHost) + "/app/common/agreement.html?app_name=" + get_uft8(*softname);
}

std::string PlatHelper::get_uft8(std::string_view text) {
  // Two digits for every byte: a decoder reads "%A" as a broken escape, so a line feed is "%0A".
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    out.push_back('%');
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

void PlatHelper::OnYinSiClick() {
  if (openWebPage)
    openWebPage(privacyUrl);
  else
    host::logWarning("PlatHelper: no web view page to open " + privacyUrl);
}

void PlatHelper::OnUserClick() {
  if (openWebPage)
    openWebPage(agreementUrl);
  else
    host::logWarning("PlatHelper: no web view page to open " + agreementUrl);
}

bool PlatHelper::LoadSettings() {
  const std::optional<std::string> text = host::content::resources().text("build/PlatHelper");
  if (!text) return true;
  std::string why;
  const nlohmann::json j = host::json::parse(*text, &why);
  if (!j.is_object()) {
    host::logError("PlatHelper: build/PlatHelper is not a JSON object" + (why.empty() ? "" : " (" + why + ")") +
                   "; the built-in names stay");
    return false;
  }
  bool ok = true;
  const auto read = [&](const char* name, std::string& into) {
    if (!j.contains(name)) return;
    if (j[name].is_string())
      into = j[name].get<std::string>();
    else {
      host::logError(std::string("PlatHelper: build/PlatHelper: \"") + name + "\" is not a text");
      ok = false;
    }
  };
  read("softname", softname);
  read("companynamefull", companynamefull);
  read("companyname", companyname);
  read("privacyHost", privacyHost);
  read("agreementHost", agreementHost);
  return ok;
}

void PlatHelper::SetHostOverride(std::string url) {
  RunOptions::current().legalHost = std::move(url);
  s_instance->reset();
}

std::string PlatHelper::DefaultHost() {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::absolute(host::content::runtimeDir(), ec);
  return GameConfig::FileUrl(
      (ec ? std::filesystem::path(host::content::runtimeDir()) : dir).lexically_normal().string() + "/legal");
}

void PlatHelper::Reset() {
  s_instance->reset();
  s_settingsRead = false;
}

std::string PlatHelper::hostOrDefault(const std::string& host) {
  const std::string& chosen = RunOptions::current().legalHost;
  std::string h = !chosen.empty() ? chosen : host.empty() ? DefaultHost() : host;
  while (!h.empty() && h.back() == '/') h.pop_back();
  return h;
}
