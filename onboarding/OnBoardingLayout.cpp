/*
 * Reads the tutorial layout from JSON and stops at the first entry the script could not work with.
 * Deserialize goes field by field, with ReadPoint and ReadPoints turning positions and headings
 * into points, and failures name the field concerned.
 */
#include "onboarding/OnBoardingLayout.h"

#include <cmath>

namespace {

OnBoardingPoint ReadPoint(const engine::AssetReader& r, const char* field) {
  if (!r.Has(field)) r.Fail(field, "is missing");
  const auto& j = r.json().at(field);
  OnBoardingPoint p;
  if (j.is_array()) {  // a bare position faces +z
    r.Require(field, p.position);
    return p;
  }
  if (!j.is_object()) r.Fail(field, "must be a position or an object with \"position\" and \"facingY\"");
  auto c = r.Child(j, field);
  c.Require("position", p.position);
  c.Read("facingY", p.facingY);
  return p;
}

// Lists may be longer than needed but not shorter. Entries count from 0, so a list of two where
// three are needed reports entry 2 as missing.
std::vector<OnBoardingPoint> ReadPoints(const engine::AssetReader& r, const char* field, size_t needed) {
  if (!r.Has(field)) r.Fail(field, "is missing");
  const auto& j = r.json().at(field);
  if (!j.is_array()) r.Fail(field, "must be a list");
  if (j.size() < needed)
    r.Fail(field, "needs " + std::to_string(needed) + " spawn points (one per tutorial bot); entry " +
                      std::to_string(j.size()) + " is missing");
  std::vector<OnBoardingPoint> out;
  for (size_t i = 0; i < j.size(); ++i) {
    // ReadPoint looks a field up by name, so each list element is wrapped in a small object under
    // "p". The child reader's label, such as spawnPointsTOne[1], still points to the real entry.
    nlohmann::json wrap = {{"p", j[i]}};
    auto c = r.Child(wrap, std::string(field) + "[" + std::to_string(i) + "]");
    out.push_back(ReadPoint(c, "p"));
  }
  return out;
}

}  // namespace

void OnBoardingLayout::Deserialize(const engine::AssetReader& r) {
  r.Read("arena", arena);
  r.Read("minLoadingTime", minLoadingTime);
  // Written as a negated comparison so that a NaN, which fails every comparison, is refused too.
  if (!(minLoadingTime >= 0) || minLoadingTime > 30) r.Fail("minLoadingTime", "must be between 0 and 30 seconds");
  r.Require("pickups", pickups);
  if (pickups.size() < kPickups)
    r.Fail("pickups", "needs entries 0 to 4 (the script uses each by index); entry " + std::to_string(pickups.size()) +
                          " is missing");
  playerStart = ReadPoint(r, "playerStart");
  spawnPointsTOne = ReadPoints(r, "spawnPointsTOne", kBotsPerLevel);
  spawnPointsTTwo = ReadPoints(r, "spawnPointsTTwo", kBotsPerLevel);
  r.Require("specificTargetForBot", specificTargetForBot);
  playerTargetPoint = ReadPoint(r, "playerTargetPoint");
  r.Require("bombOnBoardingPosition", bombOnBoardingPosition);
  r.Require("bombPosForHealingTut", bombPosForHealingTut);
  r.Require("onBoardingHealingKitsPosition", onBoardingHealingKitsPosition);
  if (onBoardingHealingKitsPosition.empty()) r.Fail("onBoardingHealingKitsPosition", "needs at least one position");
  // The section is optional: without it the defaults in TutorialBotValues stand. The checks run
  // after all the reads, on the values that will be used.
  if (r.Has("tutorialBot")) {
    auto b = r.Child(r.json().at("tutorialBot"), "tutorialBot");
    b.Read("pickWeapon", tutorialBot.pickWeapon);
    b.Read("hitPlayer", tutorialBot.hitPlayer);
    b.Read("chaseTime", tutorialBot.chaseTime);
    b.Read("speed", tutorialBot.speed);
    b.Read("health", tutorialBot.health);
    for (auto [name, v] : {std::pair{"pickWeapon", tutorialBot.pickWeapon}, std::pair{"hitPlayer", tutorialBot.hitPlayer}})
      if (!(v >= 0 && v <= 100)) b.Fail(name, "is a percentage: 0 to 100");
    if (!(tutorialBot.chaseTime > 0)) b.Fail("chaseTime", "must be positive");
    if (!(tutorialBot.speed > 0)) b.Fail("speed", "must be positive");
    if (tutorialBot.health <= 0) b.Fail("health", "must be positive");
  }
}
