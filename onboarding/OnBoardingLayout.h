#pragma once
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

// A position with a heading about the vertical axis.
struct OnBoardingPoint {
  engine::Vec3 position{0};
  float facingY = 0;  // degrees
};

// The tutorial bot's editor values: its brain percentages (a draw of 1..99 passes at or under
// them), its chase time and its walking speed.
struct TutorialBotValues {
  float pickWeapon = 60;
  float hitPlayer = 70;
  float chaseTime = 4;
  float speed = 3;
  int health = 100;
};

// Where everything of the two tutorial levels stands, authored in assets/data/OnBoarding.json.
// The script uses pickups 0 to 4 by index and three bots per level, so a layout that lacks one of
// them, or a target point, is refused when it loads.
class OnBoardingLayout : public engine::DataAsset {
 public:
  static constexpr const char* kPath = "OnBoarding";
  static constexpr size_t kPickups = 5;
  static constexpr size_t kBotsPerLevel = 3;

  std::string arena = "OnBoardingArena";  // an arena layout file for the arena builder
  float minLoadingTime = 2;
  std::vector<engine::Vec3> pickups;
  OnBoardingPoint playerStart;  // level 1
  std::vector<OnBoardingPoint> spawnPointsTOne, spawnPointsTTwo;
  engine::Vec3 specificTargetForBot{0};
  OnBoardingPoint playerTargetPoint;  // level 2
  engine::Vec3 bombOnBoardingPosition{0};
  engine::Vec3 bombPosForHealingTut{0};
  std::vector<engine::Vec3> onBoardingHealingKitsPosition;
  TutorialBotValues tutorialBot;

  void Deserialize(const engine::AssetReader& r) override;
};
