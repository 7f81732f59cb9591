#pragma once

namespace engine {

// A platform subsystem plugged into the frame loop (physics, tweens, UI, audio, rendering...).
// Hooks run in the order systems were added; see the frame order in Runtime.cpp.
class System {
 public:
  virtual ~System() = default;
  virtual void BeginFrame() {}           // input
  virtual void FixedStep(float dt) {}    // after every FixedUpdate pass
  virtual void AfterUpdate() {}          // after Update, before routines
  virtual void LateFrame() {}            // after LateUpdate
  virtual void EndFrame() {}             // after destruction and scene switches
  virtual void Render() {}
  virtual void OnSceneUnloading() {}     // before a scene's objects are destroyed
  virtual void OnSceneLoaded() {}
};

}  // namespace engine
