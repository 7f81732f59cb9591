#pragma once
#include <memory>
#include <vector>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}

// The pre-match countdown: each picture grows in turn and vanishes; at the end the match starts.
class CountDownHandler : public engine::Component {
 public:
  std::vector<engine::Transform*> countDownImages;  // children of the countdown, in showing order
  std::shared_ptr<BaseArchitecture::Events::GameEvent> OnGameStart;
  // Raised as the countdown starts, with its length in seconds (the camera frames the player by then).
  std::shared_ptr<BaseArchitecture::Events::GameEventWithFloat> OnCountDownStart;
  SoundMetaData countdownSound;

  static constexpr float kStepSeconds = 0.85f;

  void Start() override { StartCountDown(); }
  void OnDestroy() override;
  void StartCountDown();

 private:
  engine::tween::Sequence sequence_;
};
