#pragma once
// The game's names and its two legal documents: the privacy policy and the user agreement.
//
//   PlatHelper::ins()->OnYinSiClick();                  // the privacy policy in the web view page
//   PlatHelper::ins()->OnUserClick();                   // the user agreement
//   PlatHelper::companyname;                            // shown on the real-name page
//
// The names and the two document hosts are build settings (content/build/PlatHelper.json, the built-in resource
// "build/PlatHelper"). A host left "" is the file:// tree legal/ built beside the executable, so the documents open
// offline; `inkway --legal-host URL` (SetHostOverride) puts both documents on another server, such as inkway-docs.
//
//   privacyUrl    <privacyHost>/kxAppCommon/privacy.html?company=<full company name>&app_name=<full company name>
//   agreementUrl  <agreementHost>/app/common/agreement.html?app_name=<app name>
//
// Every query value is written by get_uft8: each UTF-8 byte as "%" and two upper-case hex digits.
//
// Opening a document goes through the slot openWebPage, which the game's wiring points at the web view page
// (PageWebView); unwired it logs the address and does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include "host/core/context.h"

class PlatHelper {
 public:
  /// The app's display name.
  static inline host::PerEngine<std::string> softname = std::string("Inkway");
  /// The maker's full company name.
  static inline host::PerEngine<std::string> companynamefull = std::string("Inkway");
  /// The maker's short company name.
  static inline host::PerEngine<std::string> companyname = std::string("Inkway");
  /// The minimum age in years for real-name verification.
  static inline host::PerEngine<int32_t> minyear = 4;
  /// Scheme, host and port of each document ("" for the legal/ tree beside the executable).
  static inline host::PerEngine<std::string> privacyHost;
  static inline host::PerEngine<std::string> agreementHost;

  /// Opens a document address in the web view page (the wiring sets it).
  static inline host::PerEngine<std::function<void(const std::string& url)>> openWebPage;

  /// Whether the screen has a notch (nothing sets it).
  bool isLiuHai = false;
  std::string privacyUrl;
  std::string agreementUrl;

  /// The one instance, made on first use (with the build settings read then).
  static PlatHelper* ins();
  /// Builds the two addresses from the settings.
  PlatHelper();

  /// Every UTF-8 byte of `text` as "%XX" (two upper-case hex digits), letters and digits included.
  static std::string get_uft8(std::string_view text);

  void Init() {}
  /// Opens the privacy policy.
  void OnYinSiClick();
  /// Opens the user agreement.
  void OnUserClick();
  bool IsMidLiuHai() const { return isLiuHai; }

  /// Reads the build settings (the built-in "build/PlatHelper"); members it lacks keep their values. False, logged,
  /// when the resource is there but unreadable.
  static bool LoadSettings();
  /// Both document hosts for this run ("" goes back to the settings); the next ins() builds the addresses anew.
  static void SetHostOverride(std::string url);
  /// The file:// URL of the legal/ tree beside the executable (no trailing slash).
  static std::string DefaultHost();
  /// Forgets the instance and the settings read (tests).
  static void Reset();

 private:
  static std::string hostOrDefault(const std::string& host);
  static inline host::PerEngine<std::unique_ptr<PlatHelper>> s_instance;
  static inline host::PerEngine<bool> s_settingsRead = false;
};
