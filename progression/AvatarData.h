#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Image;
}
namespace BaseArchitecture::Events {
class GameEventWithInt;
}
class CharactersData;
class PlayerInventoryManager;

// A portrait ("AllCharacterSprite/" + name) that follows the selected character: the profile's
// choice when it starts, then every character the `updateCurrentCharacter` event names.
class AvatarData : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> avatarImage;
  std::shared_ptr<CharactersData> charactersData;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithInt> updateCurrentCharacter;

  void Start() override;
  void OnDestroy() override;

  // An index outside the catalogue leaves the portrait as it was.
  void ShowPlayerAvatar(int index);
  int shownIndex() const { return shown_; }

 private:
  bool subscribed_ = false;
  int shown_ = -1;
};
