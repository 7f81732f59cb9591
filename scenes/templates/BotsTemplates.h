#pragma once
// The bot body "Bots/NpcBot" and the watching statue "Bots/Statue".

class NPCMovement;
namespace engine {
class GameObject;
}

namespace scenes {

namespace bot_paths {
constexpr const char* NpcBot = "Bots/NpcBot";
constexpr const char* Statue = "Bots/Statue";
}  // namespace bot_paths

// A bot body's walking: its crowd agent, sized for a character, and the movement that steers it.
NPCMovement* AttachBotMovement(engine::GameObject& root);

// Registers the bot templates (and the combat and character templates they build on); idempotent.
void RegisterBotTemplates();

}  // namespace scenes
