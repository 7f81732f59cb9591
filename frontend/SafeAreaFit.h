#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
}

// Keeps a popup's panel inside the part of the screen that the screen behind leaves free: below
// its top bar (the name, level and balances of the menu, the level and timer of the match), off
// the edges, shrunk (never grown) when the screen is too small, and centred in what is left. Put
// it on a point-anchored box of the panel's design size; the panel's own open animation scales
// the panel, not this box.
class SafeAreaFit : public engine::Component {
 public:
  // The match HUD's top bar (level badge, players panel, timer), in its canvas's units.
  static constexpr float kMatchTopBar = 230;

  float topBar = 0;  // canvas units kept clear at the top
  float margin = 16;

  void Start() override { Fit(); }
  void LateUpdate() override { Fit(); }
  void Fit();
};

// While this object is shown, `target` is hidden: a question asked over a panel replaces it
// rather than covering half of it.
class HideWhileShown : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  void OnEnable() override;
  void OnDisable() override;
};

// While this popup is open the screen under it is not drawn and takes no taps: a popup over the
// whole screen then shows none of that screen's pills and buttons through its backdrop.
class HideScreenBehind : public engine::Component {
 public:
  engine::Ref<engine::GameObject> screen;
  void OnEnable() override { Hide(); }
  void Start() override { Hide(); }  // in case the screen was named after the popup came alive
  void OnDisable() override;

 private:
  void Hide();
  bool hidden_ = false, blocked_ = true, interactable_ = true;
  float alpha_ = 1;
};
