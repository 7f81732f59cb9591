#pragma once
#include <cstdint>

// What a bot is doing. "Cannon" means a bomb pad lying on one of the arena's bomb spawn points.
enum class AiStates : int32_t {
  Idle = 0,
  RandomMove = 1,
  GoForHealingKit = 2,
  MoveToCannon = 3,
  MoveToPlayer = 4,
  Firing = 5,
  DodgePlayer = 6,
  FovDetect = 7,
  Killed = 8,
};

const char* AiStateName(AiStates s);
