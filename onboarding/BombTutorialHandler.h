#pragma once
#include "engine/core/Component.h"

// Added to a bomb pickup while the player practises throwing: every throw puts the bomb back on
// it, so the player can throw again at once.
class BombTutorialHandler : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

 private:
  void Reshow();
  bool subscribed_ = false;
};
