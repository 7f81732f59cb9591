#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "progression/PowerUps.h"

// How a character's model is built: palette, accessory, body shape and whether it is grown up.
// Authored beside the catalogue entry under "model"; the catalogue itself does not need it.
struct CharacterModelLook {
  engine::Color body{0.25f, 0.55f, 0.95f};
  engine::Color skin{1.0f, 0.82f, 0.66f};
  engine::Color limbs{0.2f, 0.25f, 0.35f};
  engine::Color accent{1.0f, 0.8f, 0.2f};
  std::string accessory = "None";   // None, Cap, Crown, Horns, Halo, Antenna, Bow, TopHat
  std::string silhouette = "Standard";  // Standard, Stocky, Slim, BigHead, Round
  bool isAdult = true;
  int animationStyle = 0;  // which per-character clip set (dance, call-out)
};

struct CharacterMeta {
  std::string CharacterName;
  int price = 0;
  float CharacterScale = 1;
  float HealthBarYPos = 0;
  std::vector<PowerUps> powerUps;
  CharacterModelLook model;
};

// The rules every character's table keeps: how many levels the upgrade path has and the range
// each shown stat stays in. Authored beside the list under "upgradePath"; absent: no such checks.
struct StatLimit {
  float min = 0, max = 0;
};
struct UpgradePath {
  int levels = 0;
  std::optional<StatLimit> health, speed, bombRange, stamina;
};

struct CharacterListWrapper {
  std::vector<CharacterMeta> characters;
  std::optional<UpgradePath> upgradePath;
};
