#include "utilities/TimeCounter.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Runtime.h"

namespace CustomUtilities {

TimeCounter::TimeCounter(std::function<void()> OnComplete, float m_seconds, int m_startFrom, bool m_realTime) {
  action = std::move(OnComplete);
  startFrom = m_startFrom;
  seconds = float(m_startFrom) + m_seconds;
  realTime = m_realTime;
}

// The routine refers to this counter: it must not outlive it.
TimeCounter::~TimeCounter() { Stop(); }

engine::Routine TimeCounter::Behaviour() {
  incr = startFrom;
  while (float(incr) < seconds) {
    co_await engine::WaitUntil{[this] { return isPlaying; }};
    float step = 1.f / float(std::max(speed, 1));
    if (realTime) co_await engine::WaitForSecondsRealtime{step};
    else co_await engine::WaitForSeconds{step};
    incr += 1;
  }
  routineHandle = {};
  if (action) action();
}

void TimeCounter::Start(bool isPlay, engine::Component* host) {
  Stop();
  isPlaying = isPlay;
  runtime_ = &engine::Runtime::Current();
  routineHandle = host ? host->StartCoroutine(Behaviour()) : runtime_->scheduler().Start(Behaviour(), nullptr);
}

void TimeCounter::Stop() {
  // Only the runtime that runs the count can stop it; once that runtime is gone so is the routine.
  if (routineHandle && runtime_ && engine::Runtime::TryCurrent() == runtime_) runtime_->scheduler().Stop(routineHandle);
  routineHandle = {};
}

std::string TimeCounter::Output(Format format) {
  switch (format) {
    case Format::minsecs:
      resultString = fmt::format("{:02} : {:02}", (incr + 1) / 60, (incr + 1) % 60);
      break;
    case Format::milisces:
      resultString = fmt::format("{:03}", incr / 1000);
      break;
    case Format::milesecesInverse: {
      // Past the end the remainder reads zero rather than a negative time.
      float r = std::max(0.f, seconds - float(incr + 1));
      resultString = fmt::format("{:02} : {:02}", int(r / 60), int(std::fmod(r, 60.f)));
      break;
    }
    case Format::secs:
      resultString = fmt::format("{:02}", incr);
      break;
  }
  return resultString;
}

}  // namespace CustomUtilities
