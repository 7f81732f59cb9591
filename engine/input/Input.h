#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse acting as one). Screen pixels, origin top-left, y down.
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

  Vec3 acceleration() const { return acceleration_; }  // zero where the device has none
  Vec2 screenSize() const { return screenSize_; }

  // --- feeding (backend and tests) ---
  // Call once at the start of a frame: ended pointers go away, Began/Moved become Stationary,
  // button edges reset.
  void BeginFrame();
  void PointerDown(int id, Vec2 pos);
  void PointerMove(int id, Vec2 pos);
  void PointerUp(int id, Vec2 pos);
  void SetAxis(const std::string& name, float value);
  void SetButton(const std::string& name, bool held);
  void SetAcceleration(Vec3 a) { acceleration_ = a; }
  void SetScreenSize(Vec2 s) { screenSize_ = s; }
  void Reset();

 private:
  std::vector<Pointer> pointers_;
  std::unordered_map<std::string, float> axes_;
  struct Btn {
    bool held = false, down = false, up = false;
  };
  std::unordered_map<std::string, Btn> buttons_;
  Vec3 acceleration_{0};
  Vec2 screenSize_{1280, 720};
};

}  // namespace engine
