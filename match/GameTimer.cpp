/*
 * Counts seconds in a coroutine for as long as setTimer holds; a restart carries on from the
 * current count.
 */
#include "match/GameTimer.h"

#include <fmt/format.h>

#include "engine/ui/Ui.h"

std::string GameTimer::Format(int seconds) { return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60); }

void GameTimer::StartGameTimer() {
  setTimer = true;
  // A second start must not run two counters side by side.
  if (routine_) StopCoroutine(routine_);
  routine_ = StartCoroutine(Tick());
}

void GameTimer::StopGameTimer() { setTimer = false; }

engine::Routine GameTimer::Tick() {
  while (setTimer) {
    if (auto* t = timerText.get()) t->text = Format(secondsElapsed);
    co_await engine::WaitForSecondsUnpaused{1.f};
    // StopGameTimer can clear the flag during the wait, and that last second is then not counted.
    if (!setTimer) break;
    ++secondsElapsed;
  }
  routine_ = {};
}
