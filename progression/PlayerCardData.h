#pragma once
#include <string>

#include "architecture/events/EventHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Sprites.h"

namespace engine::ui {
class Image;
class RectMask2D;
class Text;
}  // namespace engine::ui

// One card of the matchmaking lobby. It shows its card back with a shrinking timer until its
// delay has passed, then turns over to the combatant's portrait, name, level and ability.
class PlayerCardData : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> timerText, characterName, rank;
  engine::Ref<engine::ui::Image> characterImage, ability, cardImage, timerFiller;
  engine::Ref<engine::GameObject> blackCardBg, playerImagesParent;
  engine::Ref<engine::ui::RectMask2D> rectMask;
  engine::Vec2 maxSoftness{40, 40}, minSoftness{0, 0};
  float duration = 0.4f;  // seconds of the softness animation
  // The turn-over flourish: a white flash over the card and the portrait's frame that pops.
  engine::Ref<engine::ui::Image> flash;
  engine::Ref<engine::GameObject> portraitFrame;
  bool animate = true;

  // Remembers the values and starts the reveal; a delay of 0 (the player's card) turns over at once.
  void SetPlayerCardData(engine::ui::SpritePtr charImg, const std::string& charName, engine::ui::SpritePtr charAbility,
                         engine::ui::SpritePtr cardBg, int charRank, float delay);
  // Fades the card in after `delay` seconds, as the lobby deals its cards one after another.
  void DealIn(float delay);
  // The portrait group when `toggle`, the card back otherwise; restarts the softness animation.
  void ShowPlayerData(bool toggle);

  bool revealed() const { return revealed_; }
  float delay() const { return delay_; }
  const std::string& shownName() const { return name_; }
  int shownRank() const { return rank_; }
  bool hasAbility() const { return bool(ability_); }

  // The mask's edge softness `t` of the way from `from` to `to` (t clamped to 0..1), each part
  // rounded to the nearest whole number with halves to even.
  static engine::Vec2 SoftnessAt(engine::Vec2 from, engine::Vec2 to, float t);
  // The card art by name: the painted player and bot backgrounds, or any named icon.
  static engine::ui::SpritePtr CardArt(const std::string& name);

 private:
  engine::Routine Reveal();
  engine::Routine Soften();
  void TurnOver();
  void PlayTurnOver();

  engine::ui::SpritePtr portrait_, ability_, background_;
  std::string name_;
  int rank_ = 0;
  float delay_ = 0;
  bool revealed_ = false;
  engine::RoutineHandle reveal_, soften_;
  engine::tween::Tween flip_;
};

// Raised by each card as it turns over.
struct MatchMakingEvents {
  static BaseArchitecture::Events::InvocationList<void()> ConnectedPlayers;
};
