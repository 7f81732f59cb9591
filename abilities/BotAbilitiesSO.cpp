/*
 * Draws random abilities for a level's bots and equips them once the bots exist. The list
 * botsWithAbility carries the draw between the two steps. DrawForNextMatch fills it and sets a
 * flag, TakeDrawForMatch uses up that flag or draws anew, and ApplyAbilityOnBots must run after
 * that.
 */
#include "abilities/BotAbilitiesSO.h"

#include "abilities/Abilities.h"
#include "architecture/db/DBInt.h"
#include "bots/NpcController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "match/LevelData.h"

using namespace engine;

void BotAbilitiesSO::Deserialize(const AssetReader& r) {
  if (!r.Has("levelData")) r.Fail("levelData", "is missing (the level table that says how many bots get an ability)");
  if (!r.Has("currentLevel")) r.Fail("currentLevel", "is missing (the variable holding the level played)");
  levelData = r.Ref<LevelData>("levelData");
  currentLevel = r.Ref<BaseArchitecture::Variables::DBInt>("currentLevel");
}

void BotAbilitiesSO::SetAbilitiesData() {
  // Cleared before the checks, so a missing table or level leaves no abilities rather than those
  // of the previous draw.
  botsWithAbility.clear();
  if (!levelData || !currentLevel) {
    Log::Error("[BotAbilitiesSO] no level table or level variable; no bot gets an ability");
    return;
  }
  const LevelInformation* level = levelData->GetLevel(currentLevel->GetValue());
  if (!level) return;
  // The lower bound of 1 keeps None out of the draw; the upper bound, 7, is one past the last
  // ability.
  constexpr int kMembers = int(AbilityType::PullNearbyBombs) + 1;
  for (int i = 0; i < level->noOfBotsWithAbilites; ++i)
    botsWithAbility.push_back(AbilityType(Random::RangeInt(int(AbilityType::MoreDamage), kMembers)));
}

void BotAbilitiesSO::DrawForNextMatch() {
  SetAbilitiesData();
  drawnForNextMatch = true;
}

void BotAbilitiesSO::TakeDrawForMatch() {
  if (!drawnForNextMatch) SetAbilitiesData();
  // Dropped in both cases, so a later match started without the lobby draws again instead of
  // reusing this list.
  drawnForNextMatch = false;
}

void BotAbilitiesSO::ApplyAbilityOnBots(const std::vector<NpcController*>& bots) {
  for (size_t i = 0; i < botsWithAbility.size(); ++i) {
    // With three abilities for two bots, the first two are equipped and the loop ends at i = 2. A
    // null bot ends it in the same way, even if others follow.
    if (i >= bots.size() || !bots[i]) {
      Log::Errorf("[BotAbilitiesSO] {} abilities drawn for {} bots; the rest are not given", botsWithAbility.size(),
                  bots.size());
      return;
    }
    IAbility* ability = abilities::AddAbility(bots[i]->gameObject(), botsWithAbility[i]);
    if (!ability) continue;
    currentAbility_ = dynamic_cast<Component*>(ability);
    ability->SetData();
  }
}

IAbility* BotAbilitiesSO::CurrentAbility() const { return dynamic_cast<IAbility*>(currentAbility_.get()); }
