#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse acting as one). Screen pixels, origin top-left, y down. The window
// backend gives the mouse id 0 (a pointer only while its left button is held) and each finger the
// lowest free id from 1.
struct Pointer {
  int id = 0;
  Vec2 position{0};
  Vec2 delta{0};
  PointerPhase phase = PointerPhase::Began;
};

// The input state of the current frame, fed by the window backend (SDL) or by tests. Game code
// and the UI toolkit read it; nothing here knows about SDL.
class Input {
 public:
  static Input& Get();

  // --- pointers ---
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* FindPointer(int id) const;

  // --- named axes and buttons ("Horizontal", "Vertical", "Fire", "Sprint", "Pause" ...) ---
  float GetAxis(const std::string& name) const;
  bool GetButton(const std::string& name) const;      // held
  bool GetButtonDown(const std::string& name) const;  // pressed this frame
  bool GetButtonUp(const std::string& name) const;

  Vec3 acceleration() const { return acceleration_; }  // in g; zero where the device has none
  Vec2 screenSize() const { return screenSize_; }

  // --- feeding (backend and tests) ---
  // Call once at the start of a frame, before this frame's events: ended pointers go away,
  // Began/Moved become Stationary, button edges reset. A key, pad button or pointer released in
  // the frame it went down shows its release now, so even the quickest tap is seen held for one
  // whole frame.
  void BeginFrame();
  void PointerDown(int id, Vec2 pos);
  void PointerMove(int id, Vec2 pos);
  void PointerUp(int id, Vec2 pos);
  void SetAxis(const std::string& name, float value);
  void SetButton(const std::string& name, bool held);
  void SetAcceleration(Vec3 a) { acceleration_ = a; }
  void SetScreenSize(Vec2 s) { screenSize_ = s; }
  void Reset();

  // A full-screen overlay that is not part of the UI toolkit (an ad, a consent dialog) takes the
  // pointers while it shows, so a tap on it never reaches a button underneath.
  void SetPointerCapture(const void* owner, bool captured);
  bool pointersCaptured() const { return !captors_.empty(); }

  // While an owner blocks them, the named axes read 0 and the named buttons read released,
  // except the names that owner lets through (a pause menu's own keys). Pointers and the raw
  // devices stay as they are, so the UI keeps working. Blocking again replaces the owner's list.
  void BlockActions(const void* owner, std::vector<std::string> passing);
  void UnblockActions(const void* owner);
  bool actionsBlocked() const { return !blockers_.empty(); }

  // --- raw devices: the window backend (or a test) sets these; InputMap turns them into the
  // named axes and buttons. Keys are SDL scancode names ("W", "Left", "Space", "Left Shift");
  // mouse buttons are "Mouse Left", "Mouse Right", "Mouse Middle". Gamepad axes and buttons use
  // SDL's controller names ("leftx", "righty", "lefttrigger", "a", "start") and read -1..1.
  void SetKey(const std::string& name, bool held);
  bool GetKey(const std::string& name) const;
  bool GetKeyDown(const std::string& name) const;
  bool GetKeyUp(const std::string& name) const;
  void ReleaseAllKeys();  // focus lost: nothing stays stuck down
  void SetGamepadAxis(const std::string& name, float value);
  float GetGamepadAxis(const std::string& name) const;
  // The highest and lowest value the axis took since the frame began (its value when nothing
  // moved it): a trigger pulled and let go between two frames still reached its high.
  float GetGamepadAxisHigh(const std::string& name) const;
  float GetGamepadAxisLow(const std::string& name) const;
  void SetGamepadButton(const std::string& name, bool held);
  bool GetGamepadButton(const std::string& name) const;
  bool GetGamepadButtonDown(const std::string& name) const;
  void SetGamepadConnected(bool on) { gamepadConnected_ = on; }
  bool gamepadConnected() const { return gamepadConnected_; }
  // Mouse position in screen pixels and its movement this frame (with or without a button held).
  void SetMousePosition(Vec2 p) { mousePosition_ = p; }
  void AddMouseDelta(Vec2 d) { mouseDelta_ += d; }
  void AddMouseWheel(float d) { mouseWheel_ += d; }
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  float mouseWheel() const { return mouseWheel_; }
  // Text typed this frame (UTF-8), for text fields.
  void AddText(const std::string& utf8) { text_ += utf8; }
  const std::string& text() const { return text_; }
  // Ends every pointer as canceled (window lost focus, touch device reset).
  void CancelAllPointers();

 private:
  bool Passes(const std::string& name) const;
  bool EndPending(int id) const;
  std::vector<const void*> captors_;
  struct Blocker {
    const void* owner;
    std::vector<std::string> passing;
  };
  std::vector<Blocker> blockers_;
  std::vector<Pointer> pointers_;
  std::unordered_map<std::string, float> axes_;
  struct Btn {
    bool held = false, down = false, up = false;
    bool want = false;  // the device's own state; differs from held while a change waits a frame
  };
  static void Show(Btn& b, bool held);
  static void Feed(std::unordered_map<std::string, Btn>& m, const std::string& name, bool held);
  static void NextFrame(std::unordered_map<std::string, Btn>& m);
  struct PendingEnd {
    int id;
    Vec2 position;
  };
  std::vector<PendingEnd> pendingEnds_;
  std::unordered_map<std::string, Btn> buttons_;
  std::unordered_map<std::string, Btn> keys_;
  std::unordered_map<std::string, Btn> padButtons_;
  struct PadAxis {
    float value = 0, high = 0, low = 0;
    bool moved = false;  // since the frame began
  };
  std::unordered_map<std::string, PadAxis> padAxes_;
  bool gamepadConnected_ = false;
  Vec2 mousePosition_{0}, mouseDelta_{0};
  float mouseWheel_ = 0;
  std::string text_;
  Vec3 acceleration_{0};
  Vec2 screenSize_{1280, 720};
};

}  // namespace engine
