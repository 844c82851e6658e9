// Stars from ink: the rule, the ink meter's reading, the stars a real win earns and keeps, the result page that
// shows them and a level's ink budget that stops the stroke.
#include <cmath>
#include <limits>

#include "game/flow/PlayerDataMgr.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelInk.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "game/ui/PageGameOver.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"
#include "level_fixture.h"
#include "tests/support/wait.h"

namespace {

TEST(StarsForInk, ThreeWithinATenthOverParTwoWithinTwiceItElseOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float ink, par;
    int stars;
  } cases[] = {
      {0.0f, 4.0f, 3}, {3.0f, 4.0f, 3}, {4.8f, 4.0f, 3}, {4.81f, 4.0f, 2}, {8.0f, 4.0f, 2},  {8.01f, 4.0f, 1},
      {100, 4.0f, 1},  {nan, 4.0f, 3},  {5.0f, 0.0f, 3}, {5.0f, nan, 3},   {5.0f, -1.0f, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(level::StarsForInk(c.ink, c.par), c.stars) << c.ink << " of par " << c.par;
}

TEST(InkMeter, FullAtTwoStarsOrAtTheBudgetWithTheThreeStarMarkOnTheBar) {
  struct Case {
    float ink, par, budget;
    float fill, mark;
    int stars;
  } cases[] = {
      {0, 5, 0, 0, 0.6f, 3},  {5, 5, 0, 0.5f, 0.6f, 3}, {7, 5, 0, 0.7f, 0.6f, 2},
      {20, 5, 0, 1, 0.6f, 1}, {3, 5, 6, 0.5f, 1, 3},    {3, 0, 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    const PageGame::InkReading r = PageGame::ReadInk(c.ink, c.par, c.budget);
    EXPECT_NEAR(r.fill, c.fill, 1e-5f) << c.ink << " of par " << c.par << ", budget " << c.budget;
    EXPECT_NEAR(r.threeStarMark, c.mark, 1e-5f) << c.ink << " of par " << c.par << ", budget " << c.budget;
    EXPECT_EQ(r.stars, c.stars) << c.ink << " of par " << c.par << ", budget " << c.budget;
  }
}

class Stars : public LevelFixture {
 protected:
  // Points 0.25 apart along the polyline through `corners` (world units on the stroke plane).
  static std::vector<host::Vec2> along(std::initializer_list<host::Vec2> corners) {
    std::vector<host::Vec2> out;
    const host::Vec2* prev = nullptr;
    for (const host::Vec2& c : corners) {
      if (!prev) out.push_back(c);
      if (prev) {
        const int n = std::max(1, static_cast<int>(std::ceil(glm::distance(*prev, c) / 0.25f)));
        for (int i = 1; i <= n; ++i) out.push_back(*prev + (c - *prev) * (static_cast<float>(i) / n));
      }
      prev = &c;
    }
    return out;
  }
  PageGameOver* resultPage() {
    MainGuiMgr* gui = MainGuiMgr::Find();
    return gui && gui->PageIsOpen(UIType::PageGameOver)
               ? dynamic_cast<PageGameOver*>(gui->GetPageByName(UIType::PageGameOver))
               : nullptr;
  }
};

TEST_F(Stars, ALongStrokeWinsTwoStarsKeptAsTheBestAndTheResultPageShowsTwo) {
  startLevel(4);  // the ledge: its guide path is a ramp 4.2 long
  EXPECT_NEAR(gm().inkPar(), 4.197f, 0.01f);
  // The ramp, then on along the ledge: 7.0 of ink, 1.7 times the par.
  drawWorld(along({{-2.0f, 0.75f}, {1.9f, 2.3f}, {5.0f, 2.3f}}));
  EXPECT_NEAR(gm().inkUsed(), 7.0f, 0.25f);
  inkway_test::runUntil([&] { frames(1); }, [&] { return !(results.empty()); });
  ASSERT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(gm().lastStars(), 2);
  EXPECT_EQ(PlayerDataMgr::Instance()->GetStars(4), 2);
  PageGameOver* page = nullptr;
  inkway_test::runUntil([&] { frames(1); }, [&] { return (page = resultPage()) != nullptr; });
  ASSERT_TRUE(page);
  seconds(1.5);  // the stars have popped in
  EXPECT_EQ(page->stars, 2);
  ASSERT_TRUE(page->m_stars);
  ASSERT_EQ(page->m_stars->childCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    host::Node* star = page->m_stars->child(i);
    const host::Color c = star->getComponent<host::ui::Text>()->color();
    EXPECT_EQ(c.b < 0.5f, i < 2) << "star " << i << " gold exactly when earned";
    EXPECT_NEAR(star->localScale().x, 1, 1e-4f) << "star " << i;
  }
  EXPECT_EQ(page->m_star_text->text(), PageGameOver::StarText(2));

  // A worse win later does not lower the best; a better one raises it.
  EXPECT_FALSE(PlayerDataMgr::Instance()->RecordStars(4, 1));
  EXPECT_EQ(PlayerDataMgr::Instance()->GetStars(4), 2);
  EXPECT_TRUE(PlayerDataMgr::Instance()->RecordStars(4, 3));
  EXPECT_EQ(PlayerDataMgr::Instance()->GetStars(4), 3);
}

TEST_F(Stars, AnInkBudgetStopsTheStrokeWhereItIsUsedAndTheMeterReadsFull) {
  startLevel(1);
  host::Node* built = gm().LeaveCreatePlace->child(0);
  built->addComponent<LevelInk>()->budget = 2.0f;
  gm().readInkRule(built);
  EXPECT_FLOAT_EQ(gm().inkBudget(), 2.0f);
  drawWorld(along({{-1.8f, 0.6f}, {2.25f, 1.7f}}), false);
  EXPECT_TRUE(drawing().strokeEnded());
  EXPECT_LE(gm().inkUsed(), 2.0f);
  EXPECT_GT(gm().inkUsed(), 1.7f);  // it stops at the budget, not long before
  frames(2);
  PageGame* page = level::inGamePage();
  ASSERT_TRUE(page && page->m_ink);
  EXPECT_GT(page->m_ink->fillAmount(), 0.85f);
}

}  // namespace
