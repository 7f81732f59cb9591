#pragma once
// The bot body "Bots/NpcBot" and the watching statue "Bots/Statue".

namespace scenes {

namespace bot_paths {
constexpr const char* NpcBot = "Bots/NpcBot";
constexpr const char* Statue = "Bots/Statue";
}  // namespace bot_paths

// Registers the bot templates (and the combat and character templates they build on); idempotent.
void RegisterBotTemplates();

}  // namespace scenes
