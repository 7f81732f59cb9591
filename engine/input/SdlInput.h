#pragma once
#include <cstdint>
#include <map>

#include <SDL.h>

#include "engine/core/Math.h"

namespace engine {

class Input;

// Feeds engine::Input from SDL events: keys by scancode name, the mouse as pointer 0 while its
// left button is held, each finger as the lowest free pointer id from 1 (normalised touch
// coordinates scaled to window pixels), game controllers (opened as they are plugged in) and the
// accelerometer when the device has one.
class SdlInput {
 public:
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Returns true when the event was an input event it consumed.
  bool Handle(const SDL_Event& e, Input& in, Vec2 windowSize);
  // Once per frame after the events: sensors that are polled rather than evented.
  void Poll(Input& in);

 private:
  int FingerId(SDL_FingerID f, bool create, const Input& in);
  std::map<SDL_FingerID, int> fingers_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  SDL_Sensor* accel_ = nullptr;
  bool mouseDown_ = false;
};

}  // namespace engine
