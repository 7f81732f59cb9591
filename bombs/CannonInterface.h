#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

class WeaponController;

// Aims an armed weapon every frame: fixed angle (the default) or fixed speed, toward the aim point.
class CannonInterfaceBase : public engine::Component {
 public:
  WeaponController* weapon = nullptr;
  std::string timeOfFlightText;  // "F3" remaining flight time of the last throw
  float initialFireAngle = 45;   // degrees
  float initialFireSpeed = 10;
  bool useLowAngle = true;
  bool useInitialAngle = true;
  engine::Transform* targetToFireAt = nullptr;

  void Update() override;
  // Solves toward the current aim point now. The weapon calls it as it throws, so that a turn or a
  // step of the thrower since this frame's solution does not carry the bomb off its target.
  void Aim();
  void SetInitialFireAngle(const std::string& angle);
  void SetInitialFireSpeed(const std::string& speed);
  void SetLowAngle(bool v) { useLowAngle = v; }
  void UseInitialAngle(bool v) { useInitialAngle = v; }

 protected:
  virtual std::optional<engine::Vec3> AimPoint() const = 0;
};

// The player's aiming: the aim target comes from its field of view through UpdateTarget.
class CannonInterface : public CannonInterfaceBase {
 public:
  engine::Ref<engine::Component> fieldOfView;
  void UpdateTarget(engine::Vec3 target) { target_ = target; }

 protected:
  std::optional<engine::Vec3> AimPoint() const override;

 private:
  std::optional<engine::Vec3> target_;
};

// A bot's aiming: the aim point is its cursor object's position.
class BotCannonInterface : public CannonInterfaceBase {
 public:
  engine::Transform* targetCursorMove = nullptr;

 protected:
  std::optional<engine::Vec3> AimPoint() const override;
};
