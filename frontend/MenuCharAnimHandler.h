#pragma once
// Which pose the menu character holds (menu, win, fail) and which of its cameras is live.
#include <vector>

#include "architecture/events/EventHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class MenuAnimation;

enum class MenuCharAnimation { MainMenuAnim = 0, WinAnim = 1, FailAnim = 2 };

class MenuCharAnimHandler : public engine::Component {
 public:
  static BaseArchitecture::Events::InvocationList<void(bool)> OpenCustomization;

  MenuCharAnimation charAnim = MenuCharAnimation::MainMenuAnim;
  std::vector<engine::Ref<MenuAnimation>> menuAnimations;  // by MenuCharAnimation
  engine::Ref<MenuAnimation> selectedAnim;

  static void OpenCharacterCustomization(bool isOpen);

  void Start() override;
  void OnDestroy() override;
  void SetMenuAnimation(MenuCharAnimation anim);

 private:
  void OnOpenCustomization(bool isOpen);
  bool subscribed_ = false;
};
