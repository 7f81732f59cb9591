/*
 * Keeps a running due time: a wait sleeps only the remainder up to it, then moves it on by one
 * period, and the returned delta is measured after the sleep.
 */
#include "engine/window/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine {

int FramePacer::playerLimit = 0;
int FramePacer::displayRate = 0;

FramePacer FramePacer::Realtime() {
  using clock = std::chrono::steady_clock;
  const auto origin = clock::now();
  return FramePacer([origin] { return std::chrono::duration<double>(clock::now() - origin).count(); },
                    [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
}

double FramePacer::Wait(int fps) {
  double now = now_();
  if (fps > 0) {
    const double period = 1.0 / fps;
    if (due_ < 0 || now - due_ > period) due_ = now;  // first frame, or too far behind to catch up
    if (due_ > now) {
      sleep_(due_ - now);
      now = now_();
    }
    // At 50 fps a frame due at 1.00 that wakes at 1.003 still puts the next at 1.02.
    due_ += period;
  } else {
    due_ = -1;
  }
  double dt = last_ < 0 ? 0 : now - last_;
  last_ = now;
  return dt;
}

}  // namespace engine
