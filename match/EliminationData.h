#pragma once
#include "engine/core/Handle.h"

class Controller;

// One combatant of the match and its finishing rank (0 until ranked).
struct EliminationData {
  engine::Ref<Controller> player;
  int playerRank = 0;
};
