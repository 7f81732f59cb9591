#pragma once
// Whether anyone sees or hears a runtime's frames. A runtime driven by the headless platform
// system with no window is only simulated: work whose sole output is pixels or sound (particles,
// poses, floating bars, arcs, panning) is skipped there. Such work must feed nothing the game
// reads, so a headless run plays out exactly as a windowed one would.
namespace engine {
class Runtime;

bool PresentationSkipped(const Runtime& rt);

// The answer for one component, asked once: a runtime's platform systems are in place before
// its scenes are built and stay for its life.
class PresentationGate {
 public:
  bool skipped(const Runtime& rt) {
    if (state_ < 0) state_ = PresentationSkipped(rt) ? 1 : 0;
    return state_ == 1;
  }

 private:
  signed char state_ = -1;
};

}  // namespace engine
