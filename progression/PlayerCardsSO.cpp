/*
 * Carries the bots' characters from the lobby into the match and supplies card images. The lobby
 * clears the list, adds an index per bot and sets drawnForNextMatch; TakeDrawForMatch keeps a list
 * so marked and empties an unmarked one. While the list is empty, GetModelIndex deals from a
 * shuffled deck instead.
 */
#include "progression/PlayerCardsSO.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"

void PlayerCardsSO::ResetIndexList() {
  characterModelIndexes.clear();
  indexCount = 0;
}

void PlayerCardsSO::TakeDrawForMatch() {
  if (!drawnForNextMatch) ResetIndexList();
  // The mark is used up here, so one lobby draw serves one match.
  drawnForNextMatch = false;
}

int PlayerCardsSO::GetModelIndex() {
  int count = charactersData ? charactersData->GetCharactersCount() : 0;
  int player = playerInventoryManager ? playerInventoryManager->GetCurrentCharacterIndex() : -1;
  return GetModelIndex(count, player);
}

int PlayerCardsSO::GetModelIndex(int characterCount, int playerCharacter) {
  if (!characterModelIndexes.empty()) {
    if (indexCount < 0 || indexCount >= int(characterModelIndexes.size())) indexCount = 0;
    int v = characterModelIndexes[size_t(indexCount)];
    // Wraps round: a stored 4, 2, 5 is handed out as 4, 2, 5, 4.
    indexCount = (indexCount + 1) % int(characterModelIndexes.size());
    return v;
  }
  if (characterCount <= 0) return 0;
  // A new deck is built once the old one is dealt out, so no character repeats within a deck. Four
  // characters with the player on 2 give 0, 1 and 3 in random order.
  if (dealt_ >= deck_.size()) {
    deck_.clear();
    for (int i = 0; i < characterCount; ++i)
      if (i != playerCharacter) deck_.push_back(i);
    if (deck_.empty()) deck_.push_back(0);  // the player's is the only character there is
    for (size_t i = deck_.size(); i > 1; --i)
      std::swap(deck_[i - 1], deck_[size_t(engine::Random::RangeInt(0, int(i)))]);
    dealt_ = 0;
  }
  return deck_[dealt_++];
}

const std::string* PlayerCardsSO::GetAbilitySprite(int index) const {
  if (index < 0 || index >= int(charAbility.size())) return nullptr;
  return &charAbility[size_t(index)];
}

void PlayerCardsSO::Deserialize(const engine::AssetReader& r) {
  r.Read("playerCardImage", playerCardImage);
  r.Read("botCardImage", botCardImage);
  r.Require("charAbility", charAbility);
  if (!r.Has("charactersData")) r.Fail("charactersData", "is missing (the character catalogue the cards show)");
  if (!r.Has("playerInventoryManager")) r.Fail("playerInventoryManager", "is missing (the profile the player's card shows)");
  charactersData = r.Ref<CharactersData>("charactersData");
  playerInventoryManager = r.Ref<PlayerInventoryManager>("playerInventoryManager");
}
