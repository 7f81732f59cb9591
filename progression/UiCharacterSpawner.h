#pragma once
// The character shown in the menus (the main menu's stage, the character screen's preview): it
// follows updateCurrentCharacter and wears each character's own animation set.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "progression/CharacterModelData.h"

namespace engine::animation {
struct OverrideSet;
}
namespace BaseArchitecture::Events {
class GameEventWithInt;
}
class PlayerInventoryManager;

class UiCharacterSpawner : public CharacterModelData {
 public:
  int currentIndex = -1;
  std::string animName = "Locomotion";
  // One per catalogue character; a missing entry keeps the shared clips.
  std::vector<std::shared_ptr<const engine::animation::OverrideSet>> animatorOverrideControllers;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithInt> updateCurrentCharacter;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void ShowCharacter(int index);
  void PlayRandomAniamtion();
  void SetCharacterSkin() override { ShowCharacter(characterIndex); }

 private:
  engine::Routine ShowSelectedSoon();
  void OnUpdateCurrentCharacter(int index);
  bool subscribed_ = false;
  bool heard_ = false;  // a character was asked for since the start
};
