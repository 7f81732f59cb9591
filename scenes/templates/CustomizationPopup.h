#pragma once
// The character screen ("Popups/CharacterCustomization") and the menu character that previews it.

namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine

namespace scenes {

// Registers "Popups/CharacterCustomization" (idempotent).
void RegisterCustomizationPopup();

// The menu's character on `stage`: it follows the selected and the viewed character, and holds
// its poses with their cameras (`menuCamera` is the menu's, a close-up is added for the screen).
engine::GameObject* BuildMenuCharacter(engine::Runtime& rt, engine::Transform* stage, engine::GameObject* menuCamera);

}  // namespace scenes
