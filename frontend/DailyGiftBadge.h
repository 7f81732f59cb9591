#pragma once
// The dot on the main menu's gift button while today's gift waits; it looks again every second,
// so the dot comes up at local midnight with the menu open.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class DailyGiftRewards;

class DailyGiftBadge : public engine::Component {
 public:
  engine::Ref<engine::GameObject> dot;
  std::shared_ptr<DailyGiftRewards> rewards;

  void OnEnable() override { Look(); }
  void Update() override;
  void Look();

 private:
  float sinceLook_ = 0;
};
