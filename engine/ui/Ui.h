#pragma once
// The retained user-interface toolkit: rect transforms, canvases, graphics (images, texts),
// interactive controls, layout groups, masks, canvas groups and an outline effect, all as
// components on scene objects. Layout, hit testing and drawing live in UiSystem.
//
// Canvas space: units of the canvas scaler's reference resolution, y up, anchors measured from
// the parent's bottom-left corner (0,0) to its top-right (1,1). Scale and rotation come from the
// object's Transform (localScale x/y, local Z angle), so transform tweens work on widgets too.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Sprites.h"

namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine

namespace engine::ui {

class UiSystem;
class Canvas;

// A listener list (click actions, value changes).
template <class... A>
class UiEvent {
 public:
  int AddListener(std::function<void(A...)> f) {
    list_.emplace_back(next_, std::move(f));
    return next_++;
  }
  void RemoveListener(int id) { std::erase_if(list_, [id](auto& p) { return p.first == id; }); }
  void RemoveAllListeners() { list_.clear(); }
  void Invoke(A... a) {
    auto copy = list_;  // a listener may change the list
    for (auto& [id, f] : copy) f(a...);
  }
  size_t size() const { return list_.size(); }

 private:
  std::vector<std::pair<int, std::function<void(A...)>>> list_;
  int next_ = 1;
};

// A 2D affine map: screen = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine operator*(const Affine& o) const;
  bool Invert(Affine& out) const;
  bool AxisAligned() const { return std::abs(b) < 1e-5f && std::abs(c) < 1e-5f; }
};

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;  // local: x,y is the bottom-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// Screen-space clip rectangle (pixels, y down) with an edge softness in pixels.
struct ScreenClip {
  Vec2 min{-1e9f}, max{1e9f};
  Vec2 softness{0};
  bool active = false;
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

class UiSystem;
namespace detail {
// Set while a headless UI system has skipped its per-frame layout: whoever reads a layout result
// then gets one made on the spot (nobody looks at a headless screen, so nobody else pays for it).
extern UiSystem* staleLayout;
void CatchUpLayout();
}  // namespace detail

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Helpers for the common set-ups.
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
  void Stretch(float inset = 0);  // fill the parent, `inset` units from every edge
  void SetSize(Vec2 s) { sizeDelta = s; }  // for point anchors
  void Place(Vec2 anchor, Vec2 position, Vec2 size);  // point anchor and pivot at `anchor`

  // Results of the last layout.
  const UiRect& rect() const { return Fresh().rect_; }         // local, relative to the pivot
  const Affine& toScreen() const { return Fresh().toScreen_; }  // local -> screen pixels (y down)
  Vec2 ScreenPosition() const { return Fresh().toScreen_.Apply({0, 0}); }  // the pivot on screen
  Vec2 ScreenCenter() const { return Fresh().toScreen_.Apply(rect_.center()); }
  // Screen-space bounding box of the rect.
  void ScreenBounds(Vec2& min, Vec2& max) const;
  bool ScreenToLocal(Vec2 screen, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screen) const;
  // Moves the pivot to a screen position (used by fly-in effects); valid after a layout.
  void SetScreenPosition(Vec2 screen);
  bool laidOut() const { return Fresh().laidOut_; }
  float groupAlpha() const { return Fresh().alpha_; }             // canvas groups above, multiplied
  bool groupInteractable() const { return Fresh().interactable_; }
  bool blocksRaycasts() const { return Fresh().blocks_; }
  const ScreenClip& clip() const { return Fresh().clip_; }
  Canvas* canvas() const;  // the canvas this element belongs to (after layout)

 private:
  friend class UiSystem;
  const RectTransform& Fresh() const {
    if (detail::staleLayout) detail::CatchUpLayout();
    return *this;
  }
  UiRect rect_;
  Affine toScreen_;
  Affine parentToScreen_;
  Vec2 parentAnchorOrigin_{0};  // where anchoredPosition (0,0) lands in parent space, per last layout
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocks_ = true;
  ScreenClip clip_;
  bool laidOut_ = false;
  Canvas* canvas_ = nullptr;
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas drawn in its own order
  float planeDistance = 100;     // camera-space canvases sit under the overlays
  // Scaler.
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
  float scaleFactor = 1;            // ConstantPixelSize

  float appliedScale() const { return applied_; }  // pixels per canvas unit, after layout
  bool isRoot() const { return root_; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  float applied_ = 1;
  bool root_ = true;
  uint64_t order_ = 0;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips children to this rect; softness fades the edges over that many canvas units.
class RectMask2D : public Component {
 public:
  Vec2 softness{0};
  Vec2 padding{0};  // shrinks the mask on every side
};

class Outline : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
};

struct DrawContext;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Multiplied in by a Selectable's colour transition.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // Final colour: colour x tint x group alpha.
  Color drawColor() const;
  RectTransform* rectTransform() const;
  virtual void Draw(DrawContext& ctx) = 0;
  virtual bool HitTest(Vec2 local) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Color tint_ = Color::White();
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: Horizontal 0 left 1 right; Vertical 0 bottom 1 top; Radial360 0 bottom 1 right
// 2 top 3 left.
class Image : public Graphic {
 public:
  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 2;
  bool fillClockwise = true;
  float fillAmount = 1;
  bool preserveAspect = false;
  float cornerRadius = 0;  // rounded panel, in canvas units (no sprite needed)

  void SetSprite(const std::string& name) { sprite = Sprites::Get(name); }
  void SetNativeSize();
  void Draw(DrawContext& ctx) override;
  bool HitTest(Vec2 local) const override;

  // The fill polygon in local coordinates (exposed for tests).
  std::vector<Vec2> FillPolygon(const UiRect& r) const;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  float sizeScale = 1;
  bool hasColor = false;
};
// Parses <color=#RRGGBB[AA]>/<color=name>, <b>, <i>, <size=N> tags; unknown tags stay as text.
std::vector<TextRun> ParseRichText(const std::string& text, Color base, float baseSize);
std::string StripRichText(const std::string& text);

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 36;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  // horizontal overflow: wrap or overflow
  bool richText = true;
  float lineSpacing = 1;
  bool bestFit = false;  // shrink to fit the rect, down to minSize
  float minSize = 10;

  void Draw(DrawContext& ctx) override;
  // Size of the laid-out text in canvas units, for a given width (0: unbounded).
  Vec2 Measure(float width = 0) const;
  float preferredWidth() const { return Measure().x; }
  float preferredHeight() const { return Measure(rectTransform() ? rectTransform()->rect().width : 0).y; }
  // Size of the text as drawn in its rect, in canvas units: with the reader's text size
  // (TextScale) and best fit applied; the font size it is drawn at goes to `drawnFontSize`.
  Vec2 DrawnSize(float* drawnFontSize = nullptr) const;
};

// --- events -------------------------------------------------------------------------------------

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0};        // screen pixels, y down
  Vec2 delta{0};
  Vec2 pressPosition{0};
  bool dragging = false;
  int clickCount = 0;
  GameObject* pointerPress = nullptr;
  GameObject* pointerEnter = nullptr;
  GameObject* pointerCurrentRaycast = nullptr;
  bool used = false;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

// --- controls -------------------------------------------------------------------------------------

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  float colorMultiplier = 1;
  float pressedScale = 0.95f;  // the pressed look also shrinks the target a little
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  bool IsInteractable() const;  // own flag and every canvas group above
  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void Awake() override;
  void OnDisable() override;

  // Colour and pressed scale of the target (called by the UI system each layout).
  void UpdateLook();

 protected:
  bool pressed_ = false;
  bool hovered_ = false;
  float appliedScale_ = 1;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
};

class Toggle;
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  void NotifyOn(Toggle* t);
  std::vector<Toggle*> members() const;

 private:
  friend class Toggle;
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;  // the checkmark, shown while on
  Ref<ToggleGroup> group;
  UiEvent<bool> onValueChanged;
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);                // notifies
  void SetIsOnWithoutNotify(bool on);
  void SetGroup(ToggleGroup* g);
  void OnPointerClick(PointerEventData& e) override;
  void UpdateGraphic();

 private:
  bool isOn_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);  // clamped (and rounded for whole numbers); notifies on change
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // Places the fill and handle (called by the UI system before laying out children).
  void UpdateVisuals();

 private:
  void FromPointer(Vec2 screen);
  float Clean(float v) const;
  float value_ = 0;
};

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };
class InputField : public Selectable, public IPointerClickHandler {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;    // 0: no limit
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);  // filtered by content type and limit; notifies
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();  // ends the edit (onEndEdit)

  // Keyboard, routed by the UI system to the focused field.
  void Type(const std::string& utf8);
  void Backspace();
  void Submit();

  void OnPointerClick(PointerEventData& e) override;
  void OnDisable() override;
  void UpdateVisuals(double time);

 private:
  std::string Filter(const std::string& t) const;
  std::string text_;
  bool focused_ = false;
};

// --- layout -------------------------------------------------------------------------------------

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
class GridLayoutGroup : public Component {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Padding padding;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Places the active children in rows from the top-left (called before their layout).
  void Arrange(const UiRect& rect);
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  int columns_ = 0, rows_ = 0;
};

// --- building helpers -------------------------------------------------------------------------------

// A new scene object with a RectTransform under `parent` (or at the root).
GameObject* CreateUiObject(Runtime& rt, const std::string& name, Transform* parent = nullptr);
RectTransform* GetRect(GameObject* go);

}  // namespace engine::ui
