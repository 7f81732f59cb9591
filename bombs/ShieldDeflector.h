#pragma once
#include "engine/core/Component.h"

// What bombs and bullets see of a deflect-ability shield: a component on the shield object
// (a child of the combatant it guards) that hides the shield for a while when struck.
class ShieldDeflector : public engine::Component {
 public:
  virtual void StartShieldRoutine() = 0;
};
