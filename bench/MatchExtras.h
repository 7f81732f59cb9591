#pragma once
// Extra bots for match benchmarks: the arena's roster grows to `total` bots, placed at random
// walkable points near the centre, each with a random brain, entered in the match like the
// roster's own.
#include <memory>

#include "architecture/db/DBInt.h"
#include "bots/BotHandler.h"
#include "bots/NpcController.h"
#include "combatants/HealthManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/BotsTemplates.h"
#include "scenes/templates/CombatTemplates.h"

namespace bench {

inline void AddBots(engine::Runtime& rt, GameManager& gm, int total) {
  BotHandler* roster = gm.botHandler.get();
  if (!roster) return;
  for (int i = roster->BotCount(); i < total; ++i) {
    engine::Vec3 at;
    if (!engine::NavMesh::RandomPoint(engine::Vec3(0), 20.f, at)) at = engine::Vec3(0);
    engine::GameObject* go =
        engine::Templates::Instantiate(scenes::bot_paths::NpcBot, engine::Placement{at}, &roster->transform());
    auto* npc = go->GetComponent<NpcController>();
    npc->SetupBrain(rt.random().Range(0, 12));
    roster->spawnedBots.push_back(npc);
    gm.players.push_back({npc, 0});
  }
}

// The Blastara scene at `level`, tutorial done, no sound device, a fixed seed; with a stand-in
// human when the scene has none of its own.
inline GameManager* LoadMatch(engine::Runtime& rt, int level) {
  engine::audio::AudioSystem::Options quiet;
  quiet.openDevice = false;
  rt.AddSystem<engine::audio::AudioSystem>(quiet);
  scenes::RegisterMatchScene(rt);
  scenes::RegisterBotTemplates();
  rt.random().Seed(77);
  rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->SetValue(level);
  rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(1);
  GameManager* gm = GameManager::Instance.get();
  if (!gm->mainPlayer) {
    engine::ConstructionScope scope(rt);
    auto* go = rt.CreateObject("Player");
    go->transform().SetPosition(rt.FindObjectOfType<scenes::ArenaMap>()->playerStart->position());
    auto* c = go->AddComponent<scenes::SparringCombatant>();
    scenes::AttachCombatantRig(*go, engine::Color(0.3f, 0.5f, 0.9f, 1), true);
    gm->players.push_back({c, 0});
    gm->mainPlayer = c;
    gm->playerTransform = &go->transform();
  }
  return gm;
}

// Runs the loaded match's countdown out, then `frames` more. A level that brings new bombs waits
// for a tap on their info graphic before its countdown; here play starts as the countdown would
// start it, so the bots are deciding either way.
inline void RunIntoPlay(engine::Runtime& rt, GameManager& gm, int frames) {
  auto started = std::make_shared<int>(0);
  gm.OnGameStart->Handler.Subscribe([started] { ++*started; });
  rt.RunUntil([&] { return *started > 0; }, 6.f);
  if (!*started) gm.OnGameStart->Invoke();
  rt.RunFrames(frames);
}

// Unkillable combatants, so the field's size holds for the whole measurement.
inline void KeepAlive(GameManager& gm) {
  for (auto& e : gm.players)
    if (auto* c = e.player.get(); c && c->myHealthManager) c->myHealthManager->PlayerHealth = 1e9f;
}

}  // namespace bench
