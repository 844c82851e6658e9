// Input from real SDL events (pushed into SDL's queue): keys and the "Vertical" axis, the mouse as the pointer
// with the origin moved to the bottom left, and touch fingers.
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/input/input.h"
#include "host/render/screen.h"

using namespace host;
using namespace host::input;

namespace {

class SdlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    render::Screen::setSize(750, 1334);
    input = std::make_unique<InputSystem>(true);
  }
  void TearDown() override {
    input.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  static void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
  }
  static void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  std::unique_ptr<InputSystem> input;
};

TEST_F(SdlInput, VerticalAxisFollowsWSUpAndDown) {
  struct Case {
    SDL_Keycode key;
    float vertical;
  };
  for (Case c : {Case{SDLK_w, 1}, Case{SDLK_UP, 1}, Case{SDLK_s, -1}, Case{SDLK_DOWN, -1}}) {
    key(c.key, true);
    input->onInput();
    EXPECT_EQ(input->axis("Vertical"), c.vertical);
    EXPECT_EQ(input->axis("Horizontal"), 0);
    key(c.key, false);
    input->onInput();
    EXPECT_EQ(input->axis("Vertical"), 0);
  }
  EXPECT_EQ(input->axis("Jump"), 0);
}

TEST_F(SdlInput, MouseIsThePointerWithTheOriginAtTheBottomLeft) {
  mouse(SDL_MOUSEBUTTONDOWN, 100, 34);
  input->onInput();
  EXPECT_TRUE(input->pointerWentDown());
  EXPECT_EQ(input->pointerPosition(), Vec2(100, 1300));
  ASSERT_EQ(input->touches().size(), 1u);  // a held mouse button reads as the first touch
  mouse(SDL_MOUSEMOTION, 120, 334);
  input->onInput();
  EXPECT_EQ(input->touches()[0].position, Vec2(120, 1000));
  mouse(SDL_MOUSEBUTTONUP, 130, 334);
  input->onInput();
  EXPECT_TRUE(input->pointerWentUp());
  EXPECT_EQ(input->pointerPosition(), Vec2(130, 1000));
  EXPECT_TRUE(input->touches().empty());
}

TEST_F(SdlInput, FirstFingerDrivesThePointerAndEveryFingerIsATouch) {
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 9, 0.1f, 0.9f);
  input->onInput();
  EXPECT_TRUE(input->pointerWentDown());
  EXPECT_EQ(input->pointerPosition(), Vec2(375, 1000.5f));
  ASSERT_EQ(input->touches().size(), 2u);
  EXPECT_EQ(input->touches()[0].id, 7);
  finger(SDL_FINGERUP, 9, 0.1f, 0.9f);  // the second finger lifting leaves the pointer down
  input->onInput();
  EXPECT_FALSE(input->pointerWentUp());
  EXPECT_EQ(input->touches().size(), 1u);
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  input->onInput();
  EXPECT_TRUE(input->pointerWentUp());
  EXPECT_EQ(input->pointerPosition(), Vec2(375, 667));
}

TEST_F(SdlInput, TypedTextAndEditingKeysArriveForOneFrame) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "ab", sizeof e.text.text);
  SDL_PushEvent(&e);
  key(SDLK_BACKSPACE, true);
  input->onInput();
  EXPECT_EQ(input->typedText(), "ab");
  EXPECT_TRUE(input->keyPressed(Key::Backspace));
  input->onInput();
  EXPECT_EQ(input->typedText(), "");
  EXPECT_FALSE(input->keyPressed(Key::Backspace));
  EXPECT_TRUE(input->keyHeld(Key::Backspace));
}

}  // namespace
