#pragma once
// Paces a windowed frame loop. Each frame is due one period after the one before it, so the time
// a sleep oversleeps is taken off the next frame instead of piling up; a loop that fell more than
// a period behind (a slow frame, a dragged window) starts afresh instead of racing to catch up.
#include <functional>

namespace engine {

class FramePacer {
 public:
  using Clock = std::function<double()>;       // seconds, never going back
  using Sleep = std::function<void(double)>;   // seconds
  FramePacer(Clock now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}
  // The steady clock and the thread's sleep.
  static FramePacer Realtime();

  // Waits until the next frame is due at `fps` frames per second (0 or less: no wait) and
  // answers the seconds since the previous call (0 on the first).
  double Wait(int fps);

  // The player's limit in frames per second, 0 for none: the loop runs at it when set, else at
  // the game's own target. And the display's refresh rate, 0 while unknown.
  static int playerLimit;
  static int displayRate;
  static int Effective(int gameTarget) { return playerLimit > 0 ? playerLimit : gameTarget; }

 private:
  Clock now_;
  Sleep sleep_;
  double due_ = -1, last_ = -1;
};

}  // namespace engine
