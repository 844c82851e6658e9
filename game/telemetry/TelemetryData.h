#pragma once
// The log server's paths and the records sent to and read from it.
//
// Wire format: a request is one compact JSON object with the record's members in the order of its Fields, every
// value a JSON string ("" for none), sent as UTF-8 with Content-Type: application/json. An answer is read as a JSON
// object: members are matched to fields by name, unknown members are ignored, missing ones keep their initial value.
// docs/telemetry.md has every path's request and answer.

#include <cstdint>
#include <string>
#include <tuple>

#include "game/core/StoredFields.h"

/// The paths under the server's base URL (HTTP::_url), appended as they are.
struct ConstURL {
  static constexpr const char* Login = "common/userLoginImei";
  static constexpr const char* StartChallegeLog = "game/addStartChallegeLog";
  static constexpr const char* SettleChallegeLog = "game/addSettleChallegeLog";
  static constexpr const char* addActionLog = "userActionLog/addActionLog";
  static constexpr const char* addActionLogByNologin = "userActionLog/addActionLogByNologin";
  static constexpr const char* videofinishi = "game/videoCallBack";
};

/// Every request record: fields of text only.
struct RequestData {};

/// Every answer record. `error` is filled by the client on a network error; the server need not send it.
struct ResponseData {
  std::string error;
};

struct LoginRequest : RequestData {
  std::string idfa, imei, oaid, androidid, uuid, userType, clientVersion;
  static constexpr auto Fields = std::make_tuple(
      Stored("idfa", &LoginRequest::idfa), Stored("imei", &LoginRequest::imei), Stored("oaid", &LoginRequest::oaid),
      Stored("androidid", &LoginRequest::androidid), Stored("uuid", &LoginRequest::uuid),
      Stored("userType", &LoginRequest::userType), Stored("clientVersion", &LoginRequest::clientVersion));
};

struct LoginResponse : ResponseData {
  int64_t userId = 0;
  int64_t gameLevel = 0;
  std::string channelId;
  int64_t isNewUser = 0;
  std::string token;
  static constexpr auto Fields =
      std::make_tuple(Stored("error", &LoginResponse::error), Stored("userId", &LoginResponse::userId),
                      Stored("gameLevel", &LoginResponse::gameLevel), Stored("channelId", &LoginResponse::channelId),
                      Stored("isNewUser", &LoginResponse::isNewUser), Stored("token", &LoginResponse::token));
};

struct addActionLogRequest : RequestData {
  std::string token, action, groupName, num, commonData;
  static constexpr auto Fields =
      std::make_tuple(Stored("token", &addActionLogRequest::token), Stored("action", &addActionLogRequest::action),
                      Stored("groupName", &addActionLogRequest::groupName), Stored("num", &addActionLogRequest::num),
                      Stored("commonData", &addActionLogRequest::commonData));
};

struct addActionLogByNologinRequest : RequestData {
  std::string action, groupName, num, commonData;
  static constexpr auto Fields = std::make_tuple(Stored("action", &addActionLogByNologinRequest::action),
                                                 Stored("groupName", &addActionLogByNologinRequest::groupName),
                                                 Stored("num", &addActionLogByNologinRequest::num),
                                                 Stored("commonData", &addActionLogByNologinRequest::commonData));
};

/// The answer of the action logs and the video report.
struct CodeResponse : ResponseData {
  int64_t code = 0;
};
struct addActionLogResponse : CodeResponse {
  static constexpr auto Fields =
      std::make_tuple(Stored("error", &addActionLogResponse::error), Stored("code", &addActionLogResponse::code));
};
struct addActionLogByNologinResponse : CodeResponse {
  static constexpr auto Fields = std::make_tuple(Stored("error", &addActionLogByNologinResponse::error),
                                                 Stored("code", &addActionLogByNologinResponse::code));
};

struct videofinishiRequest : RequestData {
  std::string token, videtype, adId, ecpm;
  static constexpr auto Fields =
      std::make_tuple(Stored("token", &videofinishiRequest::token), Stored("videtype", &videofinishiRequest::videtype),
                      Stored("adId", &videofinishiRequest::adId), Stored("ecpm", &videofinishiRequest::ecpm));
};
struct videofinishiResponse : CodeResponse {
  static constexpr auto Fields =
      std::make_tuple(Stored("error", &videofinishiResponse::error), Stored("code", &videofinishiResponse::code));
};

struct StartChallegeLogRequest : RequestData {
  std::string token, gameLevelId, userFighting;
  static constexpr auto Fields = std::make_tuple(Stored("token", &StartChallegeLogRequest::token),
                                                 Stored("gameLevelId", &StartChallegeLogRequest::gameLevelId),
                                                 Stored("userFighting", &StartChallegeLogRequest::userFighting));
};
struct StartChallegeLogResponse : ResponseData {
  std::string challegeLogKey;
  static constexpr auto Fields = std::make_tuple(Stored("error", &StartChallegeLogResponse::error),
                                                 Stored("challegeLogKey", &StartChallegeLogResponse::challegeLogKey));
};

struct SettleChallegeLogRequest : RequestData {
  std::string token, challegeLogKey, isResurgence, isWeaponTrial, useUniqueSkillCount, challegeStatus, maxChapter,
      gameLevelId;
  static constexpr auto Fields =
      std::make_tuple(Stored("token", &SettleChallegeLogRequest::token),
                      Stored("challegeLogKey", &SettleChallegeLogRequest::challegeLogKey),
                      Stored("isResurgence", &SettleChallegeLogRequest::isResurgence),
                      Stored("isWeaponTrial", &SettleChallegeLogRequest::isWeaponTrial),
                      Stored("useUniqueSkillCount", &SettleChallegeLogRequest::useUniqueSkillCount),
                      Stored("challegeStatus", &SettleChallegeLogRequest::challegeStatus),
                      Stored("maxChapter", &SettleChallegeLogRequest::maxChapter),
                      Stored("gameLevelId", &SettleChallegeLogRequest::gameLevelId));
};
struct SettleChallegeLogResponse : ResponseData {
  static constexpr auto Fields = std::make_tuple(Stored("error", &SettleChallegeLogResponse::error));
};
