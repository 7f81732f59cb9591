#pragma once
#include <algorithm>
#include <cstdint>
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

  // Saturates rather than overflowing on an absurd table (the loader then refuses it).
  int TotalBombs() const {
    long long n = 0;
    for (auto& b : bombSpawningData) n = std::min<long long>(n + b.quantity, INT32_MAX);
    return int(n);
  }
};
