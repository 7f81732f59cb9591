// The window's own event pump: events pushed onto SDL's queue reach the game through the
// window system, as a person's keys do.
#include <SDL.h>

#include <filesystem>

#include "engine/input/InputMap.h"
#include "tests/render/GLFixture.h"

using namespace engine;

namespace {

class WindowEventsTest : public test::GLFixture {};

void Push(Uint32 type, SDL_Scancode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = key;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST_F(WindowEventsTest, AKeyTappedBetweenTwoFramesPressesItsButton) {
  std::string err;
  ws->inputMap() = InputMap::Load(std::filesystem::path(BLASTARA_ASSET_DIR) / "data/InputMap.json", &err);
  ASSERT_TRUE(err.empty()) << err;
  rt->Step(1.f / 60.f);  // whatever the window said on opening
  const Input& in = Input::Get();
  ASSERT_FALSE(in.GetButton("Pause"));

  Push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  Push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  rt->Step(1.f / 60.f);
  EXPECT_TRUE(in.GetButtonDown("Pause"));
  EXPECT_TRUE(in.GetButton("Pause"));
  rt->Step(1.f / 60.f);
  EXPECT_TRUE(in.GetButtonUp("Pause"));
  EXPECT_FALSE(in.GetButton("Pause"));
  rt->Step(1.f / 60.f);
  EXPECT_FALSE(in.GetButtonDown("Pause") || in.GetButtonUp("Pause"));
}

}  // namespace
