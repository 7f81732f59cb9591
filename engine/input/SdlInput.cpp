/*
 * Turns SDL events into calls on Input, one event at a time through Handle, with Poll reading the
 * accelerometer afterwards. Three pieces of state carry over between events: fingers_ ties SDL
 * finger ids to small pointer ids, pads_ holds the open controllers by joystick instance id, and
 * mouseDown_ says whether pointer 0 is down. The constructor starts the subsystems it needs and
 * opens the sensor; the destructor closes the devices, so SDL must still be running then.
 */
#include "engine/input/SdlInput.h"

#include <string>

#include "engine/input/Input.h"

namespace engine {

SdlInput::SdlInput() {
  // Touch and mouse stay separate: the engine makes the mouse a pointer itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) SDL_InitSubSystem(SDL_INIT_SENSOR);
  // The first accelerometer wins. Without one accel_ stays null, which makes Poll return at once.
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
      accel_ = SDL_SensorOpen(i);
      break;
    }
}

SdlInput::~SdlInput() {
  for (auto& [id, p] : pads_) SDL_GameControllerClose(p);
  if (accel_) SDL_SensorClose(accel_);
}

// Gives the pointer id of a finger. An unknown finger gets a new id only when create is set,
// otherwise the result is -1.
int SdlInput::FingerId(SDL_FingerID f, bool create, const Input& in) {
  if (auto it = fingers_.find(f); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // An id is free once the frame has shown its last touch end: a finger lifted this frame still
  // owns its pointer until then.
  int id = 1;
  // An id must be free both in Input and in fingers_. With 1 and 3 taken, the loop rejects 1 and
  // settles on 2.
  for (bool taken = true; taken; ) {
    taken = in.FindPointer(id) != nullptr;
    for (auto& [k, v] : fingers_)
      if (v == id) taken = true;
    if (taken) ++id;
  }
  fingers_[f] = id;
  return id;
}

bool SdlInput::Handle(const SDL_Event& e, Input& in, Vec2 win) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is consumed but not passed on, so a held key counts as one press.
      if (e.key.repeat) return true;
      in.SetKey(SDL_GetScancodeName(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      return true;
    case SDL_TEXTINPUT:
      in.AddText(e.text.text);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      Vec2 p(float(e.button.x), float(e.button.y));
      const char* name = e.button.button == SDL_BUTTON_LEFT    ? "Mouse Left"
                         : e.button.button == SDL_BUTTON_RIGHT ? "Mouse Right"
                         : e.button.button == SDL_BUTTON_MIDDLE ? "Mouse Middle"
                                                                : nullptr;
      if (name) in.SetKey(name, down);
      in.SetMousePosition(p);
      if (e.button.button == SDL_BUTTON_LEFT) {
        // A release counts only after a press seen here. Losing focus clears mouseDown_, so a late
        // release cannot end a pointer that was already cancelled.
        if (down) in.PointerDown(0, p);
        else if (mouseDown_) in.PointerUp(0, p);
        mouseDown_ = down;
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      Vec2 p(float(e.motion.x), float(e.motion.y));
      in.SetMousePosition(p);
      in.AddMouseDelta({float(e.motion.xrel), float(e.motion.yrel)});
      if (mouseDown_) in.PointerMove(0, p);
      return true;
    }
    case SDL_MOUSEWHEEL:
      in.AddMouseWheel(e.wheel.preciseY);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions are fractions of the window: x 0.5 in a window 1280 wide becomes 640.
      Vec2 p(e.tfinger.x * win.x, e.tfinger.y * win.y);
      int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN, in);
      if (id < 0) return true;  // motion of a finger that went down before we looked
      if (e.type == SDL_FINGERDOWN) in.PointerDown(id, p);
      else if (e.type == SDL_FINGERMOTION) in.PointerMove(id, p);
      else {
        in.PointerUp(id, p);
        fingers_.erase(e.tfinger.fingerId);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but in the removal event it is an instance id. The map is
      // therefore keyed by instance id.
      if (SDL_IsGameController(e.cdevice.which))
        if (auto* c = SDL_GameControllerOpen(e.cdevice.which))
          pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
      in.SetGamepadConnected(!pads_.empty());
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      in.SetGamepadConnected(!pads_.empty());
      // A controller that is gone sends no more events, so its last stick and button values would
      // otherwise stay in force.
      if (pads_.empty()) {
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
          in.SetGamepadAxis(SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a)), 0);
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
          in.SetGamepadButton(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b)), false);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      // SDL axes run from -32768 to 32767, so full left would come out slightly below -1 without
      // the clamp.
      if (const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis)))
        in.SetGamepadAxis(n, std::max(-1.f, float(e.caxis.value) / 32767.f));
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
        in.SetGamepadButton(n, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases that happen while another window has the focus may not arrive here, so
        // everything held is let go now. The event is still reported as not consumed.
        in.ReleaseAllKeys();
        in.CancelAllPointers();
        fingers_.clear();
        mouseDown_ = false;
      }
      return false;
    default:
      return false;
  }
}

void SdlInput::Poll(Input& in) {
  if (!accel_) return;
  float v[3] = {0, 0, 0};
  // SDL reports metres per second squared; the division turns it into multiples of g, so 9.80665
  // becomes 1.
  if (SDL_SensorGetData(accel_, v, 3) == 0)
    in.SetAcceleration(Vec3(v[0], v[1], v[2]) / SDL_STANDARD_GRAVITY);
}

}  // namespace engine
