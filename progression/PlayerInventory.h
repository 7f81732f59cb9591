#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "abilities/AbilityType.h"
#include "progression/InventoryCharacter.h"

// The stored profile. Field order is the key order of the stored JSON.
struct PlayerInventory {
  // The most characters (code points) a display name holds: what the name field takes.
  static constexpr size_t kMaxNameLength = 20;

  std::string name;
  int coins = 0;
  int gems = 0;
  int trophies = 0;
  InventoryCharacter selectedCharacter;
  std::vector<InventoryCharacter> characters;
  AbilityType ability = AbilityType::None;

  bool operator==(const PlayerInventory&) const = default;

  // Compact JSON, keys in field order, no whitespace.
  std::string ToJson() const;

  // What reading a stored text found. `valid` is false when the text was not a JSON object at
  // all; `problems` names each key that had the wrong shape (those keep the empty-profile value).
  struct ReadResult {
    bool valid = false;
    std::vector<std::string> problems;
  };
  // Missing keys keep the empty-profile defaults, unknown keys are ignored.
  static PlayerInventory FromJson(const std::string& text, ReadResult* result = nullptr);
  static PlayerInventory FromJson(const nlohmann::json& j, ReadResult* result = nullptr);
};
