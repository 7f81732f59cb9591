#pragma once
#include "engine/core/Component.h"

// On an info graphic: claiming it opens the countdown and removes the graphic. Submit or Fire on
// a keyboard or gamepad claims it too.
class OnBombClaim : public engine::Component {
 public:
  void OnCliam();
  void Update() override;
  bool claimed() const { return claimed_; }

 private:
  bool claimed_ = false;
};
