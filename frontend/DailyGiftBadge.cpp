/*
 * Looks at the stored gift record about once a second, timed unscaled so that a changed time scale
 * doesn't matter, and touches the dot only when its state changes; with no reward table nothing
 * counts as waiting.
 */
#include "frontend/DailyGiftBadge.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "progression/DailyGiftClock.h"
#include "progression/DailyGiftLadder.h"
#include "progression/DailyGiftProgress.h"

void DailyGiftBadge::Update() {
  sinceLook_ += engine::Time::unscaledDeltaTime();
  if (sinceLook_ >= 1.f) Look();
}

void DailyGiftBadge::Look() {
  sinceLook_ = 0;
  engine::GameObject* d = dot.get();
  if (!d) return;
  const int n = rewards ? int(rewards->days.size()) : 0;
  bool waiting = n > 0 && DailyGiftLadder::Evaluate(DailyGiftProgress::Load(), DailyGiftClock::LocalDay(DailyGiftClock::Now()), n)
                              .claimableToday;
  if (d->activeSelf() != waiting) d->SetActive(waiting);
}
