#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

enum class CollectableType { Bomb = 0, Health = 1 };

// Something a combatant's pickup trigger can take: a bomb pad or a healing kit.
class Collectable : public engine::Component {
 public:
  CollectableType myCollectableType = CollectableType::Bomb;

  // The base body hides the pickup.
  virtual void OnCollected() { gameObject().SetActive(false); }
};
