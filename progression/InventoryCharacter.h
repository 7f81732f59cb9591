#pragma once

// One owned character: its catalogue index and its current power-up level.
struct InventoryCharacter {
  int characterIndex = 0;
  int powerUpIndex = 0;

  InventoryCharacter() = default;
  InventoryCharacter(int _characterIndex, int _PowerUpsIndex)
      : characterIndex(_characterIndex), powerUpIndex(_PowerUpsIndex) {}
  bool operator==(const InventoryCharacter&) const = default;
};
