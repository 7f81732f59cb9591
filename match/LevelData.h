#pragma once
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "match/LevelInformation.h"

// The level table (assets/data/Levels.json). Level n is levelInfo[n - 1].
//
// The table is checked when it loads, and a table that cannot work is refused with the file, the
// level and the rule: fewer than kMinimumLevels levels (the level advance wraps back to 8), an
// arena with fewer than kMinimumSpawnPoints bomb spawn points, a level laying out more bombs than
// the arena has points or more bots than it has bot spawn points, a brain index missing from
// AiBrains.json, a bomb kind missing from Bombs.json. The arena counts come from the layout file
// named by "arenaLayout"; the brain and bomb tables are checked only when their files exist.
class LevelData : public engine::DataAsset {
 public:
  static constexpr int kMinimumLevels = 8;
  static constexpr int kMinimumSpawnPoints = 16;

  std::vector<LevelInformation> levelInfo;
  std::string arenaLayout = "Arena";

  void Deserialize(const engine::AssetReader& r) override;

  // The row for a level number. A number past the end of the table plays the last level, one
  // below 1 the first; either is logged. Null only for an empty table.
  const LevelInformation* GetLevel(int levelNo) const;
  int GetBotCount(int levelNo) const;
  std::vector<BombSpawningData> GetBombsCount(int levelNo) const;

  // Empty when the table fits an arena with these many points, otherwise the first rule broken.
  std::string CheckFits(int bombSpawnPoints, int botSpawnPoints) const;
};

// Reads a bomb kind written as its number (1, 2, 3) or its name ("Regular", "Stinger", "Ice").
bool ParseBombType(const nlohmann::json& j, BombTypes& out);
const char* BombTypeName(BombTypes t);
