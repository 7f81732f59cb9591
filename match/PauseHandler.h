#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The pause popup: resume, or return to the main menu after a confirmation. The game clock keeps
// running underneath. Pause on a keyboard or gamepad resumes.
class PauseHandler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> confirmationPopup;
  engine::Ref<engine::ui::Text> buildVersion;

  void OnEnable() override;
  void Update() override;

  void Resume();
  void ShowConfirmPopUp();
  void MainMenu();

  // The version of this build, as players see it.
  static std::string ApplicationVersion();

 private:
  uint64_t openedFrame_ = 0;
  bool closing_ = false;
};
