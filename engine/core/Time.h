#pragma once
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;                  // scaled game time since start
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;  // headless: advances with the fixed delta, never the wall clock
  // Real time that stands still while the time scale is 0: for game rules that must ignore slow
  // motion but stop while the game is paused.
  double unpausedTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 1.f / 50.f;
  float maximumDeltaTime = 1.f / 3.f;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

// Game code reads the current runtime's clock through these.
struct Time {
  static float time();
  static float deltaTime();  // the fixed step while inside FixedUpdate
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float realtimeSinceStartup();
  static float unpausedTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void SetTimeScale(float s);
  static uint64_t frameCount();
  static TimeState& state();
};

}  // namespace engine
