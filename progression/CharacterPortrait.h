#pragma once
#include <string>

#include "engine/core/Textures.h"
#include "engine/ui/Sprites.h"
#include "progression/CharacterMeta.h"

// Character portraits ("AllCharacterSprite/<name>"), painted from the character's model look on
// the CPU so they exist the same way in headless runs as in a window.
class CharacterPortrait {
 public:
  static constexpr int kSize = 128;
  static std::string ResourcePath(const std::string& characterName) { return "AllCharacterSprite/" + characterName; }
  // The cached portrait of a character, painted on first use.
  static engine::ui::SpritePtr Get(const std::string& characterName, const CharacterModelLook& look);
  static engine::ImageData Paint(const CharacterModelLook& look);
};
