#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Random.h"

class CharactersData;
class PlayerInventoryManager;

// What the lobby hands to the match: the characters the bots wear, in card order, plus the card
// art. Authored in assets/data/PlayerCards.json.
class PlayerCardsSO : public engine::DataAsset {
 public:
  std::string playerCardImage, botCardImage;
  std::vector<std::string> charAbility;  // icon per ability, position = AbilityType - 1
  std::vector<int> characterModelIndexes;
  int indexCount = 0;
  // For draws made without a lobby: the catalogue and the player's selected character.
  std::shared_ptr<CharactersData> charactersData;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;

  // Set by the lobby once it has drawn the bots' characters for the match it starts.
  bool drawnForNextMatch = false;

  void AddModelIndex(int index) { characterModelIndexes.push_back(index); }
  void ResetIndexList();
  // Called once by each match before its bots dress: keeps the lobby's draw if one is waiting,
  // otherwise forgets any earlier lobby's draw so the bots are dealt from the shuffled deck.
  void TakeDrawForMatch();
  // The next lobby draw, wrapping after the last. With no lobby draw stored (a match started
  // directly) it deals the other characters than the player's, shuffled, before repeating any.
  int GetModelIndex();
  // The same, with the counts given (tests and callers without the assets).
  int GetModelIndex(int characterCount, int playerCharacter);
  const std::string* GetAbilitySprite(int index) const;

  void Deserialize(const engine::AssetReader& r) override;

 private:
  std::vector<int> deck_;
  size_t dealt_ = 0;
};
