/*
 * Loads the table of bot profiles from JSON, copies a chosen profile into a bot's own values and
 * gives bot states a readable name. Deserialize rejects the whole table at the first bad entry, so
 * profiles taken from a loaded table are already range-checked.
 */
#include "bots/AiBrain.h"

const char* AiStateName(AiStates s) {
  switch (s) {
    case AiStates::Idle: return "Idle";
    case AiStates::RandomMove: return "RandomMove";
    case AiStates::GoForHealingKit: return "GoForHealingKit";
    case AiStates::MoveToCannon: return "MoveToCannon";
    case AiStates::MoveToPlayer: return "MoveToPlayer";
    case AiStates::Firing: return "Firing";
    case AiStates::DodgePlayer: return "DodgePlayer";
    case AiStates::FovDetect: return "FovDetect";
    case AiStates::Killed: return "Killed";
  }
  return "?";
}

// Leaves currentState alone, so a bot can change profile without losing what it is doing. The
// integers become floats unscaled: 40 stays 40, not 0.4.
void BrainValues::CopyFrom(const AiBrain& b) {
  myBrain = b.brainType;
  cannonBallPickup = float(b.pickWeapon);
  moveTowardsPlayer = float(b.moveToPlayer);
  hit = float(b.hitPlayer);
  chaseTime = float(b.playerChaseTime);
  chaseHealingKit = float(b.pickHealth);
  playerDodgeProbability = float(b.playerDodge);
  sprintProbability = float(b.sprint);
  fovDetectProbability = float(b.fovDetect);
}

void AiBrains::Deserialize(const engine::AssetReader& r) {
  if (!r.Has("allBrains") || !r.json().at("allBrains").is_array()) r.Fail("allBrains", "must be a list of brains");
  const auto& list = r.json().at("allBrains");
  // Entries gather in a local list that replaces allBrains only at the end, so a failed load
  // leaves the old table whole.
  std::vector<AiBrain> out;
  for (size_t i = 0; i < list.size(); ++i) {
    engine::AssetReader e = r.Child(list[i], "allBrains[" + std::to_string(i) + "]");
    if (!list[i].is_object()) e.Fail("", "must be an object");
    AiBrain b;
    e.Read("brainType", b.brainType);
    e.Read("AiPlayer", b.AiPlayer);
    struct Pct {
      const char* name;
      int32_t* v;
    } pcts[] = {{"pickHealth", &b.pickHealth}, {"pickWeapon", &b.pickWeapon}, {"moveToPlayer", &b.moveToPlayer},
                {"hitPlayer", &b.hitPlayer},   {"playerDodge", &b.playerDodge}, {"sprint", &b.sprint},
                {"fovDetect", &b.fovDetect}};
    for (auto& p : pcts) {
      e.Require(p.name, *p.v);
      // Both ends are allowed: 0 and 100 pass, -1 and 101 fail.
      if (*p.v < 0 || *p.v > 100) e.Fail(p.name, "is " + std::to_string(*p.v) + "; percentages run from 0 to 100");
    }
    e.Require("playerChaseTime", b.playerChaseTime);
    if (b.playerChaseTime < 0) e.Fail("playerChaseTime", "must not be negative");
    out.push_back(std::move(b));
  }
  // With an empty list LastIndex would be -1, which addresses no brain.
  if (out.empty()) r.Fail("allBrains", "holds no brain; bots need at least one");
  allBrains = std::move(out);
}
