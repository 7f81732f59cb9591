#pragma once
// Extra bots for match benchmarks: the arena's roster grows to `total` bots, placed at random
// walkable points near the centre, each with a random brain, entered in the match like the
// roster's own.
#include "bots/BotHandler.h"
#include "bots/NpcController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "match/GameManager.h"
#include "scenes/templates/BotsTemplates.h"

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

}  // namespace bench
