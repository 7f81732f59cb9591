#pragma once
// A runtime ready to load the match scene without a sound card: audio that opens no device, the
// match scene and bot templates registered, the random source seeded, the level set and the
// onboarding marked done (so the human joins the match).
#include <cstdint>

#include "architecture/db/DBInt.h"
#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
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

}  // namespace testsupport
