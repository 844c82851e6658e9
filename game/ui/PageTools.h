#pragma once
// The tools page, opened from the home page's tools button: a test panel for developers. One button per advert
// kind goes through the ad manager (rewarded video, full-screen video, banner shown and removed, interstitial,
// splash), the list test opens PageTestList, and the network button chooses which network of the ad package shows
// the adverts (None, HouseAds, GroMore in turn; its label names the current one). The page keeps no state.
//
// Logged on a rewarded video's result: "-->视频播放完成:True" / "False" on completion, "视频播放失败!" on failure;
// on a full-screen video's: "-->全屏视频播放完成:True" / "False", or "全屏视频播放失败!".

#include "game/ads/AdTypes.h"
#include "game/ui/PageBase.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Text;
}  // namespace host::ui

class PageTools : public PageBase {
 public:
  host::Weak<host::ui::Button> m_rewardAd;
  host::Weak<host::ui::Button> m_fullAD;
  host::Weak<host::ui::Button> m_banner;
  host::Weak<host::ui::Button> m_banner_close;
  host::Weak<host::ui::Button> m_insertad;
  host::Weak<host::ui::Button> m_shanAd;
  host::Weak<host::ui::Button> m_close;
  host::Weak<host::ui::Button> m_list_test;
  /// Does nothing.
  host::Weak<host::ui::Button> m_audioTest;
  /// Chooses the ad package's next network; m_networkName shows the current one.
  host::Weak<host::ui::Button> m_network;
  host::Weak<host::ui::Text> m_networkName;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;

  /// The ad package's network after `current` in the button's round: None, HouseAds, GroMore, None ...
  static AdNetwork NextNetwork(AdNetwork current);
  /// Makes the ad package show adverts from the next network, and the ad manager's requests go to it (None: the
  /// manager grants every video at once again).
  void ClickNetwork();
};
