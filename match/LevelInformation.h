#pragma once
#include <string>
#include <vector>

#include "match/BombSpawningData.h"

// One row of the level table.
struct LevelInformation {
  int level = 0;      // as typed in the table; informational only
  std::string arena;  // label only; the match scene has one arena
  std::vector<int> TypeOfAiToSpawn;  // one brain index per bot, in spawning order
  std::vector<BombSpawningData> bombSpawningData;
  int noOfBotsWithAbilites = 0;

  int TotalBombs() const {
    int n = 0;
    for (auto& b : bombSpawningData) n += b.quantity;
    return n;
  }
};
