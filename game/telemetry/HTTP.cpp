#include "game/telemetry/HTTP.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "game/ads/AdMgr.h"
#include "game/core/RunOptions.h"
#include "game/core/VerificationCode.h"
#include "game/resources/ResourceHost.h"
#include "host/core/component.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/io/http.h"
#include "host/platform/activity.h"
#include "host/platform/device_id.h"

namespace {

using Json = nlohmann::ordered_json;

// Members whose values identify the player or the device: masked in the log, never sent over plain http to a host
// that is not loopback.
constexpr const char* kSecretMembers[] = {"token", "imei", "oaid", "androidid", "uuid"};

std::string mask(const std::string& value) {
  if (value.empty()) return value;
  // Long enough values keep three characters, so two log lines can still be told apart.
  return value.size() >= 12 ? value.substr(0, 3) + "***" : "***";
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <class R>
Json toJson(const R& record) {
  Json j = Json::object();
  ForEachStoredField<R>([&](const auto& field) { j[field.name] = record.*(field.member); });
  return j;
}

template <class R>
bool carriesSecrets(const R& record) {
  bool secret = false;
  ForEachStoredField<R>([&](const auto& field) {
    for (const char* name : kSecretMembers)
      if (std::string_view(field.name) == name && !(record.*(field.member)).empty()) secret = true;
  });
  return secret;
}

// A field from a member of the answer; a member of another kind leaves the field as it was.
void readMember(const Json& value, std::string& out) {
  if (value.is_string()) out = value.get<std::string>();
}
void readMember(const Json& value, int64_t& out) {
  if (value.is_number_integer()) {
    out = value.get<int64_t>();
  } else if (value.is_string()) {
    try {
      size_t used = 0;
      const std::string text = value.get<std::string>();
      const long long n = std::stoll(text, &used);
      if (used == text.size()) out = n;
    } catch (const std::exception&) {
    }
  }
}

template <class T>
std::optional<T> readAnswer(const std::string& body) {
  Json j = host::json::parseOrdered(body);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  T t;
  ForEachStoredField<T>([&](const auto& field) {
    if (auto it = j.find(field.name); it != j.end()) readMember(*it, t.*(field.member));
  });
  return t;
}

// Whether `url` may carry identifiers: https anywhere, plain http only to this machine.
bool safeForSecrets(const std::string& url) {
  if (url.rfind("https://", 0) == 0) return true;
  return HTTP::IsLoopbackUrl(url);
}

// Four decimal numbers of 0 to 255 (no leading zeros, no other form) whose first is 127.
bool loopbackIpv4(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (true) {
    size_t digits = 0;
    int value = 0;
    while (digits < host.size() && host[digits] >= '0' && host[digits] <= '9' && digits < 3)
      value = value * 10 + (host[digits++] - '0');
    if (digits == 0 || value > 255 || (digits > 1 && host[0] == '0')) return false;
    if (first < 0) first = value;
    host.remove_prefix(digits);
    if (++parts == 4) return host.empty() && first == 127;
    if (host.empty() || host[0] != '.') return false;
    host.remove_prefix(1);
  }
}

std::string token() { return HTTP::hooks->readToken ? HTTP::hooks->readToken() : std::string(); }

}  // namespace

const std::map<VideoADType, actions> HTTP::VideoActiondic = {
    {VideoADType::BuyStrengthVideo, actions(1, "购买体力视频", 8001, "8", 1, "")},
    {VideoADType::InfinitiStrengthVideo, actions(2, "无限体力视频", 8002, "8", 1, "")},
    {VideoADType::UnLockHeroVideo, actions(3, "解锁英雄视频", 8003, "8", 1, "")},
    {VideoADType::ReliveAD, actions(4, "复活英雄视频", 8004, "8", 1, "")},
    {VideoADType::TryEquipAD, actions(5, "开局试用武器视频", 8005, "8", 1, "")},
    {VideoADType::EndForceAD, actions(6, "结束强拉视频", 8006, "8", 1, "")},
};

const std::map<NormalActionType, actions> HTTP::NormalActiondic = {
    {NormalActionType::OpenPageRead, actions(1, "打开首页", 9001, "9", 1, "")},
    {NormalActionType::OpenPageGame, actions(1, "打开游戏页面", 9002, "9", 1, "")},
    {NormalActionType::OpenPageGameOver, actions(1, "打开结算页面", 9003, "9", 1, "")},
    {NormalActionType::OpenPageRelive, actions(1, "打开复活页面", 9004, "9", 1, "")},
    {NormalActionType::OpenPageUnlockHero, actions(1, "打开结算选英雄页面", 9005, "9", 1, "")},
    {NormalActionType::OpenPageStrength, actions(1, "打开买体力页面", 9006, "9", 1, "")},
    {NormalActionType::OpenPageTryEquip, actions(1, "打开开局武器页面", 9007, "9", 1, "")},
    {NormalActionType::OpenPageRank, actions(1, "打开排行榜页面", 9010, "9", 1, "")},
    {NormalActionType::ChoseHero, actions(1, "选则英雄", 9008, "9", 1, "")},
    {NormalActionType::UnlockHero, actions(1, "解锁英雄", 9009, "9", 1, "")},
};

// Counts a send routine from its start to its end, however it ends (its frame is destroyed then).
struct HTTP::InFlightCount {
  InFlightCount() { ++HTTP::s_inFlight; }
  ~InFlightCount() { --HTTP::s_inFlight; }
  InFlightCount(const InFlightCount&) = delete;
  InFlightCount& operator=(const InFlightCount&) = delete;
};

bool HTTP::IsLoopbackUrl(const std::string& url) {
  if (url.size() < 7 || !std::equal(url.begin(), url.begin() + 7, "http://", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      }))
    return false;
  std::string_view authority(url);
  authority.remove_prefix(7);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view rest;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    rest = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    rest = host.substr(colon);
    host = host.substr(0, colon);
  }
  // What follows the host is a port or nothing.
  if (!rest.empty() && (rest[0] != ':' || rest.size() > 6 ||
                        !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })))
    return false;
  std::string lower(host);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "localhost" || lower == "[::1]" || loopbackIpv4(lower);
}

bool HTTP::IsAcceptableToken(const std::string& token) {
  if (token.empty() || token.size() > kMaxTokenBytes) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~+/=").find(c) != std::string_view::npos;
  });
}

std::string HTTP::BaseUrl(const std::string& server) {
  return server.empty() ? std::string() : (server.back() == '/' ? server : server + "/") + "tqnzr/";
}

void HTTP::Reset() {
  _url->clear();
  _userid->clear();
  _imei->clear();
  _oaid->clear();
  _andriodId->clear();
  _uuid->clear();
  _token->clear();
  _challegeLogKey->clear();
  _isResurgence = 0;
  _isWeaponTrial = 0;
  _challegeStatus = 0;
  s_offLogged = false;
}

std::string HTTP::MaskForLog(const std::string& json) {
  Json j = host::json::parseOrdered(json);
  // Not JSON (an error page, say): shown as it came, cut short.
  if (j.is_discarded() || !j.is_object()) return json.size() > 300 ? json.substr(0, 300) + "..." : json;
  for (const char* name : kSecretMembers)
    if (auto it = j.find(name); it != j.end() && it->is_string()) *it = mask(it->get<std::string>());
  return dump(j);
}

template <class T>
host::Routine HTTP::SendData(std::string data, std::function<void(const T&)> callback, std::string url) {
  InFlightCount counted;
  host::logInfo("地址..." + url);
  host::logInfo("发送的东西.." + MaskForLog(data));
  host::io::HttpRequest post;
  post.method = "POST";
  post.url = url;
  post.body = std::move(data);
  post.headers = {{"Content-Type", "application/json"}};
  post.timeoutSeconds = static_cast<double>(timeOut);
  post.maxBodyBytes = kMaxAnswerBytes;
  // A redirect could take the identifiers anywhere: the 3xx answer is the answer, and it is no login.
  post.followRedirects = false;
  host::io::HttpRef request = host::io::http().send(std::move(post), ResourceHost::routines.get());
  co_await request;
  const host::io::HttpResult& result = request->result();
  host::logInfo(std::to_string(result.status));
  if (result.isNetworkError()) {
    if (callback) {
      T answer;
      answer.error = result.error;
      callback(answer);
    }
    co_return;
  }
  if (result.outcome != host::io::HttpOutcome::Response || result.status != 200 || !callback) co_return;
  host::logInfo("返回的东西.." + MaskForLog(result.body));
  std::optional<T> answer = readAnswer<T>(result.body);
  if (!answer) {
    host::logError("telemetry: the answer from " + url + " is not a JSON object; ignored");
    co_return;
  }
  callback(*answer);
}

namespace {
// `_url` from the settings, before every operation builds its address.
// `--log-server none` turns telemetry off whatever the build settings say.
void followSettings() {
  const std::string& chosen = RunOptions::current().logServer;
  if (chosen == "none") {
    HTTP::_url->clear();
    return;
  }
  HTTP::_url = HTTP::BaseUrl(chosen.empty() ? ResourceHost::config->logServer : chosen);
}
}  // namespace

template <class T, class R>
void HTTP::Send(const R& requestData, std::function<void(const T&)> callback, const std::string& url) {
  if (_url->empty()) {
    if (!s_offLogged)
      host::logInfo("telemetry: off (no log server: set \"logServer\" in the build settings or --log-server URL)");
    s_offLogged = true;
    return;
  }
  if (carriesSecrets(requestData) && !safeForSecrets(url)) {
    host::logError("telemetry: not sending identifiers over plain http to a host that is not this machine: " + url +
                   " (use https)");
    if (callback) {
      T refused;
      refused.error = "refused: plain http to a host that is not loopback";
      callback(refused);
    }
    return;
  }
  host::Component* routineHost = ResourceHost::routines.get();
  if (!routineHost) {
    host::logError("telemetry: no routine host (the game flow controller); dropped a request to " + url);
    return;
  }
  routineHost->startRoutine(SendData<T>(dump(toJson(requestData)), std::move(callback), url));
}

void HTTP::Login() {
  followSettings();
  host::logInfo("登录...");
  const std::string saved = hooks->readUuid ? hooks->readUuid() : std::string();
  if (saved.empty()) {
    _uuid = VerificationCode::SetDeleKey(40);
    if (hooks->writeUuid) hooks->writeUuid(_uuid);
  } else {
    _uuid = saved;
  }
  _imei = host::platform::deviceIdentifier();
  const Plat plat = ResourceHost::config->plat;
  if (plat == Plat::Android || plat == Plat::IOS) {
    if (auto* activity = host::engine().find<host::platform::ActivityBridge>()) {
      _oaid = activity->callString("getIdentifierForIdentifier");
      _andriodId = activity->callString("returnandrioid");
    } else {
      host::logError("telemetry: no activity bridge; the OAID and Android id stay as they were");
    }
    host::logInfo("_oaid--->>>" + mask(_oaid));
    host::logInfo("_andriodId--->>>" + mask(_andriodId));
  }
  LoginRequest request;
  request.imei = _imei;
  request.oaid = _oaid;
  request.androidid = _andriodId;
  request.uuid = _uuid;
  request.userType = "0";
  request.clientVersion = ResourceHost::config->version;
  request.idfa = UserIDFA;
  Send<LoginResponse>(
      request,
      [](const LoginResponse& answer) {
        if (!answer.error.empty()) return;
        // An answer without a token is no login: keeping the saved one beats wiping it.
        if (answer.token.empty()) {
          host::logError("telemetry: the login answer carries no token; the saved one stays");
          return;
        }
        if (!IsAcceptableToken(answer.token)) {
          host::logError("telemetry: the login answer's token is not 1 to " + std::to_string(kMaxTokenBytes) +
                         " letters, digits or \"-._~+/=\" (" + std::to_string(answer.token.size()) +
                         " bytes); refused, the saved one stays");
          return;
        }
        _userid = std::to_string(answer.userId);
        _token = answer.token;
        if (hooks->writeToken) hooks->writeToken(answer.token);
      },
      *_url + ConstURL::Login);
}

void HTTP::addActionLog(actions act) {
  followSettings();
  const std::string saved = token();
  if (saved.empty()) {
    host::logInfo("无登录打点");
    addActionLogByNologinRequest request;
    request.action = std::to_string(act.action);
    request.groupName = act.groupName;
    request.num = std::to_string(act.num);
    request.commonData = act.commonData;
    Send<addActionLogByNologinResponse>(request, {}, *_url + ConstURL::addActionLogByNologin);
  } else {
    host::logInfo("有登录打点");
    addActionLogRequest request;
    request.token = saved;
    request.action = std::to_string(act.action);
    request.groupName = act.groupName;
    request.num = std::to_string(act.num);
    request.commonData = act.commonData;
    Send<addActionLogResponse>(request, {}, *_url + ConstURL::addActionLog);
  }
}

void HTTP::NormalActionLog(NormalActionType actiontype, const std::string& commonData) {
  auto it = NormalActiondic.find(actiontype);
  if (it == NormalActiondic.end() || it->second.id == 0) return;
  actions act = it->second;
  act.setcomondata(commonData);
  addActionLog(act);
}

void HTTP::AddActionLogByVideoType(VideoADType keys, int state, const std::string& infotext) {
  auto it = VideoActiondic.find(keys);
  if (it == VideoActiondic.end()) {
    host::logWarning("telemetry: no action row for video type " + std::to_string(static_cast<int>(keys)) +
                     "; nothing sent");
    return;
  }
  if (it->second.id == 0) return;
  actions act = it->second;
  act.setstate(state);
  act.setcomondata(infotext);
  addActionLog(act);
}

void HTTP::videofinishi() {
  followSettings();
  videofinishiRequest request;
  request.token = token();
  request.ecpm = AdMgr::instance().GetVideoEcpm();
  request.adId = AdMgr::instance().GetVideoritID();
  Send<videofinishiResponse>(request, {}, *_url + ConstURL::videofinishi);
}

void HTTP::StartChallegeLog(StartChallegeLogRequest request) {
  followSettings();
  _isResurgence = 0;
  _isWeaponTrial = 0;
  _challegeStatus = 0;
  host::logInfo("挑战开始...");
  Send<StartChallegeLogResponse>(
      request,
      [](const StartChallegeLogResponse& answer) {
        if (answer.error.empty()) _challegeLogKey = answer.challegeLogKey;
      },
      *_url + ConstURL::StartChallegeLog);
}

void HTTP::SendSettle() {
  SettleChallegeLogRequest request;
  request.token = token();
  request.challegeLogKey = _challegeLogKey;
  request.isResurgence = std::to_string(_isResurgence);
  request.isWeaponTrial = std::to_string(_isWeaponTrial);
  request.useUniqueSkillCount = "0";
  request.challegeStatus = std::to_string(_challegeStatus);
  request.maxChapter = "0";
  SettleChallegeLog(request);
}

void HTTP::SettleChallegeLog(SettleChallegeLogRequest request) {
  followSettings();
  host::logInfo("挑战结束...");
  Send<SettleChallegeLogResponse>(request, {}, *_url + ConstURL::SettleChallegeLog);
}
