#pragma once

// A passive perk on a combatant: applies itself once, when it is added.
class IAbility {
 public:
  virtual ~IAbility() = default;
  virtual void SetData() = 0;
};
