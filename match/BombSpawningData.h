#pragma once
#include "bombs/BombTypes.h"

// One kind of bomb pickup a level lays out, and how many of it.
struct BombSpawningData {
  BombTypes bombType = BombTypes::Regular;
  int quantity = 0;
};
