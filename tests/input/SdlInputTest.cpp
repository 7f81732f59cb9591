#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

using namespace engine;

namespace {

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = 3;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

const Vec2 kWin{1000, 500};

TEST(SdlInputEvents, FingersBecomePointersInPixelsWithReusedIds) {
  Input in;
  SdlInput sdl;
  sdl.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), in, kWin);
  sdl.Handle(Finger(SDL_FINGERDOWN, 91, 0.1f, 0.2f), in, kWin);
  ASSERT_EQ(in.pointers().size(), 2u);
  const Pointer* first = in.FindPointer(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->position, Vec2(500, 250));
  ASSERT_NE(in.FindPointer(2), nullptr);
  EXPECT_EQ(in.FindPointer(2)->position, Vec2(100, 100));

  in.BeginFrame();
  sdl.Handle(Finger(SDL_FINGERMOTION, 77, 0.6f, 0.5f), in, kWin);
  EXPECT_EQ(in.FindPointer(1)->phase, PointerPhase::Moved);
  EXPECT_EQ(in.FindPointer(1)->delta, Vec2(100, 0));
  sdl.Handle(Finger(SDL_FINGERUP, 77, 0.6f, 0.5f), in, kWin);
  EXPECT_EQ(in.FindPointer(1)->phase, PointerPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.FindPointer(1), nullptr);
  sdl.Handle(Finger(SDL_FINGERDOWN, 5, 0.f, 0.f), in, kWin);  // a new finger takes the freed id
  EXPECT_NE(in.FindPointer(1), nullptr);
  // Motion of a finger never seen going down is ignored.
  sdl.Handle(Finger(SDL_FINGERMOTION, 1234, 0.3f, 0.3f), in, kWin);
  EXPECT_EQ(in.pointers().size(), 2u);
}

TEST(SdlInputEvents, MouseIsPointerZeroAndTouchMadeMouseEventsAreIgnored) {
  Input in;
  SdlInput sdl;
  sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID), in, kWin);
  EXPECT_TRUE(in.pointers().empty());
  sdl.Handle(Mouse(SDL_MOUSEMOTION, 15, 20), in, kWin);
  EXPECT_TRUE(in.pointers().empty());  // hovering is not a touch
  EXPECT_EQ(in.mouseDelta(), Vec2(3, 0));
  sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 15, 20), in, kWin);
  ASSERT_NE(in.FindPointer(0), nullptr);
  EXPECT_TRUE(in.GetKey("Mouse Left"));
  sdl.Handle(Mouse(SDL_MOUSEMOTION, 40, 25), in, kWin);
  EXPECT_EQ(in.FindPointer(0)->position, Vec2(40, 25));
  sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 40, 25), in, kWin);
  EXPECT_EQ(in.FindPointer(0)->phase, PointerPhase::Ended);
  EXPECT_FALSE(in.GetKey("Mouse Left"));
}

TEST(SdlInputEvents, KeysUseScancodeNamesAndFocusLossReleasesEverything) {
  Input in;
  SdlInput sdl;
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.scancode = SDL_SCANCODE_W;
  sdl.Handle(k, in, kWin);
  k.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  sdl.Handle(k, in, kWin);
  EXPECT_TRUE(in.GetKeyDown("W"));
  EXPECT_TRUE(in.GetKey("Left Shift"));
  sdl.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), in, kWin);
  in.BeginFrame();
  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  sdl.Handle(f, in, kWin);
  EXPECT_FALSE(in.GetKey("W"));
  EXPECT_TRUE(in.GetKeyUp("W"));
  EXPECT_EQ(in.pointers()[0].phase, PointerPhase::Canceled);
}

}  // namespace
