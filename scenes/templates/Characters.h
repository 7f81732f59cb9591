#pragma once
#include <string>

#include "progression/CharacterMeta.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace scenes {

// Registers one model template "allCharacters/<name>" per character of the catalogue in
// assets/data/Characters.json. Safe to call more than once.
void RegisterCharacterTemplates();

// Builds the model of one character (what the templates instantiate): the shared rig in the
// character's palette and silhouette, with its accessory, a ModelInfo and the hand socket.
engine::GameObject* BuildCharacterModel(engine::Runtime& rt, const CharacterMeta& meta);

}  // namespace scenes
