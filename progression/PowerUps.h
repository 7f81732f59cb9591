#pragma once

// One power-up level of one character: its stats at that level and the price of the next upgrade.
struct PowerUps {
  int health = 0;
  float speed = 0;
  float bombRange = 0;
  float stamina = 0;
  float staminaCoolDown = 0;
  int upgradePrice = 0;
  bool operator==(const PowerUps&) const = default;
};
