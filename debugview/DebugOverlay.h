#pragma once
// The developer's overlay behind F3: a first press shows a panel with the frame rate, a graph of
// the last frames, where each frame's time went (per system and per kind of component) and how
// many objects there are; a second adds the world view (the bots' paths, states and targets, the
// trigger volumes, the statues' cones); a third turns it off. Off, it times nothing and draws
// nothing: the runtime has no profiler attached and no ImGui drawer of its own is installed.
#include <vector>

#include "engine/core/FrameProfiler.h"
#include "engine/core/System.h"
#include "engine/imgui/DebugLines.h"

namespace engine {
class Runtime;
}

namespace debugview {

enum class OverlayMode { Off, Panel, World };
const char* OverlayModeName(OverlayMode m);

class DebugOverlay : public engine::System {
 public:
  // The input map's button that cycles the modes.
  static constexpr const char* kButton = "DebugOverlay";

  explicit DebugOverlay(engine::Runtime& rt, OverlayMode start = OverlayMode::Off,
                        engine::FrameProfiler::Clock clock = {});
  ~DebugOverlay() override;
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  void BeginFrame() override;  // reads the button

  OverlayMode mode() const { return mode_; }
  void SetMode(OverlayMode m);
  void Cycle();  // off, panel, world, off...

  engine::FrameProfiler& profiler() { return profiler_; }
  const engine::DebugLines& world() const { return lines_; }

  // Inside an ImGui frame: the panel window, and the world view's lines over the picture.
  void DrawPanel();
  void DrawWorld();
  // What the world view shows this frame, without drawing it.
  void CollectWorld(engine::DebugLines& out) const;

 private:
  void LabelSections();
  engine::Runtime& rt_;
  engine::FrameProfiler profiler_;
  engine::DebugLines lines_;
  OverlayMode mode_ = OverlayMode::Off;
  int panelDrawer_ = -1, worldDrawer_ = -1;
  std::vector<float> graph_;
  struct Row {
    int slot;
    double mean, worst;
  };
  std::vector<Row> order_;
};

}  // namespace debugview
