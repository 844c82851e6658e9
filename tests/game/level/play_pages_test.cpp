// The pages of the play loop on a real level: the result page's buttons and its interstitial cool-down, a result
// that is due after the player has left, the top bar and the stamina page, the tip, the pause page's switches and
// what drawing does under a page or a locked control.
#include "game/app/LevelPlay.h"
#include "game/audio/VibrationController.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/core/timecounter.h"
#include "game/level/GuidePath.h"
#include "game/level/LevelCommon.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "game/ui/PageGameOver.h"
#include "game/ui/PagePause.h"
#include "game/ui/PageStrength.h"
#include "game/ui/PageScriptSteps.h"
#include "game/ui/PageTop.h"
#include "game/ui/PlayLoop.h"
#include "host/core/clock.h"
#include "host/core/log.h"
#include "host/input/script.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"
#include "level_fixture.h"
#include "tests/support/wait.h"

namespace {

class PlayPages : public LevelFixture {
 protected:
  MainGuiMgr& gui() { return *MainGuiMgr::Find(); }
  /// Opens `type` and runs frames until its opening has finished (its template comes from a pack).
  template <class P>
  P* open(UIType type) {
    gui().OpenUI(type);
    settle(type);
    return dynamic_cast<P*>(gui().GetPageByName(type));
  }
  void settle(UIType type) {
    inkway_test::runUntil([&] { frames(1); }, [&] { return !(gui().HasInOpen(type)); });
  }
  bool isOpen(UIType type) { return gui().PageIsOpen(type); }
  host::SimulatedClock& clock() { return static_cast<host::SimulatedClock&>(engine().clock()); }
  strengthdata& stamina() { return PlayerDataMgr::Instance()->playerData->strengthdata; }
  host::Node* levelNode(const char* path) { return gm().LeaveCreatePlace->child(0)->find(path); }
  /// The centre of a control on the screen, in pixels.
  static host::Vec2 centreOf(host::Component* c) { return host::ui::rectOf(*c->node()).screenBox().center(); }
};

TEST_F(PlayPages, ResultPageHidesShareAndCentresNextOffTheShortVideoPlatform) {
  struct Case {
    Plat plat;
    bool share;
    float nextX;
  } cases[] = {{Plat::Android, false, 0}, {Plat::douyin, true, 125}};
  for (const Case& c : cases) {
    startLevel(1);
    GameMgr::Instance()->gameConfig.plat = c.plat;
    auto* page = open<PageGameOver>(UIType::PageGameOver);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_share->node()->activeSelf(), c.share) << PlatName(c.plat);
    EXPECT_FLOAT_EQ(host::ui::rectOf(*page->m_next->node()).anchoredPosition().x, c.nextX) << PlatName(c.plat);
    TearDown();
  }
}

TEST_F(PlayPages, InterstitialCoolDownStoresTheFirstCheckAndPassesAgainAfterInsertAdvCdSeconds) {
  startLevel(1);
  ConstantDataMgr::insertAdvCd = 60;
  host::io::Prefs& prefs = host::io::prefs();
  prefs.setString(PageGameOver::kInsertAdvCdKey, "");
  clock().setFileTime(133500000000000000LL);  // 2024: about 1.335e10 seconds since 1601
  const double first = 133500000000000000.0 / host::kFileTimePerSecond;
  host::LogCapture log;

  EXPECT_TRUE(PageGameOver::iscanshowintersitalAD());
  const std::string stored = prefs.getString(PageGameOver::kInsertAdvCdKey);
  // Exact to the microsecond: a 32-bit float would be some 500 s off at this size.
  EXPECT_NEAR(*PageGameOver::ParseSeconds(stored), first, 1e-6) << stored;

  clock().advance(30);
  EXPECT_FALSE(PageGameOver::iscanshowintersitalAD());
  EXPECT_TRUE(log.contains("距离上次对哦30.0")) << "elapsed is logged";
  EXPECT_FALSE(log.contains("cd过了"));
  EXPECT_EQ(prefs.getString(PageGameOver::kInsertAdvCdKey), stored);

  clock().advance(31);
  EXPECT_TRUE(PageGameOver::iscanshowintersitalAD());
  EXPECT_TRUE(log.contains("距离上次对哦61.0"));
  EXPECT_TRUE(log.contains("cd过了61.0"));
  EXPECT_NEAR(*PageGameOver::ParseSeconds(prefs.getString(PageGameOver::kInsertAdvCdKey)), first + 61, 1e-3);

  GamingManager::iscanshowinsAD = false;
  EXPECT_FALSE(PageGameOver::iscanshowintersitalAD());
  EXPECT_TRUE(log.contains("刚刚开局还不可以"));
  GamingManager::iscanshowinsAD = true;
}

TEST(InterstitialCoolDownText, ReadsAPointOrADecimalCommaAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {{"13350000000.250000", 13350000000.25},
               {"13350000000,25", 13350000000.25},  // written in a device's number format
               {"13350000000", 13350000000.0},
               {"", std::nullopt},
               {"abc", std::nullopt},
               {"13350000000.25s", std::nullopt},
               {"1,335,000", std::nullopt},
               {"nan", std::nullopt},
               {"inf", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(PageGameOver::ParseSeconds(c.text), c.seconds) << c.text;
  EXPECT_EQ(PageGameOver::FormatSeconds(13350000000.25), "13350000000.250000");
}

TEST_F(PlayPages, DamagedCoolDownTimeCountsAsAbsent) {
  startLevel(1);
  ConstantDataMgr::insertAdvCd = 60;
  host::io::prefs().setString(PageGameOver::kInsertAdvCdKey, "not a time");
  EXPECT_TRUE(PageGameOver::iscanshowintersitalAD());
  EXPECT_TRUE(PageGameOver::ParseSeconds(host::io::prefs().getString(PageGameOver::kInsertAdvCdKey)));
}

TEST_F(PlayPages, ResultDueAfterThePlayerLeftTheLevelDoesNotOpen) {
  struct Case {
    const char* leave;
    std::function<void()> how;
  } cases[] = {{"home", [] { PlayLoop::GoHome(); }}, {"restart", [] { PlayLoop::Restart(); }}};
  for (const Case& c : cases) {
    startLevel(1);
    gm().win(levelNode("WinFlage"), false);
    c.how();
    seconds(2);
    EXPECT_TRUE(results.empty()) << c.leave;
    EXPECT_FALSE(isOpen(UIType::PageGameOver)) << c.leave;
    TearDown();
  }
}

TEST_F(PlayPages, ResultRetryRebuildsTheLevelAndClosesEverythingButTheInGamePage) {
  startLevel(1);
  gm().Faill(false);
  seconds(2);
  ASSERT_EQ(results, std::vector<bool>{false});
  auto* result = dynamic_cast<PageGameOver*>(gui().GetPageByName(UIType::PageGameOver));
  ASSERT_TRUE(result && result->isOpen);
  EXPECT_FALSE(result->m_win->activeSelf());
  EXPECT_TRUE(result->m_fail->activeSelf());
  const int before = stamina().nowstrength;
  result->Restart();
  frames(1);
  inkway_test::runUntil([&] { frames(1); }, [&] { return armed(); });
  ASSERT_TRUE(armed());
  EXPECT_EQ(stamina().nowstrength, before - 1);
  EXPECT_FALSE(isOpen(UIType::PageGameOver));
  EXPECT_TRUE(isOpen(UIType::PageGame));
  EXPECT_EQ(gm().LeaveCreatePlace->childCount(), 1u);
  seconds(1);
  EXPECT_EQ(car().wheelCollider[0]->brakeTorque, CarBrake::Released);
}

TEST_F(PlayPages, ResultRetryOrNextWithoutStaminaOpensTheStaminaPageAndLeavesTheLevelAsItWas) {
  struct Case {
    const char* button;
    bool won;
    void (PageGameOver::*press)();
  } cases[] = {{"next", true, &PageGameOver::ToNext}, {"retry", false, &PageGameOver::Restart}};
  for (const Case& c : cases) {
    startLevel(1);
    if (c.won)
      gm().win(levelNode("WinFlage"), false);
    else
      gm().Faill(false);
    seconds(2);
    auto* result = dynamic_cast<PageGameOver*>(gui().GetPageByName(UIType::PageGameOver));
    ASSERT_TRUE(result && result->isOpen) << c.button;
    host::Node* level = gm().LeaveCreatePlace->child(0);
    const host::Vec3 carAt = car().myrg->node()->position();
    stamina().nowstrength = 0;
    (result->*c.press)();
    settle(UIType::PageStrength);
    EXPECT_TRUE(isOpen(UIType::PageStrength)) << c.button;
    EXPECT_TRUE(isOpen(UIType::PageGameOver)) << c.button;
    frames(2);
    ASSERT_EQ(gm().LeaveCreatePlace->childCount(), 1u) << c.button << ": the finished level stays on screen";
    EXPECT_EQ(gm().LeaveCreatePlace->child(0), level) << c.button;
    EXPECT_FALSE(level->destroyRequested()) << c.button;
    EXPECT_LT(glm::distance(car().myrg->node()->position(), carAt), 0.3f) << c.button << ": the car stays where it was";
    TearDown();
  }
}

TEST_F(PlayPages, TopBarAtZeroShowsTheCountdownInsteadOfTheCount) {
  startLevel(1);
  stamina().nowstrength = 0;
  stamina().lastrecovetime = 0;  // no countdown worked out yet: the bar must not come up empty
  open<PageBase>(UIType::PageReady);
  settle(UIType::PageTop);
  settle(UIType::PageStrength);
  auto* top = dynamic_cast<PageTop*>(gui().GetPageByName(UIType::PageTop));
  ASSERT_TRUE(top && top->isOpen);
  EXPECT_FALSE(top->m_power_text->node()->activeSelf());
  EXPECT_TRUE(top->m_powerlefttime_text->node()->parent()->activeSelf());
  EXPECT_EQ(top->m_powerlefttime_text->text(), std::to_string(ConstantDataMgr::tlRecover / 60) + ":0");

  // A point back: the count replaces the countdown.
  timeaxismanager::ins.get()->changestrength(1, false);
  EXPECT_TRUE(top->m_power_text->node()->activeSelf());
  EXPECT_FALSE(top->m_powerlefttime_text->node()->parent()->activeSelf());
  EXPECT_EQ(top->m_power_text->text(), "1/" + std::to_string(ConstantDataMgr::palyEnergyMax));
}

TEST_F(PlayPages, EveryOpeningOfTheTopBarWithLimitedStaminaOffersTheStaminaPage) {
  struct Case {
    const char* name;
    int points;  // -1: the maximum
    bool unlimited;
    bool offered;
  } cases[] = {{"none left", 0, false, true},
               {"some left", 2, false, true},
               {"full", -1, false, true},
               {"unlimited", 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startLevel(1);
    stamina().nowstrength = c.points < 0 ? static_cast<int>(ConstantDataMgr::palyEnergyMax) : c.points;
    stamina().infinitestrengthstarttime = c.unlimited ? host::fileTimeNow() : 0;
    ASSERT_EQ(timeaxismanager::ins.get()->isinfinite(), c.unlimited);
    open<PageBase>(UIType::PageReady);
    settle(UIType::PageTop);
    settle(UIType::PageStrength);
    ASSERT_TRUE(isOpen(UIType::PageTop));
    EXPECT_EQ(isOpen(UIType::PageStrength), c.offered) << "the bar comes up with the home page";

    // The stamina page's own closing brings the bar back for the home page, but not the offer.
    if (c.offered) {
      gui().CloseUI(UIType::PageStrength);
      frames(3);
      EXPECT_FALSE(isOpen(UIType::PageStrength));
      EXPECT_TRUE(isOpen(UIType::PageTop));
    }
    // A dialog over the home page closes: the bar is opened again for the home page, and offers again.
    open<PageBase>(UIType::PageTips);
    gui().CloseUI(UIType::PageTips);
    settle(UIType::PageStrength);
    EXPECT_EQ(isOpen(UIType::PageStrength), c.offered) << "the bar opened again over the home page";
    TearDown();
  }
}

TEST_F(PlayPages, TheNthUnlimitedVideoGrantsUnlimitedStaminaAndClosesTheStaminaPage) {
  startLevel(1);
  ConstantDataMgr::infiniteEnergyVideo = 3;
  stamina().infinitevideotime = 2;
  auto* page = open<PageStrength>(UIType::PageStrength);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->lefttime->text(), "2 / 3");
  page->watchvideo();
  frames(2);
  EXPECT_TRUE(timeaxismanager::ins.get()->isinfinite());
  EXPECT_FALSE(isOpen(UIType::PageStrength));
  EXPECT_EQ(stamina().infinitevideotime, 0);

  open<PageStrength>(UIType::PageStrength);
  EXPECT_EQ(page->lefttime->text(), "3 / 3");
  EXPECT_FALSE(page->m_btnyes->node()->activeSelf());
  host::LogCapture log;
  page->watchvideo();
  EXPECT_TRUE(log.contains("已经是无限体力了"));
  page->showaddlayer();
  frames(2);
  EXPECT_FALSE(isOpen(UIType::PageStrength)) << "the refill panel is not offered while stamina is unlimited";
}

TEST_F(PlayPages, RefillAddsTheMaximumPastTheCapAndClosesTheStaminaPage) {
  startLevel(1);
  ConstantDataMgr::palyEnergyMax = 5;
  stamina().nowstrength = 2;
  auto* page = open<PageStrength>(UIType::PageStrength);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->infinite->activeSelf());
  EXPECT_FALSE(page->addlayer->activeSelf());
  page->showaddlayer();
  EXPECT_FALSE(page->infinite->activeSelf());
  EXPECT_TRUE(page->addlayer->activeSelf());
  EXPECT_EQ(page->addnum->text(), "x5");
  page->clickAdd();
  frames(2);
  EXPECT_EQ(stamina().nowstrength, 7);
  EXPECT_FALSE(isOpen(UIType::PageStrength));
}

TEST_F(PlayPages, EarnedTipShowsThePathAndStaysEarnedAfterARestart) {
  startLevel(2);
  ASSERT_FALSE(gm().Tips->activeSelf());
  open<PageBase>(UIType::PageTips);
  PlayLoop::GetTip();
  frames(2);
  EXPECT_EQ(host::io::prefs().getString("Tips_2"), "true");
  EXPECT_TRUE(gm().Tips->activeSelf());
  EXPECT_FALSE(isOpen(UIType::PageTips));
  seconds(0.6);
  PlayLoop::Restart();
  inkway_test::runUntil([&] { frames(1); }, [&] { return armed(); });
  ASSERT_TRUE(armed());
  EXPECT_TRUE(gm().Tips->activeSelf());
}

TEST_F(PlayPages, PauseFacesFollowTheSavedSwitchesAndMusicMutesBoth) {
  startLevel(1);
  PlayerDataMgr::Instance()->SetSoundMute(true);
  auto* pause = open<PagePause>(UIType::PagePause);
  ASSERT_TRUE(pause);
  EXPECT_TRUE(pause->m_music->node()->activeSelf());
  EXPECT_FALSE(pause->m_sound->node()->activeSelf()) << "the effect faces show the saved switch";
  EXPECT_TRUE(pause->m_dissound->node()->activeSelf());
  pause->m_dissound->onClick.invoke();
  EXPECT_FALSE(PlayerDataMgr::Instance()->IsSoundMute());
  EXPECT_TRUE(pause->m_sound->node()->activeSelf());
  pause->m_music->onClick.invoke();
  EXPECT_TRUE(PlayerDataMgr::Instance()->IsMusiceMute());
  EXPECT_TRUE(PlayerDataMgr::Instance()->IsSoundMute());
  EXPECT_TRUE(pause->m_dismusic->node()->activeSelf());
  EXPECT_TRUE(pause->m_dissound->node()->activeSelf());
  pause->m_dismusic->onClick.invoke();
  EXPECT_FALSE(PlayerDataMgr::Instance()->IsMusiceMute());
  EXPECT_FALSE(PlayerDataMgr::Instance()->IsSoundMute());
  const bool vib = VibrationController::vibrate();
  (vib ? pause->m_mute : pause->m_dismute)->onClick.invoke();
  EXPECT_EQ(VibrationController::vibrate(), !vib);
  EXPECT_EQ(pause->m_mute->node()->activeSelf(), !vib);
  EXPECT_EQ(pause->m_dismute->node()->activeSelf(), vib);
}

TEST_F(PlayPages, PausePageStopsPlayAndContinueResumesTheSameAttempt) {
  auto guide = [this] {
    std::vector<host::Vec2> out;
    for (const host::Vec3& p : gm().Tips->getComponent<GuidePath>()->resampled(0.3f)) out.push_back({p.x, p.y});
    return out;
  };
  auto untilDecided = [this] {
    for (int i = 0; i < 60 * 40 && gm().attempt().outcome.empty(); ++i) frames(1);
    return gm().attempt();
  };
  startLevel(1);
  drawWorld(guide());
  const AttemptRecord unpaused = untilDecided();
  ASSERT_EQ(unpaused.outcome, "won");
  TearDown();

  startLevel(1);
  drawing().playRecorded(unpaused);  // the same stroke at the same steps
  while (gm().attemptStep() < unpaused.releaseStep + 40) frames(1);  // the car is on its way
  auto* pause = open<PagePause>(UIType::PagePause);
  ASSERT_TRUE(pause && pause->isOpen);
  const int64_t step = gm().attemptStep();
  const host::Vec3 carAt = car().myrg->node()->position();
  bool realTimeRan = false;
  timecounter::Make(1, 1, [&realTimeRan] { realTimeRan = true; }, nullptr, true, false)->callonce();
  for (const double until = engine().time().realtime + 3; engine().time().realtime < until;) frames(1);
  EXPECT_TRUE(realTimeRan) << "real time goes on under the pause page";
  EXPECT_EQ(gm().attemptStep(), step) << "the attempt's clock stands still";
  EXPECT_EQ(car().myrg->node()->position(), carAt) << "the car stands where it was";
  EXPECT_TRUE(gm().attempt().outcome.empty());
  EXPECT_TRUE(isOpen(UIType::PagePause)) << "no result page replaced it";
  pause->Continue();
  const AttemptRecord resumed = untilDecided();
  EXPECT_EQ(resumed.blocks, unpaused.blocks);
  EXPECT_EQ(resumed.releaseStep, unpaused.releaseStep);
  EXPECT_EQ(resumed.outcome, unpaused.outcome);
  EXPECT_EQ(resumed.outcomeStep, unpaused.outcomeStep);
  EXPECT_EQ(engine().time().timeScale, 1.0f);
}

TEST_F(PlayPages, EveryLossNamesItsCauseUnderThePanelTextAndItsCrossMarksWhereItHappened) {
  for (const char* cause : {"fell", "spikes", "saw", "hostage", "car", "stall", "time"})
    EXPECT_FALSE(PageGameOver::ReasonText(cause).empty()) << "the lossReason table has a line for " << cause;
  struct Case {
    int level;
    const char* what;
    std::vector<host::Vec2> stroke;
    const char* cause;
    const char* hazard;  // the level node where the cross must be (nullptr: where the car is)
  } cases[] = {
      {18, "a flat bridge on the hostage", {{-2.0f, 0.3f}, {-1.0f, 0.3f}, {0.0f, 0.3f}, {1.0f, 0.3f}, {2.0f, 0.3f}},
       "hostage", "Hostage"},
      {1, "a dash before the wall", {{1.0f, 0.2f}, {1.5f, 0.2f}, {2.0f, 0.2f}}, "stall", nullptr},
  };
  for (const Case& c : cases) {
    startLevel(c.level);
    drawWorld(c.stroke);
    for (int i = 0; i < 60 * 40 && gm().attempt().outcome.empty(); ++i) frames(1);
    ASSERT_EQ(gm().attempt().outcome, "lost") << c.what;
    EXPECT_EQ(gm().lossCause(), c.cause) << c.what;
    const host::Vec3 carAt = car().myrg->node()->position();
    for (int i = 0; i < 60 * 5 && !isOpen(UIType::PageGameOver); ++i) frames(1);
    settle(UIType::PageGameOver);
    auto* result = dynamic_cast<PageGameOver*>(gui().GetPageByName(UIType::PageGameOver));
    ASSERT_TRUE(result && result->isOpen) << c.what;
    ASSERT_TRUE(result->m_reason) << c.what;
    EXPECT_TRUE(result->m_reason->node()->activeInHierarchy()) << c.what;
    EXPECT_EQ(result->m_reason->text(), PageGameOver::ReasonText(c.cause)) << c.what;
    const host::Vec2 mark = gm().failureHint().mark;
    const host::Vec3 where = c.hazard ? levelNode(c.hazard)->position() : carAt;
    EXPECT_LT(glm::distance(mark, host::Vec2(where)), 0.6f) << c.what << ": the cross is at (" << mark.x << ", "
                                                           << mark.y << ")";
    TearDown();
  }
}

TEST_F(PlayPages, NoStrokeStartsUnderThePausePageOrFromALockedControl) {
  startLevel(1);
  std::vector<host::Vec2> acrossTheGap;
  for (float x = -2.0f; x <= 2.01f; x += 0.3f) acrossTheGap.push_back({x, 0.35f + (std::abs(x) < 1.2f ? -0.2f : 0.0f)});
  open<PageBase>(UIType::PagePause);
  // Game time stands still under the pause page: the frames run, no fixed step does.
  input().pressPointer(screenAt(acrossTheGap[0].x, acrossTheGap[0].y));
  frames(1);
  for (const host::Vec2& p : acrossTheGap) {
    input().movePointer(screenAt(p.x, p.y));
    frames(1);
  }
  input().releasePointer();
  frames(1);
  gui().CloseUI(UIType::PagePause);
  nextFixedStep();
  frames(2);
  EXPECT_EQ(gm().CreateLinePlace->childCount(), 0u) << "under the pause page";

  // A press on the restart button while it takes no clicks, dragged over the level: the press is the UI's.
  PageGame* page = level::inGamePage();
  page->SetRestartInteractable(false);
  input().pressPointer(centreOf(page->m_restart.get()));
  frames(1);
  for (const host::Vec2& p : acrossTheGap) {
    input().movePointer(screenAt(p.x, p.y));
    frames(1);
  }
  EXPECT_EQ(gm().CreateLinePlace->childCount(), 0u) << "from the locked restart button";
  input().releasePointer();
  frames(2);
  page->SetRestartInteractable(true);
  drawWorld(acrossTheGap);
  EXPECT_EQ(gm().CreateLinePlace->childCount(), 1u) << "the same stroke from open ground draws";
}

}  // namespace

TEST(PlayScriptSteps, NumbersThatDoNotFitAreRefusedAtLoad) {
  // A frame count or a level past an int wrapped around (4294967297 read as 1) and was taken.
  RegisterPageScriptSteps();
  levelplay::RegisterLevelScriptSteps();
  const char* refused[] = {
      R"([{"wait_text": {"node": "PageGame/m_lv_count", "equals": "1"}, "timeout": 4294967297}])",
      R"([{"wait_text": {"node": "PageGame/m_lv_count", "equals": "1"}, "timeout": 0}])",
      R"([{"wait_level": 4294967297}])",
      R"([{"wait_level": 2, "timeout": 4294967297}])",
      R"([{"wait_level": "2"}])",
  };
  for (const char* script : refused)
    EXPECT_EQ(host::input::ScriptRunner::fromJson(script, "test"), nullptr) << script;
  EXPECT_NE(host::input::ScriptRunner::fromJson(
                R"([{"wait_level": 2, "timeout": 30}, {"wait_text": {"node": "A/b", "contains": "1"}, "timeout": 9}])",
                "test"),
            nullptr);
}
