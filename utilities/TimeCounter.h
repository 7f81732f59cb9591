#pragma once
#include <string>

#include "engine/core/Routine.h"
#include "utilities/RoutineSequence.h"

namespace engine {
class Component;
class Runtime;
}  // namespace engine

namespace CustomUtilities {

// Counts whole steps from startFrom up to seconds, then calls action. A step is one second at
// speed 1 and 1/speed seconds above it.
class TimeCounter : public RoutineSequence {
 public:
  enum class Format { minsecs = 0, milisces = 1, milesecesInverse = 2, secs = 3 };

  TimeCounter(std::function<void()> OnComplete, float m_seconds, int m_startFrom, bool m_realTime);
  ~TimeCounter() override;
  TimeCounter(const TimeCounter&) = delete;
  TimeCounter& operator=(const TimeCounter&) = delete;

  engine::RoutineHandle routineHandle;
  int incr = 0;
  bool isPlaying = true;
  std::string resultString;
  int speed = 1;
  int startFrom = 0;
  float seconds = 0;

  engine::Routine Behaviour() override;

  // Starts counting; with a host the count stops with the host's object, otherwise it runs on the
  // runtime's scheduler until it ends or Stop is called. A running count is restarted.
  void Start(bool isPlay, engine::Component* host = nullptr);
  void Pause() { isPlaying = false; }
  void Play() { isPlaying = true; }
  void Plus(float plusSeconds) { seconds += plusSeconds; }
  void Speed(int m_speed) { speed = m_speed; }
  void Stop();
  std::string Output(Format format);

 private:
  engine::Runtime* runtime_ = nullptr;
};

}  // namespace CustomUtilities
