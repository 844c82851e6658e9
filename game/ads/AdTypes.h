#pragma once
// The vocabulary of the multi-network ad package: networks, placements, banner positions and sizes, cross-platform
// unit identifiers and the completion events that clients raise.
#include <cstdint>
#include <optional>
#include <string>

#include "game/core/DelegateMgr.h"

/// The package's list of networks. Only the ones this game has a client for are named.
enum class AdNetwork : int32_t {
  None = 0,
  /// The ad-mediation service (its SDK is not on this platform).
  GroMore = 10,
  /// The game's own ads, drawn by the game.
  HouseAds = 20,
};

/// The network's name as settings write it ("None", "GroMore", "HouseAds").
const char* AdNetworkName(AdNetwork n);
std::optional<AdNetwork> AdNetworkFromName(const std::string& name);

/// Where an ad shows within a network's units: "Default" is the unit of the settings.
struct AdPlacement {
  std::string name = "Default";
  static AdPlacement Default() { return {}; }
  bool operator==(const AdPlacement&) const = default;
};

enum class BannerAdPosition : int32_t {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5
};

enum class BannerAdSize : int32_t { SmartBanner = 0, Banner = 1 };

/// A unit identifier per mobile platform; the running platform's is used (Android's on a desktop).
struct AdId {
  std::string IosId;
  std::string AndroidId;
  const std::string& Id() const {
#if defined(__APPLE__)
    return IosId;
#else
    return AndroidId;
#endif
  }
};

/// A completion event: handlers get the network and the placement. Raised on the main thread.
using AdEvent = MulticastSlot<AdNetwork, AdPlacement>;
