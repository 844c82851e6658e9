// Retries: every rebuild of a level starts from a world in which nothing of the previous attempt is left, so the same
// stroke plays the same attempt however often the level was retried, and a result is final once it is decided.
#include "game/level/CarTriggers.h"
#include "game/level/GuidePath.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGameOver.h"
#include "game/ui/PlayLoop.h"
#include "host/core/log.h"
#include "level_fixture.h"

namespace {

class Retries : public LevelFixture {
 protected:
  MainGuiMgr& gui() { return *MainGuiMgr::Find(); }
  bool decided() { return !gm().attempt().outcome.empty(); }
  /// Runs frames until the attempt has its outcome (an attempt ends within 30 s of game time).
  AttemptRecord untilDecided() {
    for (int i = 0; i < 60 * 40 && !decided(); ++i) frames(1);
    return gm().attempt();
  }
  /// Waits for the result page and presses its retry; runs frames until the rebuilt level is armed.
  void retryFromTheResultPage() {
    for (int i = 0; i < 60 * 5 && !gui().PageIsOpen(UIType::PageGameOver); ++i) frames(1);
    auto* result = dynamic_cast<PageGameOver*>(gui().GetPageByName(UIType::PageGameOver));
    ASSERT_TRUE(result && result->isOpen);
    result->Restart();
    frames(1);
    for (int i = 0; i < 300 && !armed(); ++i) frames(1);
    ASSERT_TRUE(armed());
  }
  /// The level's hostages that have died.
  int deadHostages() {
    std::vector<HostageTrigger*> hostages;
    gm().LeaveCreatePlace->getComponentsInChildren(hostages, true);
    int dead = 0;
    for (HostageTrigger* h : hostages) dead += h->istrigger;
    return dead;
  }
};

TEST_F(Retries, TheSameStrokeAfterRetriesPlaysTheAttemptOfAFreshStart) {
  struct Case {
    int level;
    const char* what;
    std::vector<host::Vec2> stroke;
  } cases[] = {
      {20, "a flat bridge that lies on the hostage", {{-2.0f, 0.3f}, {-1.0f, 0.3f}, {0.0f, 0.3f}, {1.0f, 0.3f},
                                                      {2.0f, 0.3f}}},
      {19, "a two-car level's short ramp", {{-1.6f, 0.3f}, {-0.8f, 0.6f}, {0.0f, 0.9f}}},
  };
  for (const Case& c : cases) {
    startLevel(c.level);
    drawWorld(c.stroke);
    const AttemptRecord fresh = untilDecided();
    ASSERT_FALSE(fresh.outcome.empty()) << c.what;
    for (int retry = 1; retry <= 2; ++retry) {
      retryFromTheResultPage();
      EXPECT_EQ(deadHostages(), 0) << c.what << ", retry " << retry << ": a hostage died before anything was drawn";
      drawing().playRecorded(fresh);
      const AttemptRecord again = untilDecided();
      EXPECT_EQ(again.blocks, fresh.blocks) << c.what << ", retry " << retry;
      EXPECT_EQ(again.releaseStep, fresh.releaseStep) << c.what << ", retry " << retry;
      EXPECT_EQ(again.outcome, fresh.outcome) << c.what << ", retry " << retry;
      EXPECT_EQ(again.outcomeStep, fresh.outcomeStep) << c.what << ", retry " << retry;
      EXPECT_EQ(again.reason, fresh.reason) << c.what << ", retry " << retry;
    }
    TearDown();
  }
}

TEST_F(Retries, AfterTheWinLaterContactsChangeNothingAndLogNothing) {
  // Level 40's guide: the car touches the flag and rolls on onto the spikes behind the wall.
  startLevel(40);
  std::vector<host::Vec2> guide;
  for (const host::Vec3& p : gm().Tips->getComponent<GuidePath>()->resampled(0.3f)) guide.push_back({p.x, p.y});
  drawWorld(guide);
  ASSERT_EQ(untilDecided().outcome, "won");
  host::LogCapture log;
  host::Node* body = car().myrg->node();
  seconds(1.5);  // until the result page is up: the car has come to rest
  EXPECT_FALSE(log.contains("死了！"));
  EXPECT_FALSE(log.contains("输了！"));
  EXPECT_TRUE(body->activeSelf()) << "the car that won did not explode afterwards";
  EXPECT_EQ(results, std::vector<bool>{true});
}

}  // namespace
