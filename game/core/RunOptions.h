#pragma once
// The run's options that the game's own libraries read (inkway's command line): one object per engine, which the
// application hands down before it builds the systems (ApplicationOptions is one), so runs side by side on threads
// of one process each have their own.
//
//   RunOptions::current().logServer   // --log-server of this run ("" the build's, "none" off)

#include <string>

#include "host/core/context.h"

struct RunOptions {
  /// --cdn: the object-storage endpoint (empty: the built file:// tree beside inkway).
  std::string cdn;
  /// --log-server: the telemetry log server (empty: the build setting "logServer"; "none": telemetry off).
  std::string logServer;
  /// --ads: the ad network the pages' videos and interstitials go to ("HouseAds", "GroMore" or "None"); empty: the
  /// choice of the ad settings asset, which as built grants every video at once.
  std::string adNetwork;
  /// --plat: the build platform the pages show as ("Win", "IOS", "Android" or "douyin"); empty: the build's.
  std::string plat;
  /// --legal-host: the server of both legal documents (empty: the build settings, by default the legal/ tree beside
  /// inkway).
  std::string legalHost;

  /// The current engine's options (defaults until the application hands its own down).
  static RunOptions& current() {
    static host::PerEngine<RunOptions> options;  // function-local: records made at static initialisation may ask
    return *options;
  }
};
