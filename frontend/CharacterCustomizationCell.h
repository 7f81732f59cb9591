#pragma once
// One tile of the character list: name, level, and whether it is owned, selected or viewed.
#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine::ui {
class Text;
}
class CustomizationHandler;

class CharacterCustomizationCell : public engine::Component {
 public:
  int myCharacterIndex = 0;
  engine::Ref<CustomizationHandler> customizationHandler;
  engine::Ref<engine::ui::Text> characterName, rankInfo;
  engine::Ref<engine::GameObject> selectedOverlay, lockedOverlay, newThumbnail, rankThumbnail;
  SoundMetaData buttonClickSound;

  void Awake() override;
  void Setup();
  void OnSelect();

 private:
  engine::Vec3 normalSize_{1, 1, 1};
};
