#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class InputField;
class Text;
}  // namespace engine::ui
namespace BaseArchitecture::Events {
class GameEvent;
class GameEventWithBool;
}  // namespace BaseArchitecture::Events
class PlayerInventoryManager;

// The profile name popup: the stored name in a text field, kept only when the new one is a name
// the rest of the game can show. A refused name leaves the stored one as it was and says why on
// the popup.
class EditNameHandler : public engine::Component {
 public:
  enum class NameProblem { None, Empty, OnlySpaces, TooLong, ControlCharacter, BrokenText };

  engine::Ref<engine::ui::InputField> playerName;
  engine::Ref<engine::ui::Text> message;   // why a name was refused
  engine::Ref<engine::ui::Text> counter;   // characters used of the field's room
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onPlayerNameShow;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> menuCharacterToggle;

  void Start() override;
  void Update() override;

  void OnNameChange();
  void CloseEditName();

  // What stands in the way of `name` (as typed) becoming the profile name.
  static NameProblem Validate(std::string_view name);
  static std::string_view Message(NameProblem p);
  // `name` without the spaces around it (any kind of Unicode space).
  static std::string Trim(std::string_view name);
  // Code points in a UTF-8 text (a stray byte counts as one).
  static size_t CodePoints(std::string_view s);

 private:
  void OnValueChanged(const std::string& text);
  void Refuse(NameProblem p);
  void Leave();
  bool closing_ = false;
  float backspaceHeld_ = 0, nextRepeat_ = 0;
};
