#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "render/GLFixture.h"

namespace {

// The window's event pump hands SDL's low-memory event to the game's listeners, once per event.
class LowMemoryEventTest : public test::GLFixture {};

TEST_F(LowMemoryEventTest, SdlLowMemoryEventReachesTheListeners) {
  int heard = 0;
  const int id = engine::Application::AddLowMemoryListener([&heard] { ++heard; });
  rt->Step(1.f / 60.f);
  EXPECT_EQ(heard, 0);
  SDL_Event e{};
  e.type = SDL_APP_LOWMEMORY;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  rt->Step(1.f / 60.f);
  EXPECT_EQ(heard, 1);
  rt->Step(1.f / 60.f);
  EXPECT_EQ(heard, 1) << "one notice, one call";
  engine::Application::RemoveLowMemoryListener(id);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  rt->Step(1.f / 60.f);
  EXPECT_EQ(heard, 1) << "a removed listener hears nothing";
}

}  // namespace
