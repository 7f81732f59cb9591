#pragma once
// Lays out every canvas, routes pointer events to the top-most interactable element and draws
// the canvases through the shared Dear ImGui frame (engine/imgui).
//
// Frame use: BeginFrame dispatches the pointers of this frame against the layout the player saw
// (laid out again first when widgets were added since); LateFrame lays out, then builds the
// ImGui frame so the renderer (or a test) finds DrawData() ready. Under the app's headless
// system it does neither: layout results are made when read (RectTransform).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/ui/Ui.h"

struct ImDrawList;
struct ImFont;

namespace engine::ui {

struct DrawContext {
  ImDrawList* list = nullptr;
  RectTransform* rt = nullptr;
  float canvasScale = 1;  // pixels per canvas unit
  float alpha = 1;        // canvas group alpha
  ScreenClip clip;
  double time = 0;
};

class Fonts {
 public:
  // Loads the DejaVu faces at several sizes into the shared ImGui atlas (once per context).
  static void Load();
  // The loaded face closest to a pixel size.
  static ImFont* Pick(float pixelSize, bool bold);
  static bool loaded();
  static bool usingFallback();  // the DejaVu files were missing
};

class UiSystem : public System {
 public:
  UiSystem();
  ~UiSystem() override;

  static UiSystem* Current();

  void BeginFrame() override;
  void LateFrame() override;

  // Screen size in pixels; by default the input layer's (the window keeps it current).
  void SetScreenSize(Vec2 s) { screenOverride_ = s; }
  Vec2 screenSize() const;

  void Layout();  // lays out every canvas now
  void Draw();    // emits the draw lists (inside an ImGui frame)
  void MarkDirty() { dirty_ = true; }

  // Top-most graphic under a screen point that takes raycasts, or null.
  GameObject* Raycast(Vec2 screen) const;
  bool IsPointerOverUi(int pointerId = -1) const;  // -1: any pointer

  // Keyboard text for the focused input field.
  void TypeText(const std::string& utf8);
  void Backspace();
  void Submit();
  InputField* focused() const { return focused_.get(); }
  void SetFocus(InputField* f);

  // Statistics of the last layout and draw.
  size_t graphicCount() const { return drawOrder_.size(); }
  size_t lastVertexCount() const { return lastVertices_; }

  // Internal, for Canvas.
  void Register(Canvas* c);
  void Unregister(Canvas* c);

 private:
  struct Batch {
    int mode;  // 0 camera, 1 overlay
    int order;
    uint64_t seq;
    std::vector<Graphic*> items;
  };
  struct NodeState {
    Affine m;
    UiRect rect;
    float alpha;
    bool interactable;
    bool blocks;
    ScreenClip clip;
    int batch;
    Canvas* canvas;
  };
  void LayoutNode(RectTransform* rt, const NodeState& parent);
  void DispatchPointers();
  GameObject* HandlerFor(GameObject* hit, int kind) const;

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Batch> batches_;
  std::vector<Graphic*> drawOrder_;
  std::vector<Selectable*> selectables_;
  std::vector<InputField*> inputs_;
  struct PointerState {
    Ref<GameObject> press;  // receives up and click
    Ref<GameObject> drag;
    Ref<GameObject> enter;
    Ref<GameObject> pressRaycast;
    Vec2 pressPosition{0};
    bool dragging = false;
    bool down = false;
  };
  std::unordered_map<int, PointerState> pointers_;
  Ref<InputField> focused_;
  Vec2 screenOverride_{0};
  bool dirty_ = true;
  bool everLaidOut_ = false;
  int drawerId_ = 0;
  uint64_t nextSeq_ = 1;
  size_t lastVertices_ = 0;
};

}  // namespace engine::ui
