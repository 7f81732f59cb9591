/*
 * Carries the behaviour of the UI components between layouts: it answers geometry questions,
 * reacts to pointer and keyboard input, and turns both into values and events. Geometry queries
 * call Fresh first, so a skipped layout is made up before its cached maps are read. The notifying
 * setters of toggles, sliders and input fields check or clean a new value, return early when
 * nothing changes, store it and only then call listeners, which therefore read the new state. The
 * WithoutNotify setters skip the listeners. Enabling or disabling canvases and graphics is
 * reported to the current UiSystem, if there is one.
 */
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

// --- Affine -------------------------------------------------------------------------------------

Affine Affine::operator*(const Affine& o) const {
  // The product applies `o` first and this map second, so a parent's map goes on the left of its
  // child's.
  Affine r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

bool Affine::Invert(Affine& out) const {
  float det = a * d - b * c;
  // A map squashed to a line or point, such as a zero scale, has no inverse; `out` is then left as
  // it was.
  if (std::abs(det) < 1e-12f) return false;
  float id = 1.f / det;
  out.a = d * id;
  out.b = -b * id;
  out.c = -c * id;
  out.d = a * id;
  // This uses the inverted a to d just written, so `out` must not be the same object as this map.
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

// --- RectTransform ---------------------------------------------------------------------------------

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  // With the anchors on the parent's corners, sizeDelta is added to the parent's size: an inset of
  // 10 gives -20, 10 units off each side.
  sizeDelta = {-2 * inset, -2 * inset};
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::ScreenBounds(Vec2& mn, Vec2& mx) const {
  Fresh();
  // All four corners are mapped because under rotation the extremes need not come from min and
  // max.
  Vec2 c[4] = {toScreen_.Apply(rect_.min()), toScreen_.Apply({rect_.x + rect_.width, rect_.y}),
               toScreen_.Apply(rect_.max()), toScreen_.Apply({rect_.x, rect_.y + rect_.height})};
  mn = mx = c[0];
  for (auto& p : c) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
  Fresh();
  Affine inv;
  if (!toScreen_.Invert(inv)) return false;
  local = inv.Apply(screen);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 l;
  return laidOut_ && ScreenToLocal(screen, l) && rect_.Contains(l);
}

void RectTransform::SetScreenPosition(Vec2 screen) {
  Fresh();
  Affine inv;
  if (!parentToScreen_.Invert(inv)) return;
  // anchoredPosition is the pivot's offset from the anchor origin in parent space, so the screen
  // point is taken back there first.
  anchoredPosition = inv.Apply(screen) - parentAnchorOrigin_;
  // Keep the cached placement in step so reads in the same frame see the move.
  Vec2 delta = screen - toScreen_.Apply({0, 0});
  // The pivot is the local origin, so shifting the translation is enough; scale and rotation stay
  // as they are.
  toScreen_.tx += delta.x;
  toScreen_.ty += delta.y;
}

Canvas* RectTransform::canvas() const {
  Fresh();
  if (canvas_) return canvas_;
  // Before a layout has assigned a canvas, the hierarchy is searched instead.
  return gameObject().GetComponentInParent<Canvas>();
}

// --- Canvas ------------------------------------------------------------------------------------------

void Canvas::OnEnable() {
  if (auto* s = UiSystem::Current()) {
    s->Register(this);
  } else {
    // Static, so the error is logged once however many canvases are enabled.
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Error("Canvas enabled without a UiSystem; add one with rt.AddSystem<engine::ui::UiSystem>()");
    }
  }
}
void Canvas::OnDisable() {
  if (auto* s = UiSystem::Current()) s->Unregister(this);
}

// --- Graphic -----------------------------------------------------------------------------------------

Color Graphic::drawColor() const {
  float alpha = 1;
  if (auto* rt = rectTransform()) alpha = rt->groupAlpha();
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha};
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vec2 local) const {
  auto* rt = rectTransform();
  return rt && rt->rect().Contains(local);
}

void Graphic::OnEnable() {
  if (auto* s = UiSystem::Current()) s->MarkDirty();
}
void Graphic::OnDisable() {
  if (auto* s = UiSystem::Current()) s->MarkDirty();
}

// --- Selectable --------------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  auto* rt = GetComponent<RectTransform>();
  return !rt || rt->groupInteractable();
}

void Selectable::Awake() {
  // A target assigned beforehand is kept; otherwise the graphic on the same object is used, if it
  // has one.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}
// Release clears the flag without asking IsInteractable, so a control disabled while held does not
// stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }
void Selectable::OnDisable() {
  // A disabled control may get no up or exit event, so both flags are reset here and the tint
  // returns to normal.
  pressed_ = hovered_ = false;
  if (Graphic* g = targetGraphic.get()) g->SetTint(colors.normalColor);
  if (auto* s = UiSystem::Current()) s->MarkDirty();
}

void Selectable::UpdateLook() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  // Disabled wins over pressed, and pressed over hovered, since a held control is usually hovered
  // too.
  Color c = !IsInteractable() ? colors.disabledColor
            : pressed_        ? colors.pressedColor
            : hovered_        ? colors.highlightedColor
                              : colors.normalColor;
  float m = colors.colorMultiplier;
  // Each channel is capped at 1: 0.78 with a multiplier of 2 would be 1.56 and becomes 1.
  g->SetTint({std::min(1.f, c.r * m), std::min(1.f, c.g * m), std::min(1.f, c.b * m), std::min(1.f, c.a * m)});
}

void Button::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable()) return;
  e.used = true;
  onClick.Invoke();
}

// --- Toggle ------------------------------------------------------------------------------------------

void ToggleGroup::NotifyOn(Toggle* t) {
  for (auto& r : toggles_)
    if (Toggle* o = r.get(); o && o != t && o->isOn()) o->SetIsOn(false);
}

std::vector<Toggle*> ToggleGroup::members() const {
  std::vector<Toggle*> v;
  for (auto& r : toggles_)
    if (Toggle* t = r.get()) v.push_back(t);
  return v;
}

void Toggle::SetGroup(ToggleGroup* g) {
  // Leaving the old group also drops entries whose toggle no longer exists.
  if (ToggleGroup* old = group.get()) std::erase_if(old->toggles_, [this](auto& r) { return r.get() == this || !r; });
  group = g;
  if (g) {
    g->toggles_.push_back(this);
    // Toggles start out on, so a fresh one joining a group switches the others off unless it was
    // turned off beforehand.
    if (isOn_) g->NotifyOn(this);
  }
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  ToggleGroup* g = group.get();
  if (!on && g && !g->allowSwitchOff) {
    // A group without switch-off keeps one member on.
    bool another = false;
    for (Toggle* t : g->members()) another |= t != this && t->isOn();
    // Clicking the only member that is on therefore changes nothing and raises no event.
    if (!another) return;
  }
  // Must be set before NotifyOn: the others, asked to switch off, look for another member that is
  // on and would refuse if this one still read as off.
  isOn_ = on;
  // The others raise their "off" events before this toggle raises its "on" event.
  if (on && g) g->NotifyOn(this);
  UpdateGraphic();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  // The group is not consulted, so the caller has to keep its members consistent.
  isOn_ = on;
  UpdateGraphic();
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable()) return;
  e.used = true;
  SetIsOn(!isOn_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get(); g && g->enabled() != isOn_) g->SetEnabled(isOn_);
}

// --- Slider ------------------------------------------------------------------------------------------

float Slider::Clean(float v) const {
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}
void Slider::SetValue(float v) {
  v = Clean(v);
  // Compared after cleaning: with whole numbers, moving from 2 to 2.2 rounds back to 2 and raises
  // no event.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  onValueChanged.Invoke(v);
}
void Slider::SetValueWithoutNotify(float v) {
  value_ = Clean(v);
  UpdateVisuals();
}
float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // A reversed range works as well: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}
void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (RectTransform* f = fillRect.get()) {
    // The fill spans its parent and only one edge moves. At t = 0.25, RightToLeft sets the left
    // anchor to 0.75, so the rightmost quarter is filled.
    Vec2 mn(0), mx(1);
    int ax = horizontal ? 0 : 1;
    if (reverse)
      mn[ax] = 1 - t;
    else
      mx[ax] = t;
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    int ax = horizontal ? 0 : 1;
    float p = reverse ? 1 - t : t;
    // Equal anchors pin the handle to a point along the track, while the next two lines stretch it
    // across.
    h->anchorMin[ax] = h->anchorMax[ax] = p;
    h->anchorMin[1 - ax] = 0;
    h->anchorMax[1 - ax] = 1;
  }
}

void Slider::FromPointer(Vec2 screen) {
  // The track is the handle's (or fill's) parent when there is one, else the slider itself.
  RectTransform* track = GetComponent<RectTransform>();
  if (RectTransform* h = handleRect.get(); h && h->transform().parent())
    if (auto* p = h->transform().parent()->gameObject().GetComponent<RectTransform>()) track = p;
  if (!handleRect)
    if (RectTransform* f = fillRect.get(); f && f->transform().parent())
      if (auto* p = f->transform().parent()->gameObject().GetComponent<RectTransform>()) track = p;
  if (!track) return;
  Vec2 l;
  if (!track->ScreenToLocal(screen, l)) return;
  const UiRect& r = track->rect();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  // Local x starts at r.x, not 0, because the rect is relative to the pivot: with r.x = -100,
  // width 200 and l.x = 50, t is 0.75. A track without extent gives 0 rather than a division by
  // zero.
  float t = horizontal ? (r.width > 0 ? (l.x - r.x) / r.width : 0) : (r.height > 0 ? (l.y - r.y) / r.height : 0);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base handler records the press; then the value jumps to the pressed point without waiting
  // for a drag.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) FromPointer(e.position);
}
void Slider::OnBeginDrag(PointerEventData& e) {
  if (IsInteractable()) FromPointer(e.position);
}
void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) FromPointer(e.position);
}

// --- InputField --------------------------------------------------------------------------------------

std::string InputField::Filter(const std::string& t) const {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    // The character tests are defined only for unsigned char values, and a plain char may be
    // negative for UTF-8 bytes.
    unsigned char ch = static_cast<unsigned char>(t[i]);
    bool ok = true;
    switch (contentType) {
      case ContentType::Standard: ok = ch >= 0x20 || ch >= 0x80; break;
      // A minus counts as leading if nothing has been kept before it, so "a-5" becomes "-5".
      case ContentType::IntegerNumber: ok = std::isdigit(ch) || (ch == '-' && out.empty()); break;
      case ContentType::DecimalNumber:
        ok = std::isdigit(ch) || (ch == '-' && out.empty()) || (ch == '.' && out.find('.') == std::string::npos);
        break;
      case ContentType::Alphanumeric: ok = std::isalnum(ch); break;
    }
    if (ok) out.push_back(char(ch));
  }
  if (characterLimit > 0) {
    // Count code points, not bytes, so a limit never splits a character.
    size_t cps = 0, cut = out.size();
    for (size_t i = 0; i < out.size(); ++i)
      if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With a limit of 2,
        // "aéb" is cut at byte 3, leaving "aé".
        if (cps == size_t(characterLimit)) {
          cut = i;
          break;
        }
        ++cps;
      }
    out.resize(cut);
  }
  return out;
}

void InputField::SetText(const std::string& t) {
  std::string f = Filter(t);
  // Input that is filtered out entirely leaves the text equal, so a rejected key raises no event.
  if (f == text_) return;
  text_ = f;
  onValueChanged.Invoke(text_);
}
void InputField::SetTextWithoutNotify(const std::string& t) { text_ = Filter(t); }

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (auto* s = UiSystem::Current()) s->SetFocus(this);
  focused_ = true;
}
void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the calls below, so if one of them leads back here the guard returns and
  // onEndEdit runs once.
  focused_ = false;
  // Focus is released only if this field still holds it; another field may have taken it already.
  if (auto* s = UiSystem::Current(); s && s->focused() == this) s->SetFocus(nullptr);
  onEndEdit.Invoke(text_);
}

void InputField::Type(const std::string& utf8) {
  // Typing appends at the end and filters the whole text again, so a second "." in a decimal field
  // is dropped.
  if (focused_) SetText(text_ + utf8);
}
void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  std::string t = text_;
  // Steps back over continuation bytes to the character's first byte, so "aé" loses both bytes of
  // "é" and becomes "a".
  size_t i = t.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
  t.resize(i);
  text_ = t;
  onValueChanged.Invoke(text_);
}
void InputField::Submit() { DeactivateInputField(); }

void InputField::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable()) return;
  e.used = true;
  ActivateInputField();
}
void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling a focused field ends its edit, so onEndEdit still reports the text.
  if (focused_) DeactivateInputField();
}

void InputField::UpdateVisuals(double time) {
  if (Text* t = textComponent.get()) {
    bool caret = focused_ && std::fmod(time, 1.0) < 0.55;
    // Typed tags such as <b> must show as they are rather than format the text.
    t->richText = false;
    t->text = text_ + (caret ? "|" : "");
  }
  if (Graphic* p = placeholder.get()) {
    bool show = text_.empty() && !focused_;
    if (p->enabled() != show) p->SetEnabled(show);
  }
}

// --- GridLayoutGroup ---------------------------------------------------------------------------------

void GridLayoutGroup::Arrange(const UiRect& r) {
  std::vector<RectTransform*> kids;
  for (auto* ch : transform().children())
    if (ch->gameObject().activeSelf())
      if (auto* rt = ch->gameObject().GetComponent<RectTransform>()) kids.push_back(rt);
  int n = int(kids.size());
  float availW = r.width - padding.left - padding.right;
  float availH = r.height - padding.top - padding.bottom;
  int cols = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    cols = std::max(1, constraintCount);
  } else if (constraint == GridConstraint::FixedRowCount) {
    int rowsWanted = std::max(1, constraintCount);
    // Rounds up so that the rows suffice: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    cols = std::max(1, (n + rowsWanted - 1) / rowsWanted);
  } else {
    // One spacing is added because the last column has none after it: width 320, cells of 100 and
    // spacing 10 give 330 / 110 = 3. The 0.001 absorbs float error, and the lower bound on the
    // divisor prevents division by zero.
    cols = std::max(1, int(std::floor((availW + spacing.x + 0.001f) / std::max(1e-3f, cellSize.x + spacing.x))));
  }
  // Columns beyond the number of children would widen the block and throw off centre and right
  // alignment.
  cols = std::max(1, std::min(cols, std::max(1, n)));
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  if (constraint == GridConstraint::FixedRowCount) rows = std::max(rows, 0);
  columns_ = cols;
  rows_ = rows;
  float totalW = float(cols) * cellSize.x + float(std::max(0, cols - 1)) * spacing.x;
  float totalH = float(rows) * cellSize.y + float(std::max(0, rows - 1)) * spacing.y;
  // TextAnchor is listed row by row, three to a row: MiddleRight is 5, giving h = 2 (right) and v
  // = 1 (middle).
  int h = int(childAlignment) % 3, v = int(childAlignment) / 3;
  float offX = h == 0 ? 0 : h == 1 ? (availW - totalW) / 2 : availW - totalW;
  float offY = v == 0 ? 0 : v == 1 ? (availH - totalH) / 2 : availH - totalH;
  for (int i = 0; i < n; ++i) {
    RectTransform* k = kids[size_t(i)];
    int col = i % cols, row = i / cols;
    float x = padding.left + offX + float(col) * (cellSize.x + spacing.x);
    float y = padding.top + offY + float(row) * (cellSize.y + spacing.y);
    k->anchorMin = k->anchorMax = {0, 1};
    k->sizeDelta = cellSize;
    // Rows run down while y points up, hence the minus sign; the pivot terms move from the cell's
    // corner to the child's pivot. With y = 110, height 100 and a centred pivot, the result is
    // -160.
    k->anchoredPosition = {x + k->pivot.x * cellSize.x, -(y + (1 - k->pivot.y) * cellSize.y)};
  }
}

// --- helpers -----------------------------------------------------------------------------------------

GameObject* CreateUiObject(Runtime& rt, const std::string& name, Transform* parent) {
  GameObject* go = rt.CreateObject(name, parent);
  go->SetLayer(5);  // "UI"
  go->AddComponent<RectTransform>();
  return go;
}

// Adds the RectTransform when the object lacks one; a null object gives null.
RectTransform* GetRect(GameObject* go) { return go ? GetOrAddComponent<RectTransform>(*go) : nullptr; }

}  // namespace engine::ui
