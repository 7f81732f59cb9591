#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "architecture/events/GameEvent.h"
#include "engine/core/Assets.h"
#include "progression/CurrencyType.h"
#include "progression/PlayerInventory.h"

class CharactersData;

// The single owner of the player's stored profile (preference "PlayerProgress"). A data asset
// ("StartingProfile": the authored starting profile and references); every scene shares it.
class PlayerInventoryManager : public engine::DataAsset {
 public:
  // Where a stored text that could not be used as it was is kept (a number is added when the key
  // already holds a different text).
  static constexpr const char* kBackupKey = "PlayerProgressBackup";

  PlayerInventory playerInventory;
  InventoryCharacter characterUnlockedByRAD{-1, 0};
  std::shared_ptr<BaseArchitecture::Events::GameEvent> updateCurrency;
  std::shared_ptr<CharactersData> characterData;

  PlayerInventoryManager() = default;
  ~PlayerInventoryManager() override;

  void LoadProgress();
  void SaveProgress();

  void UpdateCoins(int quantity, CurrencyPlacement placement);
  void UpdateGems(int quantity, CurrencyPlacement placement);
  void AnimateCoins(int quantity);
  void AnimateGems(int quantity);
  void SetCurrency(CurrencyType type, int amount);
  void LogResourceEvent(CurrencyType type, int quantity, CurrencyPlacement placement);
  int GetCoins() const { return playerInventory.coins; }
  int GetGems() const { return playerInventory.gems; }
  int GetTrophies() const { return playerInventory.trophies; }
  void UpdateTrophies(int quantity);
  const std::string& GetName() const { return playerInventory.name; }
  void UpdateName(const std::string& name);
  void SetAbility(AbilityType abilityType) { playerInventory.ability = abilityType; }
  AbilityType GetAbility() const { return playerInventory.ability; }

  InventoryCharacter GetCurrentCharacter() const { return Selected(); }
  int GetCurrentCharacterIndex() const { return Selected().characterIndex; }
  int GetCurrentCharacterPowerUpIndex() const { return Selected().powerUpIndex; }
  void UpdateCurrentCharacter(int characterIndex);
  bool IsCharacterSelected(int characterIndex) const { return characterIndex == Selected().characterIndex; }
  bool IsCharacterPurchased(int characterIndex) const;
  std::optional<InventoryCharacter> GetSpecificCharacter(int characterIndex) const;
  int GetSpecificCharacterPowerUpIndex(int characterIndex) const;
  void UpdatePowerIndex(int characterIndex);
  void UpdateCharactersInventory(int characterIndex);
  void UpdateCharacterByRad(int characterIndex) { characterUnlockedByRAD.characterIndex = characterIndex; }
  bool IsCharacterUnlockedByRad(int characterIndex) const {
    return characterIndex == characterUnlockedByRAD.characterIndex;
  }
  void LockCharacterByRAD();

  // A purchase in one save: takes `price` of `currency` and applies `change` (an unlock, an
  // upgrade) together. False, with the profile as it was, when the balance is short or the save
  // failed; a process killed meanwhile keeps both or neither. Raises updateCurrency on success.
  bool Purchase(CurrencyType currency, int price, const std::function<void()>& change);

  // The authored starting profile (what a new player gets).
  const PlayerInventory& startingProfile() const { return starting_; }
  // The key the last unusable stored text was copied to; empty when none was needed.
  const std::string& lastBackupKey() const { return lastBackupKey_; }

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { LoadProgress(); }

 private:
  // The selection is the profile's own record after a load, or one shared with an owned entry
  // (or the rewarded-ad record) once selected in this run.
  static constexpr int kOwnRecord = -2, kRadRecord = -1;
  const InventoryCharacter& Selected() const;
  void SelectOwned(size_t i);
  void StartFresh();
  // `unusable` names why the stored content can't stand as it is even when it reads (it was
  // not stored as a text); null when it was.
  // How a stored profile too long to keep whole was read instead: from the file that keeps it
  // whole, with every text cut as it was read.
  struct LongRead {
    // Bytes each cut text had, by the key it stood under (the longest when a key had several).
    std::map<std::string, size_t> cut;
    std::filesystem::path whole;
  };
  bool LoadLong();
  void Mend(const std::string& stored, const char* unusable = nullptr, const LongRead* longRead = nullptr);
  void KeepCopy(const std::string& stored);

  PlayerInventory starting_;
  int selectedLink_ = kOwnRecord;
  std::string lastSaved_;
  std::string lastBackupKey_;
};
