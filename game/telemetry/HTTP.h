#pragma once
// The client of the maker's log server: the login with the device's identifiers, action logs for pages and videos,
// the start and settlement of a challenge (a level attempt) and the report of a finished video.
//
//   HTTP::NormalActionLog(NormalActionType::OpenPageStrength, "");   // {"action":"9006","groupName":"9",...}
//   HTTP::Login();
//
// Every request is one POST of a compact JSON object to the base URL plus a ConstURL path, with a time-out of
// `timeOut` seconds; it runs as a routine on the routine host (the game flow controller) and nothing waits for it.
// Where the server is: the run's RunOptions::logServer (inkway --log-server URL; "none" turns telemetry off), else the
// build setting "logServer"; the client appends "tqnzr/". With neither, telemetry is off: that is logged once and nothing is sent.
// docs/telemetry.md.
//
// Safety: the token and the device identifiers (imei, oaid, androidid, uuid) are masked in the log (the wire
// carries them unchanged) and are only ever sent over https or to a loopback host (IsLoopbackUrl); a request that
// would carry them over plain http elsewhere is refused and logged, and no request follows a redirect (a 3xx answer
// is no answer). An answer longer than kMaxAnswerBytes is a failed request; an answer with status 200 whose body is
// not a JSON object is logged and dropped: no callback runs, so the client's and the player's state stay as they
// were. A login token must pass IsAcceptableToken to be kept.
//
// All state and operations are class-level; the component only gives the client a place in the scene.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "game/ads/VideoADType.h"
#include "game/core/Singleton.h"
#include "game/telemetry/NormalActionType.h"
#include "game/telemetry/TelemetryData.h"
#include "game/telemetry/actions.h"
#include "host/core/routine.h"
#include "host/core/context.h"

/// The player record's `_token` and `_uuid`, which belong to a later subsystem: the application's wiring fills these
/// slots. Unset, they read "" and write nothing. The build settings (version, platform, log server) and the routine
/// host (the game flow controller) come from ResourceHost, which the flow controller fills.
struct TelemetryHooks {
  std::function<std::string()> readToken;
  std::function<std::string()> readUuid;
  /// Store into the player record and save it.
  std::function<void(const std::string&)> writeToken;
  std::function<void(const std::string&)> writeUuid;
};

class HTTP : public ComponentSingleton<HTTP> {
 public:
  /// Request time-out in seconds.
  static inline host::PerEngine<int32_t> timeOut = 5;
  /// The user number from the last login, as decimal text.
  static inline host::PerEngine<std::string> _userid;
  static inline host::PerEngine<std::string> _imei;
  static inline host::PerEngine<std::string> _oaid;
  static inline host::PerEngine<std::string> _andriodId;
  static inline host::PerEngine<std::string> _uuid;
  static inline host::PerEngine<std::string> _token;
  /// The advertising identifier of another platform: never set, always sent empty.
  static inline host::PerEngine<std::string> UserIDFA;
  /// The log server's base URL, ending in "tqnzr/"; "" while telemetry is off.
  static inline host::PerEngine<std::string> _url;
  static const std::map<VideoADType, actions> VideoActiondic;
  static const std::map<NormalActionType, actions> NormalActiondic;
  static inline host::PerEngine<std::string> _challegeLogKey;
  static inline host::PerEngine<int32_t> _isResurgence = 0;
  static inline host::PerEngine<int32_t> _isWeaponTrial = 0;
  static inline host::PerEngine<int32_t> _challegeStatus = 0;

  static inline host::PerEngine<TelemetryHooks> hooks;

  /// The base URL for `server` ("" stays ""): `server`, "/", "tqnzr/".
  static std::string BaseUrl(const std::string& server);
  /// Back to the initial state of a run (identifiers, token, challenge, the telemetry-off note); `_url` follows
  /// the settings again.
  static void Reset();

  /// Logs the player in with the saved (or a new) uuid and the device's identifiers; a successful answer stores
  /// the user number and the token, and the token in the player's save.
  static void Login();
  /// One action log: to addActionLogByNologin without a saved token, else to addActionLog with it first.
  static void addActionLog(actions act);
  /// The row of `actiontype` with `commonData`, through addActionLog.
  static void NormalActionLog(NormalActionType actiontype, const std::string& commonData);
  /// The row of `keys` with `num` = `state` and `commonData` = `infotext`; a type without a row logs and sends
  /// nothing.
  static void AddActionLogByVideoType(VideoADType keys, int state, const std::string& infotext);
  /// A finished video: the saved token and the ad manager's ecpm and ad id; the answer is dropped.
  static void videofinishi();
  /// Starts a challenge: the three challenge fields back to 0, the caller's record posted, the key of a
  /// successful answer kept in `_challegeLogKey`.
  static void StartChallegeLog(StartChallegeLogRequest request);
  /// Settles the running challenge with `_challegeLogKey` and the challenge fields.
  static void SendSettle();
  /// Posts a settle record; the answer is dropped.
  static void SettleChallegeLog(SettleChallegeLogRequest request);

  /// Writes `requestData` as JSON and starts its send routine; returns at once. The client's own operations use
  /// it (defined beside them in HTTP.cpp).
  template <class T, class R>
  static void Send(const R& requestData, std::function<void(const T&)> callback, const std::string& url);
  /// The send routine of one request.
  template <class T>
  static host::Routine SendData(std::string data, std::function<void(const T&)> callback, std::string url);

  /// The most bytes kept of the log server's answer (its answers are a few dozen bytes).
  static constexpr uint64_t kMaxAnswerBytes = 64 * 1024;
  /// The longest login token kept, in bytes.
  static constexpr size_t kMaxTokenBytes = 512;
  /// Whether plain http to `url` stays on this machine: its host is the name "localhost", an IPv4 address of
  /// 127.0.0.0/8 written as four decimal numbers, or [::1]. Anything else (127.1, 2130706433, a name that starts with
  /// "127.") is not.
  static bool IsLoopbackUrl(const std::string& url);
  /// Whether a login token may be kept: 1 to kMaxTokenBytes of letters, digits and "-._~+/=".
  static bool IsAcceptableToken(const std::string& token);

  /// Requests whose routine is still running.
  static int InFlight() { return s_inFlight; }
  /// `json` with the values of its token and identifier members masked, as the log shows it (text that is not a
  /// JSON object as it is, cut at 300 bytes).
  static std::string MaskForLog(const std::string& json);

 private:
  struct InFlightCount;
  static inline host::PerEngine<int> s_inFlight = 0;
  static inline host::PerEngine<bool> s_offLogged = false;
};
