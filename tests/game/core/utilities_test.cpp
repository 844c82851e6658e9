// The utilities toolkit: texts, random picks, the vertical mover, the screen notifier, the soft keyboard's height,
// textures and tiling given to controls and materials, the node pool and the effect player that draws on it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/core/DelegateMgr.h"
#include "game/core/Extensions.h"
#include "game/core/ExtensionsGraphic.h"
#include "game/core/JumpCorl.h"
#include "game/core/RecycleMgr.h"
#include "game/core/ScreenNotifier.h"
#include "game/core/TextFill.h"
#include "game/core/Tools.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_burst.h"
#include "host/render/schemas.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"
#include "tests/support/quiet_log.h"

namespace {

TEST(RichText, EachDecorationWrapsTheText) {
  struct Case {
    StrOperatType type;
    const char* want;
  };
  const Case cases[] = {
      {StrOperatType::None, ""},
      {StrOperatType::Square1, "[OK]"},
      {StrOperatType::Square2, "【OK】"},
      {StrOperatType::Red, "<color=#ff0000ff>OK</color>"},
      {StrOperatType::Green, "<color=#008000ff>OK</color>"},
      {StrOperatType::Size, "<size=40>OK</size>"},
      {StrOperatType::Italic, "<i>OK</i> "},
      {StrOperatType::Bold, "<b>OK</b> "},
  };
  for (const Case& c : cases) EXPECT_EQ(Extensions_String::GetRichStr("OK", c.type, 40), c.want);
}

TEST(TextParsing, BadOrEmptyTextGivesTheDefault) {
  EXPECT_EQ(Extensions_String::StringToVector3("(1,2.5,-3)"), host::Vec3(1, 2.5f, -3));
  EXPECT_EQ(Extensions_String::StringToVector3(""), host::Vec3(0));
  EXPECT_EQ(Extensions_String::StringToVector3("(1,x,3)"), host::Vec3(1, 0, 3));
  EXPECT_EQ(Extensions_String::StringToVector3("(1,2)"), host::Vec3(1, 2, 0));
  struct Case {
    const char* text;
    int want;
  };
  const Case ints[] = {{"42", 42}, {" -7 ", -7}, {"", 0}, {"12abc", 0}, {"99999999999", 0}};
  for (const Case& c : ints) EXPECT_EQ(Extensions::ToInt32(c.text), c.want) << c.text;
  EXPECT_EQ(Extensions::ToASCII("A"), 65);
  EXPECT_EQ(Extensions::ToASCII("中"), 63);
  EXPECT_EQ(Extensions::ToASCII(""), 0);
  EXPECT_EQ(Extensions_String::GetDoubleText("ab中"), "中中");
  EXPECT_EQ(Extensions_String::GetDoubleText(""), "");
  EXPECT_EQ(Extensions_String::GetPathWithoutExtension("Effect/fx/boom.prefab"), "Effect/fx/boom");
}

TEST(RandomPicks, EveryElementCanComeUpTheLastOneIncluded) {
  const std::vector<int> two{1, 2};
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(*Extensions_Array::GetRandomItemInList(two));
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
  EXPECT_EQ(Extensions_Array::GetRandomItemInArray(std::vector<int>{5}), 5);

  inkway_test::QuietLog log;
  EXPECT_FALSE(Extensions_Array::GetRandomItemInList(std::vector<int>{}).has_value());
  EXPECT_TRUE(log.contains("get random from list error !!"));
}

TEST(RandomPicks, BlockPicksTakeOneFromEachWholeBlock) {
  std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    auto picks = *Extensions_Array::GetRandomObjectsOnly(ten, 3);
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_LE(picks[0], 2);
    EXPECT_TRUE(picks[1] >= 3 && picks[1] <= 5);
    EXPECT_TRUE(picks[2] >= 6 && picks[2] <= 8);
    seen.insert(picks.begin(), picks.end());
  }
  EXPECT_EQ(seen.size(), 9u);  // each block's last element too
  EXPECT_TRUE(Extensions_Array::GetRandomObjectsOnly(ten, 0)->empty());
  EXPECT_FALSE(Extensions_Array::GetRandomObjectsOnly(std::vector<int>{}, 2).has_value());
}

TEST(RandomPicks, TwoGeneratorsMadeAtOnceDoNotRepeatEachOther) {
  // Picks in one tight loop: a clock-seeded generator made per call would repeat itself within a tick.
  std::vector<int> many(1000);
  for (int i = 0; i < 1000; ++i) many[static_cast<size_t>(i)] = i;
  std::vector<int> a = many, b = many;
  Extensions_List::Shuffle(a);
  Extensions_List::Shuffle(b);
  EXPECT_NE(a, b);
}

TEST(ScreenNotifier, HeightsAtOrBelowZeroAndGarbleNotifyZero) {
  host::Engine engine;
  auto* notifier = engine.createNode("Notifier")->addComponent<ScreenNotifier>();
  std::vector<float> got;
  auto listener = DelegateMgr::screenChange += [&](float h) { got.push_back(h); };
  for (const char* t : {"300", "-12", "0", "abc", ""}) notifier->ScreenChange(t);
  DelegateMgr::screenChange -= listener;
  EXPECT_EQ(got, (std::vector<float>{300, 0, 0, 0, 0}));
}

TEST(KeyboardHeight, InputDecorPlusTheDisplayMinusTheVisibleFrameAndZeroWhenThePhoneCannotTell) {
  struct Case {
    const char* name;
    bool wired;
    bool present;
    std::optional<int> decor, display, visible;
    int height;
  } cases[] = {
      {"a desktop: nothing wired", false, false, 0, 0, 0, 0},
      {"the keyboard up", true, true, 120, 2340, 1080, 1380},
      {"the keyboard down: the input window is as tall as the bars it leaves", true, true, 0, 2340, 2340, 0},
      {"no input window or no game view", true, false, 120, 2340, 1080, 0},
      {"the decor view's call fails", true, true, std::nullopt, 2340, 1080, 0},
      {"the display's call fails", true, true, 120, std::nullopt, 1080, 0},
      {"the visible frame's call fails", true, true, 120, 2340, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Engine engine;
    if (c.wired)
      Tools::keyboardWindows = Tools::KeyboardWindows{[&] { return c.present; }, [&] { return c.decor; },
                                                      [&] { return c.display; }, [&] { return c.visible; }};
    EXPECT_EQ(Tools::GetKeyboardHeight(), c.height);
  }
}

TEST(GraphicTextures, AnImageGetsTheWholeTextureAsASpriteARawImageTheTextureAndATextNothing) {
  host::Engine engine;
  auto* image = engine.createNode("Image")->addComponent<host::ui::Image>();
  auto* raw = engine.createNode("Raw")->addComponent<host::ui::RawImage>();
  auto* text = engine.createNode("Text")->addComponent<host::ui::Text>();
  image->setSprite(host::ui::Sprite{3, {0.5f, 0, 0.5f, 0.5f}});
  for (host::ui::Graphic* g : {static_cast<host::ui::Graphic*>(image), static_cast<host::ui::Graphic*>(raw),
                               static_cast<host::ui::Graphic*>(text), static_cast<host::ui::Graphic*>(nullptr)})
    Extensions_Graphic::SetTexture(g, 7);
  EXPECT_EQ(image->sprite(), (host::ui::Sprite{7, {0, 0, 1, 1}}));
  EXPECT_EQ(raw->texture(), 7u);
  EXPECT_EQ(raw->uvRect(), (host::render::UiRect{0, 0, 1, 1}));
}

TEST(MaterialTiling, SetsTheSharedMaterialsMainTextureScaleForEveryRendererThatSharesIt) {
  host::Engine engine;
  auto ground = std::make_shared<host::render::Material>("Ground");
  auto* a = engine.createNode("A")->addComponent<host::render::MeshRenderer>();
  auto* b = engine.createNode("B")->addComponent<host::render::MeshRenderer>();
  a->setMaterial(ground);
  b->setMaterial(ground);
  EXPECT_EQ(ground->mainTextureScale(), host::Vec2(1, 1));
  Extensions_Renderer::SetMaterialTiling(a, {4, 2});
  EXPECT_EQ(b->material()->mainTextureScale(), host::Vec2(4, 2));
  Extensions_Renderer::SetMaterialTiling(nullptr, {3, 3});  // nothing to tile: nothing happens
  EXPECT_EQ(ground->mainTextureScale(), host::Vec2(4, 2));
}

class Mover : public ::testing::Test {
 protected:
  Mover() { go = engine.createNode("Ball"); }
  // Steps until the move ends; answers the number of steps (-1 when it never ended).
  int runToEnd(JumpCorl& j) {
    for (int i = 1; i <= 1000; ++i) {
      j.JumpUpdate(1.f / 60);
      if (j.toDown == 0) return i;
    }
    return -1;
  }
  host::Engine engine;
  host::Node* go;
};

TEST_F(Mover, MovesUpOrDownAndStopsExactlyOnTheTarget) {
  // A positive acceleration set with SetGrivaty moves towards the target too, instead of away from it for ever.
  for (auto [gravity, target] : {std::pair{-10.f, -3.f}, {-10.f, 4.f}, {10.f, -3.f}, {10.f, 4.f}}) {
    SCOPED_TRACE(testing::Message() << "gravity " << gravity << ", target " << target);
    go->setLocalPosition({2, 0, 5});
    JumpCorl j;
    j.SetGrivaty(gravity);
    std::vector<bool> ends;
    j.SetJump(go, target, [&](bool ok) { ends.push_back(ok); });
    EXPECT_EQ(j.toDown, target < 0 ? 1 : 2);
    EXPECT_GT(runToEnd(j), 1);
    EXPECT_EQ(go->localPosition(), host::Vec3(2, target, 5));
    EXPECT_EQ(ends, std::vector<bool>{true});
  }
}

TEST_F(Mover, TargetAlreadyReachedEndsAtOnceWithFalse) {
  go->setLocalPosition({0, 1, 0});
  JumpCorl j;
  std::vector<bool> ends;
  j.SetJump(go, 1, [&](bool ok) { ends.push_back(ok); });
  EXPECT_EQ(ends, std::vector<bool>{false});
  EXPECT_EQ(j.toDown, 0);
}

TEST_F(Mover, ZeroAccelerationLandsOnTheTargetWithoutDividingByZero) {
  JumpCorl j;
  j.SetGrivaty(0);
  j.SetJump(go, -2, nullptr);
  EXPECT_EQ(runToEnd(j), 1);
  EXPECT_EQ(go->localPosition().y, -2);
  EXPECT_FALSE(std::isnan(j.lastVec));
}

TEST_F(Mover, AnEndCallbackThatStartsTheNextMoveKeepsItsNewCallback) {
  JumpCorl j;
  int bounces = 0;
  std::function<void(bool)> bounce = [&](bool) {
    if (++bounces < 3) j.SetJump(go, bounces % 2 ? 1.f : -1.f, bounce);
  };
  j.SetJump(go, -1, bounce);
  for (int i = 0; i < 3; ++i) runToEnd(j);
  EXPECT_EQ(bounces, 3);
}

// The pool on its own node, and an effect template the effect player loads through its source.
class Pool : public ::testing::Test {
 protected:
  Pool() {
    host::render::registerSchemas();
    pool = engine.createNode("RecycleMgr")->addComponent<RecycleMgr>();
    level = engine.createNode("Level");
    std::string error;
    effect = host::content::Template::fromSource(R"({"name": "Boom", "components": [{"type": "ParticleBurst"}]})",
                                                 "Effect/Boom", host::content::AssetKind::Template, error);
    EXPECT_TRUE(effect) << error;
    Tools::effectSource->load = [this](const std::string& path, auto done) {
      loads.push_back(path);
      done(effect);
    };
    Tools::effectSource->mapPresent = [this] { return mapPresent; };
  }
  ~Pool() override { *Tools::effectSource = {}; }
  host::Node* play(float recycle = 0) {
    host::Node* got = nullptr;
    Tools::PlayEffectByName("Boom", {1, 2, 3}, {0, 90, 0}, level, recycle, [&](LoadBoj b) { got = b.go.get(); });
    return got;
  }
  host::Engine engine;
  RecycleMgr* pool;
  host::Node* level;
  std::shared_ptr<host::content::Template> effect;
  std::vector<std::string> loads;
  bool mapPresent = true;
};

TEST_F(Pool, GivesBackTheOldestNodeStillInactiveUnderThePool) {
  host::Node* a = engine.createNode("A");
  host::Node* b = engine.createNode("B");
  pool->Recycle("Effect/X", a);
  pool->Recycle("Effect/X", b);
  pool->Recycle("Effect/X", a);  // already pooled: not twice
  EXPECT_EQ(pool->Count("Effect/X"), 2u);
  host::Node* first = pool->GetGo("Effect/X");
  EXPECT_EQ(first, a);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->parent(), pool->node());
  EXPECT_EQ(pool->GetGo("Effect/X"), b);
  EXPECT_EQ(pool->GetGo("Effect/X"), nullptr);
}

TEST_F(Pool, ANodeDestroyedWhilePooledIsNeverHandedBack) {
  for (bool waitForTheEndOfFrame : {false, true}) {
    host::Node* gone = engine.createNode("Gone");
    host::Node* kept = engine.createNode("Kept");
    pool->Recycle("Effect/X", gone);
    pool->Recycle("Effect/X", kept);
    gone->destroy();
    if (waitForTheEndOfFrame) engine.runFrame();
    EXPECT_EQ(pool->GetGo("Effect/X"), kept);
    EXPECT_EQ(pool->GetGo("Effect/X"), nullptr);
  }
}

TEST_F(Pool, AnEffectPlayedTwiceComesFromThePoolTheSecondTime) {
  host::Node* first = play(0.5f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent(), level);
  EXPECT_EQ(first->localPosition(), host::Vec3(1, 2, 3));
  EXPECT_EQ(loads.size(), 1u);
  engine.run(45);  // 0.75 s: back in the pool
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->parent(), pool->node());

  host::Node* second = play(0.5f);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(second->parent(), level);
  EXPECT_EQ(loads.size(), 1u);  // no second load
}

TEST_F(Pool, AnEffectDestroyedInThePoolIsRemadeNotReused) {
  host::Node* first = play(0.5f);
  engine.run(45);
  ASSERT_EQ(pool->Count("Effect/Boom"), 1u);
  first->destroy();
  engine.runFrame();
  host::Node* second = play();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_TRUE(second->activeInHierarchy());
}

TEST_F(Pool, NothingIsShownWithoutAMapOrWhenTheParentWentAway) {
  mapPresent = false;
  EXPECT_EQ(play(), nullptr);
  mapPresent = true;
  Tools::effectSource->load = [this](const std::string&, auto done) {
    level->destroy();
    engine.runFrame();
    done(effect);
  };
  inkway_test::QuietLog log;
  EXPECT_EQ(play(), nullptr);
  EXPECT_TRUE(log.contains("特效父物体不存在!"));
}

}  // namespace

namespace {

class Tree : public ::testing::Test {
 protected:
  Tree() {
    host::render::registerSchemas();
    root = engine.createNode("Root");
    std::string error;
    item = host::content::Template::fromSource(R"({"name": "Item", "components": [{"type": "ParticleBurst"}]})",
                                               "Test/Item", host::content::AssetKind::Template, error);
    EXPECT_TRUE(item) << error;
  }
  host::Engine engine;
  host::Node* root;
  std::shared_ptr<host::content::Template> item;
};

TEST_F(Tree, AddChildMakesUpTheCountShowsThatManyAndHidesTheRest) {
  using Burst = host::render::ParticleBurst;
  auto made = Extensions_Transform::AddChild<Burst>(root, item.get(), 3, true);
  EXPECT_EQ(made.size(), 3u);
  made[2]->node()->setLocalPosition({4, 4, 4});
  made[2]->node()->setActive(false);  // a hidden one still counts
  auto fewer = Extensions_Transform::AddChild<Burst>(root, item.get(), 2, true);
  ASSERT_EQ(fewer.size(), 3u);
  EXPECT_EQ(root->childCount(), 3u);
  EXPECT_TRUE(fewer[0]->node()->activeSelf());
  EXPECT_TRUE(fewer[1]->node()->activeSelf());
  EXPECT_FALSE(fewer[2]->node()->activeSelf());
  EXPECT_EQ(fewer[2]->node()->localPosition(), host::Vec3(0));
  EXPECT_EQ(Extensions_Transform::AddChild_JustAdd<Burst>(root, item.get(), 2, false).size(), 2u);
  EXPECT_EQ(root->childCount(), 5u);
  EXPECT_TRUE(Extensions_Transform::IsChild<Burst>(root, fewer[2]));
}

TEST_F(Tree, NodeLookupsAndMothers) {
  host::Node* a = root->createChild("A");
  host::Node* hidden = a->createChild("Target");
  host::Node* shown = root->createChild("B")->createChild("Target");
  hidden->setActive(false);
  EXPECT_EQ(Extensions_Transform::GetTransformInChild(root, "Target"), shown);
  EXPECT_EQ(Extensions_Transform::GetTransformInChild(root, "None"), nullptr);

  host::Node* ball = engine.createNode("Ball");
  EXPECT_EQ(Extensions_Transform::GetMother(ball), ball);
  Extensions_Transform::SetMother(ball, a);
  EXPECT_EQ(Extensions_Transform::GetMother(ball), a);
  a->destroy();
  engine.runFrame();
  EXPECT_EQ(Extensions_Transform::GetMother(ball), ball);  // a mother that went away reads as none

  host::Node* other = engine.createNode("Other");
  Extensions_Transform::ChangeAllChildParent(root, other);
  EXPECT_EQ(root->childCount(), 0u);
  EXPECT_EQ(other->childCount(), 1u);
}

}  // namespace

TEST(TextFill, HolesAreFilledInOnePass) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> values;
    const char* filled;
  };
  const Case cases[] = {
      {"gmvrt_kiln/{0}_{1}_{2}/", {"inkwayg", "android", "1.0.1"}, "gmvrt_kiln/inkwayg_android_1.0.1/"},
      {"需要下载{0}M热更文件,是否下载?", {"2.35"}, "需要下载2.35M热更文件,是否下载?"},
      {"{0}{0}", {"a"}, "aa"},
      {"{0}/{1}", {"{1}", "b"}, "{1}/b"},  // a value holding a hole stays as it is
      {"{2} {x} {} {", {"a"}, "{2} {x} {} {"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.pattern, c.values), c.filled) << c.pattern;
}
