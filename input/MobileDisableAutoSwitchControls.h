#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "input/PlayerInput.h"

// Keeps the touch scheme active on a phone even when another device reports input.
class MobileDisableAutoSwitchControls : public engine::Component {
 public:
  engine::Ref<PlayerInput> playerInput;
  void Start() override {
    if (!playerInput) playerInput = GetComponent<PlayerInput>();
    if (auto* p = playerInput.get()) p->neverAutoSwitchControlSchemes = true;
  }
};
