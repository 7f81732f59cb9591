#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The pause popup: resume, or return to the main menu after a confirmation. While it is up the
// match stands still: the time scale is 0, the player's keys, stick and look do nothing, and the
// effects hold where they are (the music and the popup's own animations go on). Resume carries on
// from exactly there. Pause on a keyboard or gamepad resumes.
class PauseHandler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> confirmationPopup;
  engine::Ref<engine::ui::Text> buildVersion;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Resume();
  void ShowConfirmPopUp();
  // Opens the settings popup over this one; the pause key waits until it is closed.
  void Settings();
  void MainMenu();

  // The version of this build, as players see it.
  static std::string ApplicationVersion();

  // The named inputs that still work while paused: the popup's own keys.
  static const std::vector<std::string>& InputsWhilePaused();

 private:
  void FreezeMatch();
  void ThawMatch();
  uint64_t openedFrame_ = 0;
  bool closing_ = false;
  bool frozen_ = false;
  float timeScaleBefore_ = 1;
  engine::Ref<engine::GameObject> settings_;
};
