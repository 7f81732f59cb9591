#pragma once
// A one-line message for the player ("Ad Not Available"): any code raises Toast::toast and every
// active Toast fades the line in, holds it and hides it.
#include <string>

#include "architecture/events/EventHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"

namespace engine::ui {
class Text;
}

class Toast : public engine::Component {
 public:
  static BaseArchitecture::Events::InvocationList<void(std::string)> toast;
  static void Show(const std::string& message);

  engine::Ref<engine::ui::Text> NoAdsText;

  void OnEnable() override;
  void OnDisable() override;
  void CantPlayGameText(std::string message);

 private:
  engine::tween::Sequence _adSequence;
};
