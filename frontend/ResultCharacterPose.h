#pragma once
// The player's character on the result screen: it celebrates a finish in the top three and
// slumps after a failure. The poses are the menu character's "WinAnim" and "FailAnim".
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace BaseArchitecture::Variables {
class Int;
}

// The menu character's controller: states "MainMenuAnim" (standing easy), "WinAnim" (the
// character's victory dance) and "FailAnim" (head down, shoulders dropped), chosen by the integer
// parameter "Pose" (0, 1, 2).
engine::animation::ControllerPtr MenuPoseController();

class ResultCharacterPose : public engine::Component {
 public:
  std::shared_ptr<BaseArchitecture::Variables::Int> playerRank;
  engine::Ref<engine::animation::Animator> animator;  // the character's own

  void Start() override;
  bool victory() const { return victory_; }

 private:
  bool victory_ = false;
};
