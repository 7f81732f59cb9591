#pragma once
#include <memory>

#include "bombs/BombExecution.h"

// The regular bomb: damage only.
class ExplosiveBomb : public BombExecution {
 public:
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  void BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) override;
};

// The ice bomb: damage and a freeze, longer on a direct hit.
class IceExplosiveBomb : public BombExecution {
 public:
  float normalFreezeTime = 2;
  float maxFreezeTime = 3;
  void BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) override;
};
