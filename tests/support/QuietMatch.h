#pragma once
// A runtime ready to load the match scene without a sound card: audio that opens no device, the
// match scene and bot templates registered, the random source seeded, the level set and the
// onboarding marked done (so the human joins the match).
#include <cstdint>

#include "architecture/db/DBInt.h"
#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"
#include "scenes/templates/BotsTemplates.h"

namespace testsupport {

inline void PrepareQuietMatch(engine::Runtime& rt, int level, uint64_t seed) {
  engine::audio::AudioSystem::Options quiet;
  quiet.openDevice = false;
  rt.AddSystem<engine::audio::AudioSystem>(quiet);
  scenes::RegisterMatchScene(rt);
  scenes::RegisterBotTemplates();
  rt.random().Seed(seed);
  rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->SetValue(level);
  rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
}

// Runs the loaded match until its countdown starts play, or starts it where a level waits for a
// tap on its new bombs' info graphic. `started` is the caller's: the event outlives this call.
inline void RunUntilMatchStart(engine::Runtime& rt, int& started, float seconds) {
  GameManager* gm = GameManager::Instance.get();
  started = 0;
  gm->OnGameStart->Handler.Subscribe([&started] { ++started; });
  rt.RunUntil([&] { return started > 0; }, seconds);
  if (!started) gm->OnGameStart->Invoke();
}

}  // namespace testsupport
