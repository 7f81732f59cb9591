/*
 * Plays the countdown as one tween sequence, a growing step per picture, then invokes OnGameStart
 * and destroys its own object.
 */
#include "match/CountDownHandler.h"

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

void CountDownHandler::StartCountDown() {
  if (auto* sound = SoundManager::Instance) sound->PlaySound(countdownSound, transform().position());
  sequence_.Kill();
  sequence_ = engine::tween::NewSequence();
  int steps = 0;
  for (auto* picture : countDownImages) {
    if (!picture) continue;
    ++steps;
    sequence_.Append(engine::tween::DOScale(*picture, 2.f, kStepSeconds).OnComplete([picture] {
      // Shrinks the picture to nothing before the next one grows.
      picture->SetLocalScale(engine::Vec3(0));
    }));
  }
  engine::Ref<CountDownHandler> self(this);
  sequence_.OnComplete([self] {
    auto* me = self.get();
    if (!me) return;
    if (me->OnGameStart) me->OnGameStart->Invoke();
    me->runtime().Destroy(&me->gameObject());
  });
  sequence_.SetTarget(this);
  sequence_.Play();
  // Null pictures add no step: three real ones give 3 * 0.85 = 2.55 seconds.
  if (OnCountDownStart) OnCountDownStart->Raise(float(steps) * kStepSeconds);
}

void CountDownHandler::OnDestroy() { sequence_.Kill(); }
