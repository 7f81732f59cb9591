#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/ui/Sprites.h"
#include "progression/CharacterMeta.h"

namespace engine {
class GameObject;
}

// The read-only character catalogue, authored as one JSON text (assets/data/Characters.json,
// data asset "Characters"). Position in allCharacters is the character index everywhere.
class CharactersData : public engine::DataAsset {
 public:
  std::string json;
  CharacterListWrapper characterWrapper;
  std::vector<CharacterMeta> allCharacters;
  std::string resourcesPath = "allCharacters/";

  // Parses `json`; an empty text is logged and leaves the catalogue as it was. A catalogue that
  // does not parse throws engine::AssetError naming the character and the key.
  void LoadDataFromJson();

  int GetCharactersCount() const { return int(allCharacters.size()); }
  const std::string& GetCharacterName(int characterIndex) const;
  int GetCharacterUnlockingPrice(int characterIndex) const;
  // The portrait "AllCharacterSprite/<name>".
  engine::ui::SpritePtr GetCharacterSprite(int characterIndex) const;
  // A new instance of the model template resourcesPath + name.
  engine::GameObject* GetCharacterModelWithName(const std::string& name) const;
  const CharacterMeta& GetCharacterInfoWithIndex(int index) const;
  float GetHeathBarYPos(int characterIndex) const;
  int GetPowerUpgradePrice(int characterIndex, int powerUpIndex) const;
  const PowerUps& GetPowerUp(int characterIndex, int powerUpIndex) const;
  int GetCharacterTotalPowers(int characterIndex) const;
  // Stat range over the whole catalogue; both absent for an empty catalogue.
  std::pair<std::optional<PowerUps>, std::optional<PowerUps>> GetMinMaxPowerUpsValues() const;

  // Parses a catalogue text (what LoadDataFromJson uses); `file` names it in errors.
  static CharacterListWrapper Parse(const std::string& text, const std::string& file);

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { LoadDataFromJson(); }

 private:
  std::string source_ = "the character catalogue";
};
