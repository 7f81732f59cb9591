#pragma once
// The ceremony of a coin or gem change: a pile of icons bursts out and flies to the balance (or
// from it, for a charge) and the counter ticks. This is also what applies the change to the
// profile, so a balance moves when the icons arrive, not when the button is pressed.
#include <functional>
#include <memory>
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "progression/CurrencyType.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
class RectTransform;
}  // namespace ui
}  // namespace engine
namespace BaseArchitecture::Events {
class GameEventWithBool;
}
class PlayerInventoryManager;

enum class CurrencyAnimationType { CircularBounce = 0, SequentialFadeScale = 1, BounceShake = 2, Original = 3, AnimateTextOnly = 4 };

struct CurrencySettings {
  CurrencyType currencyType = CurrencyType::Coins;
  engine::Ref<engine::GameObject> pileOfCurrency;  // its children are the icons
  engine::Ref<engine::ui::Text> counter;           // the first child of its parent is the icon that pulses
  SoundMetaData currencySound;
  engine::Ref<engine::ui::RectTransform> targetTransform;
  engine::Ref<engine::ui::RectTransform> SpawnTransform;
};

// The icons' layout, captured once, so every fly-in starts from the authored pile.
class CurrencyInitialState : public engine::Component {
 public:
  std::vector<engine::Vec2> InitialPositions;
  std::vector<engine::Vec3> InitialRotations;
};

class CurrencyAnimationHandler : public engine::Component {
 public:
  std::vector<CurrencySettings> currencySettingsList;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  // The shop's reward overlay goes away when a fly-in ends (none outside the shop).
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> ToggleRewardOverlayPanel;
  float totalTime = 0.5f;
  float detuctionTime = 0.4f;
  float incrimentalTime = 0.4f;

  void Awake() override;

  // Screen positions are pixels, y down. `amount` is positive; a charge takes it off.
  void AnimateCurrency(CurrencyType type, engine::Vec2 spawnPosition, engine::Vec2 targetPosition, int amount,
                       CurrencyPlacement placement, bool isDeduction, CurrencyAnimationType animationType);
  // The same ceremony for a change the caller already saved in one piece with what it bought
  // (PlayerInventoryManager::Purchase): the arrivals only move the counter, never the balance.
  void AnimatePaidCurrency(CurrencyType type, engine::Vec2 spawnPosition, engine::Vec2 targetPosition, int amount,
                           CurrencyPlacement placement, bool isDeduction, CurrencyAnimationType animationType);
  void UpdateCurrencyCount(CurrencySettings& settings, int amount, CurrencyPlacement placement);
  void ResetSingleCurrencyPosition(engine::GameObject& pile, int index, CurrencyInitialState& initialState);

  void PlayCurrencySound(size_t settingsIndex) {
    if (settingsIndex < currencySettingsList.size()) PlaySound(currencySettingsList[settingsIndex]);
  }

  // The signed part of paid fly-ins of `type` still to arrive (negative for a charge).
  int PaidPending(CurrencyType type) const {
    return type == CurrencyType::Coins || type == CurrencyType::Gems ? paidPending_[int(type)] : 0;
  }

  // Fly-ins still playing.
  int running() const { return running_; }

 private:
  engine::Routine FlyIn(size_t settingsIndex, engine::Vec2 spawn, engine::Vec2 target, int amount,
                        CurrencyPlacement placement, bool isDeduction, CurrencyAnimationType type);
  engine::Routine Original(size_t s, engine::Vec2 spawn, engine::Vec2 target, int amount, CurrencyPlacement placement,
                           bool isDeduction);
  engine::Routine CircularBounce(size_t s, engine::Vec2 spawn, engine::Vec2 target, int amount, CurrencyPlacement placement,
                                 bool isDeduction);
  engine::Routine SequentialFadeScale(size_t s, engine::Vec2 spawn, engine::Vec2 target, int amount,
                                      CurrencyPlacement placement, bool isDeduction);
  engine::Routine BounceShake(size_t s, engine::Vec2 spawn, engine::Vec2 target, int amount, CurrencyPlacement placement,
                              bool isDeduction);
  engine::Routine AnimateTextOnly(size_t s, int amount, CurrencyPlacement placement, bool isDeduction);

  // Places the pile (and the helpers) for one fly-in and shows it.
  void Place(CurrencySettings& s, engine::Vec2 spawn, engine::Vec2 target, bool isDeduction);
  void PulseCounter(CurrencySettings& s, float to, float duration, int loops, engine::tween::Ease ease, float delay);
  void PlaySound(const CurrencySettings& s);
  // Puts icon i of settings s back once its flight is over.
  std::function<void()> ResetLater(size_t s, int i);
  std::vector<engine::GameObject*> Icons(CurrencySettings& s) const;

  int running_ = 0;
  // Per currency type: the signed part of paid fly-ins that has not arrived yet.
  int paidPending_[2] = {0, 0};
};
