#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Text;
}

// The elapsed match time, counted up in whole seconds of real time and shown as "mm:ss". Slow
// motion does not stretch it; a paused match does not count.
class GameTimer : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> timerText;
  int secondsElapsed = 0;
  bool setTimer = false;

  void StartGameTimer();
  void StopGameTimer();

  static std::string Format(int seconds);

 private:
  engine::Routine Tick();
  engine::RoutineHandle routine_;
};
