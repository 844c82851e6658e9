// The settings and tools pages in the running game: each settings switch changes only its own setting, the faces
// follow changes made elsewhere while the page is open, vibration logs its new value; the tools page's rewarded test
// logs the video's result through the ad manager, and its network button sends the adverts to the ad package.
#include "game/ads/AdMgr.h"
#include "game/ads/AdPackage.h"
#include "game/audio/VibrationController.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageSetting.h"
#include "game/ui/PageTools.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/text.h"
#include "level_fixture.h"
#include "tests/support/quiet_log.h"
#include "tests/support/wait.h"

namespace {

class SettingsTools : public LevelFixture {
 protected:
  template <class P>
  P* open(UIType type) {
    MainGuiMgr& gui = *MainGuiMgr::Find();
    gui.OpenUI(type);
    inkway_test::runUntil([&] { frames(1); }, [&] { return !(gui.HasInOpen(type)); });
    return dynamic_cast<P*>(gui.GetPageByName(type));
  }
  static bool shown(const host::Weak<host::ui::Button>& b) { return b && b->node()->activeSelf(); }
};

TEST_F(SettingsTools, EachSwitchChangesOnlyItsOwnSettingAndTheFacesFollowChangesMadeElsewhere) {
  startLevel(1);
  PlayerDataMgr& player = *PlayerDataMgr::Instance();
  player.SetMusicMute(false);
  player.SetSoundMute(false);
  VibrationController::vibrate(true);
  auto* page = open<PageSetting>(UIType::PageSetting);
  ASSERT_TRUE(page);
  EXPECT_TRUE(shown(page->m_musicOpen) && shown(page->m_soundOpen) && shown(page->m_muteOpen));
  EXPECT_FALSE(shown(page->m_musicClose) || shown(page->m_soundClose) || shown(page->m_muteClose));

  page->m_musicOpen->onClick.invoke();
  EXPECT_TRUE(player.IsMusiceMute());
  EXPECT_FALSE(player.IsSoundMute()) << "muting the music leaves the effects on";
  EXPECT_TRUE(shown(page->m_musicClose));
  EXPECT_TRUE(shown(page->m_soundOpen));

  {
    inkway_test::QuietLog log;
    page->m_muteOpen->onClick.invoke();
    EXPECT_FALSE(VibrationController::vibrate());
    EXPECT_FALSE(shown(page->m_muteOpen));
    EXPECT_TRUE(shown(page->m_muteClose));
    EXPECT_EQ(log.count("False"), 1);
  }

  player.SetSoundMute(true);  // from another page, while this one is open
  EXPECT_TRUE(shown(page->m_soundClose));
  page->m_soundClose->onClick.invoke();
  EXPECT_FALSE(player.IsSoundMute());
  page->m_musicClose->onClick.invoke();
  page->m_muteClose->onClick.invoke();
  EXPECT_FALSE(player.IsMusiceMute());
  EXPECT_TRUE(VibrationController::vibrate());
  EXPECT_TRUE(shown(page->m_musicOpen) && shown(page->m_muteOpen));
}

TEST_F(SettingsTools, RewardedTestLogsTheResultAndTheNetworkButtonRoutesTheAdverts) {
  startLevel(1);
  auto* page = open<PageTools>(UIType::PageTools);
  ASSERT_TRUE(page);
  ASSERT_EQ(AdPackage::Network(), AdNetwork::None);
  {
    inkway_test::QuietLog log;
    page->m_rewardAd->onClick.invoke();  // granted at once
    EXPECT_TRUE(log.contains("-->视频播放完成:True"));
    EXPECT_FALSE(log.contains("视频播放失败!"));
  }
  // None -> HouseAds -> GroMore: the mediation SDK is missing here, so no video is ready and the request fails.
  page->m_network->onClick.invoke();
  EXPECT_EQ(AdPackage::Network(), AdNetwork::HouseAds);
  page->m_network->onClick.invoke();
  EXPECT_EQ(AdPackage::Network(), AdNetwork::GroMore);
  EXPECT_EQ(page->m_networkName->text(), "广告网络: GroMore");
  {
    inkway_test::QuietLog log;
    page->m_rewardAd->onClick.invoke();
    EXPECT_TRUE(log.contains("视频播放失败!"));
    EXPECT_FALSE(log.contains("-->视频播放完成"));
  }
  page->m_network->onClick.invoke();  // back to None: every video granted at once again
  EXPECT_EQ(AdPackage::Network(), AdNetwork::None);
  EXPECT_EQ(AdMgr::instance().aDSate, ADSate::Skip);
  EXPECT_EQ(AdMgr::instance().adInterface, nullptr);
}

}  // namespace
