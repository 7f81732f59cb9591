/*
 * Turns the live canvases into a flat, back-to-front list of graphics, then draws that list and
 * routes pointers and text through it. Layout walks down from each root canvas, stores matrix,
 * clip, alpha and hit flags on the RectTransforms, and gathers graphics into sorted batches that
 * become drawOrder_. Draw reads that list forwards and Raycast reads it backwards, so what is
 * painted last is hit first. BeginFrame refreshes the layout when needed before it dispatches
 * input; LateFrame lays out again and builds the frame, or without a window marks the layout stale
 * until CatchUpLayout is called. Images build polygons in local space, FillLocalPolygon turns them
 * into screen vertices, and ApplySoftness fades those afterwards.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/window/Platform.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/UiDraw.h"

namespace engine::ui {
namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDragThreshold = 10;  // pixels before a press becomes a drag

ImTextureID TexOf(uint64_t id) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id)); }

// Alpha fade of the mask edges, applied to vertices emitted since `from`.
void ApplySoftness(ImDrawList* dl, int from, const ScreenClip& clip) {
  // Without an active clip or any softness the vertices keep their alpha, and the division below
  // never sees a zero softness on the axis it uses.
  if (!clip.active || (clip.softness.x <= 0 && clip.softness.y <= 0)) return;
  for (int i = from; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    float f = 1;
    // Each edge gives a ramp from 0 at the clip border to 1 at softness pixels inside, and the
    // ramps multiply. With min.x 100 and softness.x 20, a vertex at x 110 gets 0.5 from the left
    // edge, so an alpha of 200 becomes 100.
    if (clip.softness.x > 0)
      f *= std::clamp((v.pos.x - clip.min.x) / clip.softness.x, 0.f, 1.f) *
           std::clamp((clip.max.x - v.pos.x) / clip.softness.x, 0.f, 1.f);
    if (clip.softness.y > 0)
      f *= std::clamp((v.pos.y - clip.min.y) / clip.softness.y, 0.f, 1.f) *
           std::clamp((clip.max.y - v.pos.y) / clip.softness.y, 0.f, 1.f);
    if (f >= 1) continue;
    ImU32 a = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
    a = ImU32(std::lround(float(a) * f));
    // Only the alpha bits are replaced; the colour channels stay packed as they were.
    v.col = (v.col & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
  }
}

template <class I>
void Send(GameObject* go, void (I::*fn)(PointerEventData&), PointerEventData& e) {
  if (!go || go->destroyed()) return;
  // The handlers run from a copied list, so one that adds or removes components cannot disturb the
  // iteration. State is tested again just before each call, which skips a component that an
  // earlier handler disabled or marked destroyed.
  std::vector<Component*> comps;
  for (auto& c : go->components()) comps.push_back(c.get());
  for (Component* c : comps) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(c)) {
      Runtime::Current().Guard(c, "pointer event", [&] { (h->*fn)(e); });
    }
  }
}

template <class I>
bool Has(GameObject* go) {
  // Uses the same liveness tests as Send, so an object chosen by HandlerFor has a receiver at that
  // moment.
  for (auto& c : go->components())
    if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  return false;
}

// Passed to HandlerFor as an int. kEnter also matches objects that handle only the exit, and kDrag
// those that handle only the start of a drag.
enum Kind { kDown, kUp, kClick, kEnter, kDrag };

// What layout needs to know about a component, worked out once per concrete type: layout visits
// every UI component every frame, and a failed dynamic_cast walks the whole class tree.
enum Role { kCanvas, kCanvasGroup, kSelectable, kGraphic, kInputField, kSlider, kToggle, kGrid, kMask, kRect, kRoles };
struct Roles {
  // One bit per Role. The ten roles fit in 16 bits; more than 16 would need a wider type here and
  // in Learn.
  uint16_t mask = 0;
  // Meaningful only where the role's bit is set, since 0 is also a valid offset.
  ptrdiff_t delta[kRoles] = {};  // where the role's part sits relative to the Component
};

template <class T>
void Learn(Roles& r, Component* c, Role role) {
  // With multiple inheritance the T part can start at another address than the Component part. The
  // byte distance between them is the same for every object of one concrete type, so it is
  // measured once and reused by As.
  if (T* t = dynamic_cast<T*>(c)) {
    r.mask |= uint16_t(1u << role);
    r.delta[role] = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
  }
}

// Needs a non-null component. The returned reference stays valid for the life of the calling
// thread, because entries are never erased from the cache.
const Roles& RolesOf(Component* c) {
  // Keyed by the concrete type: a cast's result and offset depend on nothing else. A small
  // direct-mapped table in front of the map answers nearly every lookup.
  struct Slot {
    const std::type_info* type = nullptr;
    const Roles* roles = nullptr;
  };
  thread_local std::unordered_map<const std::type_info*, Roles> cache;  // nodes never move
  thread_local Slot fast[256];
  const std::type_info* ti = &typeid(*c);
  // The low four address bits are dropped as they tend to be alike through alignment, and the next
  // eight pick the slot: an address ending in 0x1230 lands in slot 0x23.
  Slot& slot = fast[(reinterpret_cast<uintptr_t>(ti) >> 4) & 255];
  // The slot keeps the full type pointer, so two types that share a slot merely displace each
  // other and fall back to the map; they never get each other's roles.
  if (slot.type == ti) return *slot.roles;
  auto it = cache.find(ti);
  if (it != cache.end()) {
    slot = {ti, &it->second};
    return it->second;
  }
  Roles r;
  Learn<Canvas>(r, c, kCanvas);
  Learn<CanvasGroup>(r, c, kCanvasGroup);
  Learn<Selectable>(r, c, kSelectable);
  Learn<Graphic>(r, c, kGraphic);
  Learn<InputField>(r, c, kInputField);
  Learn<Slider>(r, c, kSlider);
  Learn<Toggle>(r, c, kToggle);
  Learn<GridLayoutGroup>(r, c, kGrid);
  Learn<RectMask2D>(r, c, kMask);
  Learn<RectTransform>(r, c, kRect);
  const Roles& stored = cache.emplace(ti, r).first->second;
  slot = {ti, &stored};
  return stored;
}

template <class T>
T* As(Component* c, const Roles& r, Role role) {
  // Returns null for a missing role, as a failed dynamic_cast would. The Roles must come from
  // RolesOf for this same component, or the offset below is meaningless.
  if (!(r.mask & (1u << role))) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + r.delta[role]);
}

// GetComponent<T> for the layout roles: the first live component of the role.
template <class T>
T* FirstOf(const GameObject& go, Role role) {
  // A disabled component still counts here; Layout tests isActiveAndEnabled itself when it looks
  // for a parent canvas.
  for (auto& c : go.components()) {
    if (c->destroyed()) continue;
    if (T* t = As<T>(c.get(), RolesOf(c.get()), role)) return t;
  }
  return nullptr;
}
}  // namespace

// --- polygon fill ------------------------------------------------------------------------------------

// A local point's place in the sprite's uv range spread over the rect.
static ImVec2 UvIn(const UiRect& r, Vec2 uv0, Vec2 uv1, Vec2 p) {
  float u = r.width > 0 ? (p.x - r.x) / r.width : 0;
  // Local y points up while v runs downwards, hence the flip: a point on the rect's bottom edge
  // gets uv1.y and one on the top edge uv0.y. A rect without height yields 0 instead of dividing
  // by zero.
  float v = r.height > 0 ? 1 - (p.y - r.y) / r.height : 0;
  return ImVec2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v);
}

// Expects ctx.list and ctx.rt to be set. The general path draws a triangle fan from poly[0], so a
// closed outline around a centre must repeat its first rim point at the end.
void FillLocalPolygon(DrawContext& ctx, const std::vector<Vec2>& poly, const UiRect& r, ImTextureID tex, Vec2 uv0,
                      Vec2 uv1, ImU32 col, Vec2 off, bool isRect) {
  if (poly.size() < 3) return;
  ImDrawList* dl = ctx.list;
  const Affine& m = ctx.rt->toScreen();
  auto uvOf = [&](Vec2 p) { return UvIn(r, uv0, uv1, p); };
  auto put = [&](Vec2 p) {
    // The offset is added after the transform, so it is in screen pixels and is not affected by
    // the element's scale or rotation.
    Vec2 s = m.Apply(p) + off;
    dl->PrimWriteVtx(ImVec2(s.x, s.y), uvOf(p), col);
  };
  dl->PushTextureID(tex);
  bool soft = ctx.clip.active && (ctx.clip.softness.x > 0 || ctx.clip.softness.y > 0);
  if (soft && isRect && m.AxisAligned()) {
    // Split the rectangle at the fade bands so per-vertex alpha follows the fade exactly.
    Vec2 lo = poly[0], hi = poly[0];
    for (auto& p : poly) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    Affine inv;
    m.Invert(inv);
    // Cut positions along one axis in local space: the two ends of the rectangle plus those fade
    // borders that fall strictly inside. With an identity transform, a rectangle 0 to 100, a clip
    // 0 to 100 and softness 10, the result is 0, 10, 90, 100.
    auto splits = [&](int axis) {
      std::vector<float> v{lo[axis], hi[axis]};
      const ScreenClip& c = ctx.clip;
      float s = c.softness[axis];
      for (float sv : {c.min[axis], c.min[axis] + s, c.max[axis] - s, c.max[axis]}) {
        Vec2 probe = axis == 0 ? Vec2(sv, 0) : Vec2(0, sv);
        float l = inv.Apply(probe)[axis];
        if (l > lo[axis] && l < hi[axis]) v.push_back(l);
      }
      std::sort(v.begin(), v.end());
      // Equal cuts would make cells without area, for example where both fades meet in the middle.
      v.erase(std::unique(v.begin(), v.end()), v.end());
      return v;
    };
    auto xs = splits(0), ys = splits(1);
    int cells = int((xs.size() - 1) * (ys.size() - 1));
    // The reservation must match the writes below: four vertices and six indices per cell. Three
    // strips on each axis make 9 cells, so 36 vertices and 54 indices.
    dl->PrimReserve(cells * 6, cells * 4);
    for (size_t i = 0; i + 1 < xs.size(); ++i)
      for (size_t j = 0; j + 1 < ys.size(); ++j) {
        // Taken before this cell's vertices are written, as each PrimWriteVtx moves the current
        // index on.
        ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
        put({xs[i], ys[j]});
        put({xs[i + 1], ys[j]});
        put({xs[i + 1], ys[j + 1]});
        put({xs[i], ys[j + 1]});
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(ImDrawIdx(base + 1));
        dl->PrimWriteIdx(ImDrawIdx(base + 2));
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(ImDrawIdx(base + 2));
        dl->PrimWriteIdx(ImDrawIdx(base + 3));
      }
  } else {
    int n = int(poly.size());
    dl->PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, because with 16-bit indices the reservation may start a new vertex
    // offset and reset the current index.
    ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
    for (auto& p : poly) put(p);
    // A fan of n points gives n - 2 triangles; a rectangle becomes 0,1,2 and 0,2,3.
    for (int i = 1; i + 1 < n; ++i) {
      dl->PrimWriteIdx(base);
      dl->PrimWriteIdx(ImDrawIdx(base + i));
      dl->PrimWriteIdx(ImDrawIdx(base + i + 1));
    }
  }
  dl->PopTextureID();
}

// --- Image ---------------------------------------------------------------------------------------------

void Image::SetNativeSize() {
  if (!sprite) return;
  // LayoutNode adds sizeDelta to the span between the anchors, so the element takes exactly the
  // sprite's size only while anchorMin equals anchorMax.
  if (auto* rt = rectTransform()) rt->sizeDelta = sprite->size;
}

namespace {
// The largest rect with the sprite's proportions that fits in r, centred. A square sprite in a 200
// by 100 rect gets 100 by 100, moved 50 to the right. Empty sizes return r unchanged, which also
// avoids dividing by zero.
UiRect AspectRect(const UiRect& r, const SpritePtr& s) {
  if (!s || s->size.x <= 0 || s->size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float want = s->size.x / s->size.y, have = r.width / r.height;
  UiRect o = r;
  if (have > want) {
    o.width = r.height * want;
    o.x = r.x + (r.width - o.width) / 2;
  } else {
    o.height = r.width / want;
    o.y = r.y + (r.height - o.height) / 2;
  }
  return o;
}

// The ellipse inscribed in `r`, shrunk by `inset` on every side, as a fan around its centre.
std::vector<Vec2> EllipseFan(const UiRect& r, float inset, int segments) {
  Vec2 c = r.center();
  float rx = std::max(r.width / 2 - inset, 0.f), ry = std::max(r.height / 2 - inset, 0.f);
  std::vector<Vec2> v{c};
  // The inclusive bound repeats the first rim point to close the fan, so the result holds segments
  // + 2 points. Image::Draw derives the segment count from that size.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    v.push_back(c + Vec2(std::cos(a) * rx, std::sin(a) * ry));
  }
  return v;
}

std::vector<Vec2> RoundedRect(const UiRect& r, float radius) {
  // Keeps opposite corners from overlapping: a 100 by 40 rect with radius 30 is drawn with radius
  // 20.
  radius = std::min({radius, r.width / 2, r.height / 2});
  std::vector<Vec2> v;
  Vec2 c = r.center();
  v.push_back(c);  // fan centre
  const int seg = 6;
  Vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                     {r.x + r.width - radius, r.y + r.height - radius},
                     {r.x + radius, r.y + r.height - radius},
                     {r.x + radius, r.y + radius}};
  // Corners run counter-clockwise from the bottom right in y-up space, each arc starting where the
  // straight edge before it ends. The order must match centres.
  float start[4] = {-kPi / 2, 0, kPi / 2, kPi};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= seg; ++i) {
      float a = start[k] + (kPi / 2) * float(i) / float(seg);
      v.push_back(centres[k] + Vec2(std::cos(a), std::sin(a)) * radius);
    }
  // Repeats the first rim point so the fan closes; with the centre and four arcs of seven points
  // the polygon has 30 points.
  v.push_back(v[1]);
  return v;
}
}  // namespace

// Returns the visible shape in local space, ready for a fan fill. Nothing to show gives an empty
// vector, which Draw takes as a reason to stop.
std::vector<Vec2> Image::FillPolygon(const UiRect& r) const {
  float f = std::clamp(fillAmount, 0.f, 1.f);
  std::vector<Vec2> v;
  // A completely filled image takes the same path as an unfilled type. RoundMask takes precedence
  // over cornerRadius, and rounded corners apply to the Simple type alone.
  if (type != ImageType::Filled || f >= 1) {
    if (GetComponent<RoundMask>()) return EllipseFan(r, 0, 64);
    if (type == ImageType::Simple && cornerRadius > 0) return RoundedRect(r, cornerRadius);
    return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  }
  if (f <= 0) return v;
  if (fillMethod == FillMethod::Horizontal) {
    float x0 = r.x, x1 = r.x + r.width * f;
    // Origin 1 fills from the far side: width 200 and amount 0.25 cover x 150 to 200 instead of 0
    // to 50.
    if (fillOrigin == 1) x0 = r.x + r.width * (1 - f), x1 = r.x + r.width;
    return {{x0, r.y}, {x1, r.y}, {x1, r.y + r.height}, {x0, r.y + r.height}};
  }
  if (fillMethod == FillMethod::Vertical) {
    float y0 = r.y, y1 = r.y + r.height * f;
    if (fillOrigin == 1) y0 = r.y + r.height * (1 - f), y1 = r.y + r.height;
    return {{r.x, y0}, {r.x + r.width, y0}, {r.x + r.width, y1}, {r.x, y1}};
  }
  // Radial: a wedge of the rectangle around its centre. Angles are counter-clockwise in local
  // (y up) space; a clockwise fill on screen therefore sweeps towards smaller angles.
  Vec2 c = r.center();
  float hw = r.width / 2, hh = r.height / 2;
  // The start angle is the middle of a side: 0 is bottom, 1 right, 2 top, and other values left.
  float a0 = fillOrigin == 0 ? -kPi / 2 : fillOrigin == 1 ? 0 : fillOrigin == 2 ? kPi / 2 : kPi;
  float sweep = f * 2 * kPi * (fillClockwise ? -1.f : 1.f);
  auto edge = [&](float a) {
    float ca = std::cos(a), sa = std::sin(a);
    // Distance from the centre to the rectangle's border along the ray, which is the nearer of the
    // vertical and horizontal side. For a ray parallel to a side the huge value lets the other
    // side win.
    float t = std::min(std::abs(ca) > 1e-6f ? hw / std::abs(ca) : 1e9f, std::abs(sa) > 1e-6f ? hh / std::abs(sa) : 1e9f);
    return c + Vec2(ca, sa) * t;
  };
  v.push_back(c);
  v.push_back(edge(a0));
  float corners[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)};
  std::vector<float> cuts;
  // Corners inside the sweep need their own points, or the wedge would cut straight across them.
  // The extra turns find corner angles that differ from the sweep's range by whole circles.
  for (int turn = -2; turn <= 2; ++turn)
    for (float k : corners) {
      float a = k + float(turn) * 2 * kPi;
      // Fraction of the sweep at which the corner is met, valid in both directions because sweep
      // is signed. On a square, a clockwise quarter from the top has a0 = pi/2 and sweep = -pi/2,
      // so the corner at pi/4 gives 0.5.
      float s = (a - a0) / sweep;
      if (s > 0 && s < 1) cuts.push_back(s);
    }
  std::sort(cuts.begin(), cuts.end());
  for (float s : cuts) v.push_back(edge(a0 + sweep * s));
  v.push_back(edge(a0 + sweep));
  return v;
}

// The point is in the element's local space. A partly filled image is hit over its whole rect, and
// the test uses that rect even when preserveAspect draws a smaller one.
bool Image::HitTest(Vec2 local) const {
  auto* rt = rectTransform();
  if (!rt || !rt->rect().Contains(local)) return false;
  if (GetComponent<RoundMask>() && (type != ImageType::Filled || fillAmount >= 1)) {
    const UiRect& r = rt->rect();
    // Scales the ellipse to a unit circle, so one length test covers both radii; the small minimum
    // keeps a rect without width or height from dividing by zero.
    Vec2 d = (local - r.center()) / glm::max(Vec2(r.width, r.height) * 0.5f, Vec2(1e-6f));
    return d.x * d.x + d.y * d.y <= 1;
  }
  return true;
}

// Emits outline copies first, then the fill, then the ellipse's soft rim, since later vertices
// cover earlier ones.
void Image::Draw(DrawContext& ctx) {
  Color c = drawColor();
  if (c.a <= 0.002f) return;
  UiRect r = ctx.rt->rect();
  if (preserveAspect && sprite) r = AspectRect(r, sprite);
  auto poly = FillPolygon(r);
  if (poly.size() < 3) return;
  ImTextureID tex;
  Vec2 uv0, uv1;
  if (sprite && sprite->texture) {
    tex = TexOf(sprite->texture);
    uv0 = sprite->uv0;
    uv1 = sprite->uv1;
  } else {
    // Without a texture both uv corners point at the font atlas's white pixel, so each vertex
    // samples plain white and the vertex colour shows unchanged.
    ImVec2 w = ImGui::GetIO().Fonts->TexUvWhitePixel;
    tex = ImGui::GetIO().Fonts->TexID;
    uv0 = uv1 = Vec2(w.x, w.y);
  }
  bool isRect = poly.size() == 4;
  const bool ellipse = (type != ImageType::Filled || fillAmount >= 1) && GetComponent<RoundMask>();
  float pixel = 0;  // one screen pixel in local units: the width of the ellipse's soft edge
  if (ellipse) {
    const Affine& m = ctx.rt->toScreen();
    // The root of the determinant is the average scale from local units to pixels. A uniform scale
    // of 2 has determinant 4, so the scale is 2 and one pixel is 0.5 local units.
    float scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    pixel = scale > 1e-6f ? 1.f / scale : 0.f;
    float radius = std::max(r.width, r.height) / 2 / std::max(pixel, 1e-6f);  // in pixels
    // The solid part stops one pixel short of the edge to leave room for the ring drawn below.
    // Segments follow the size on screen: a radius of 40 pixels gives 30, within the limits 24 and
    // 128.
    poly = EllipseFan(r, pixel, std::clamp(int(radius * 0.75f), 24, 128));
  }
  if (auto* o = GetComponent<Outline>(); o && o->enabled()) {
    Color oc = o->effectColor;
    if (o->useGraphicAlpha) oc.a *= c.a;
    const Affine& m = ctx.rt->toScreen();
    // effectDistance is in local units; the lengths of the transform's two axes turn it into
    // pixels. A distance of 2 under scale 1.5 shifts the copies by 3 pixels.
    Vec2 d(o->effectDistance.x * std::sqrt(m.a * m.a + m.b * m.b), -o->effectDistance.y * std::sqrt(m.c * m.c + m.d * m.d));
    for (Vec2 off : {Vec2(d.x, d.y), Vec2(-d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, -d.y)})
      FillLocalPolygon(ctx, poly, r, tex, uv0, uv1, ToImColor(oc), off, isRect);
  }
  FillLocalPolygon(ctx, poly, r, tex, uv0, uv1, ToImColor(c), Vec2(0), isRect);
  if (ellipse && pixel > 0) {
    // The soft edge: a ring from one pixel inside the ellipse (opaque) out to it (clear), with
    // the sprite mapped as in the fill, so the mask's rim is not a staircase.
    const std::vector<Vec2> outer = EllipseFan(r, 0, int(poly.size()) - 2);
    ImDrawList* dl = ctx.list;
    const Affine& m = ctx.rt->toScreen();
    auto uvOf = [&](Vec2 p) { return UvIn(r, uv0, uv1, p); };
    // The clear colour keeps the same red, green and blue, so the ring fades in alpha alone and
    // gets no dark fringe.
    const ImU32 solid = ToImColor(c), clear = ToImColor({c.r, c.g, c.b, 0});
    const int n = int(poly.size()) - 2;  // segments
    dl->PushTextureID(tex);
    // Each of the n + 1 steps writes an inner and an outer vertex, and each segment two triangles:
    // 30 segments need 62 vertices and 180 indices.
    dl->PrimReserve(n * 6, (n + 1) * 2);
    ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
    for (int i = 0; i <= n; ++i) {
      // Index 0 is the fan centre in both polygons, so rim points start at 1. Both fans have the
      // same segment count, which makes equal indices lie at the same angle.
      Vec2 a = poly[size_t(i + 1)], b = outer[size_t(i + 1)];
      Vec2 sa = m.Apply(a), sb = m.Apply(b);
      dl->PrimWriteVtx(ImVec2(sa.x, sa.y), uvOf(a), solid);
      dl->PrimWriteVtx(ImVec2(sb.x, sb.y), uvOf(b), clear);
    }
    for (int i = 0; i < n; ++i) {
      // Inner vertices sit at even offsets and outer ones at odd: k and k + 1 belong to this step,
      // k + 2 and k + 3 to the next.
      ImDrawIdx k = ImDrawIdx(base + 2 * i);
      dl->PrimWriteIdx(k);
      dl->PrimWriteIdx(ImDrawIdx(k + 1));
      dl->PrimWriteIdx(ImDrawIdx(k + 3));
      dl->PrimWriteIdx(k);
      dl->PrimWriteIdx(ImDrawIdx(k + 3));
      dl->PrimWriteIdx(ImDrawIdx(k + 2));
    }
    dl->PopTextureID();
  }
}

// --- UiSystem ------------------------------------------------------------------------------------------

UiSystem::UiSystem() {
  Fonts::Load();
  // The callback captures this, so the destructor has to remove the drawer before the object goes
  // away.
  drawerId_ = engine::imgui::AddDrawer(0, [this] { Draw(); });
}

UiSystem::~UiSystem() {
  engine::imgui::RemoveDrawer(drawerId_);
  // Keeps CatchUpLayout from calling into a destroyed system.
  if (detail::staleLayout == this) detail::staleLayout = nullptr;
}

// The system whose layout LateFrame put off, or null when no layout is owed.
UiSystem* detail::staleLayout = nullptr;
void detail::CatchUpLayout() {
  if (UiSystem* ui = staleLayout) ui->Layout();
}

UiSystem* UiSystem::Current() {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<UiSystem>() : nullptr;
}

Vec2 UiSystem::screenSize() const {
  // Both sides must be positive for the override to count; otherwise the size comes from Input.
  if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
  return Input::Get().screenSize();
}

void UiSystem::Register(Canvas* c) {
  for (auto& r : canvases_)
    if (r.get() == c) return;
  // The registration number breaks ties between canvases with equal sorting, later ones being
  // drawn on top. Registering the same canvas again returns above and keeps its number.
  c->order_ = nextSeq_++;
  canvases_.push_back(c);
  dirty_ = true;
}
void UiSystem::Unregister(Canvas* c) {
  // Also drops references whose canvas is already gone.
  std::erase_if(canvases_, [c](auto& r) { return !r || r.get() == c; });
  dirty_ = true;
}

void UiSystem::SetFocus(InputField* f) {
  InputField* old = focused_.get();
  // Changed before the old field is told to stop, so whatever runs during its deactivation already
  // sees the new focus. Passing null just ends editing.
  focused_ = f;
  if (old && old != f && old->isFocused()) old->DeactivateInputField();
}
void UiSystem::TypeText(const std::string& s) {
  if (auto* f = focused_.get()) f->Type(s);
}
void UiSystem::Backspace() {
  if (auto* f = focused_.get()) f->Backspace();
}
void UiSystem::Submit() {
  if (auto* f = focused_.get()) f->Submit();
}

// Layout comes first, then pointers, then text, so a press that moves the focus decides which
// field gets this frame's typing.
void UiSystem::BeginFrame() {
  // Pointers are tested against the screen as it stands now: code between frames (or a
  // callback) may have moved, opened or closed something since the last layout.
  if (dirty_ || !everLaidOut_ || !Input::Get().pointers().empty()) Layout();
  DispatchPointers();
  // Keyboard text goes to the focused field (the window backend fills Input's text and keys).
  const Input& in = Input::Get();
  if (focused_) {
    // Text goes in before Backspace and Submit, so characters that arrive in the same frame as
    // Submit are part of what is submitted. Each helper reads focused_ again, as the call before
    // it may have ended the focus.
    if (!in.text().empty()) TypeText(in.text());
    if (in.GetKeyDown("Backspace")) Backspace();
    if (in.GetButtonDown("Submit")) Submit();
  }
}

namespace {
// With a window system present as well, the run counts as visible and draws normally.
bool HeadlessOnly(const Runtime* rt) { return rt && rt->GetSystem<HeadlessSystem>() && !rt->GetSystem<WindowSystem>(); }
}  // namespace

void UiSystem::LateFrame() {
  auto* rt = Runtime::TryCurrent();
  float dt = rt ? rt->time().unscaledDeltaTime : 1.f / 60.f;
  // The atlas below is read through ImGui's current context, so this one must be selected first.
  ImGui::SetCurrentContext(engine::imgui::Context());
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (HeadlessOnly(rt)) {
    // Text layout needs the glyph metrics, not a picture of them: the 8-bit atlas is enough (the
    // RGBA copy a renderer uploads is four times its size). The id is the headless stand-in.
    if (!atlas->IsBuilt() || atlas->TexID == ImTextureID{}) {
      atlas->Build();
      atlas->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
    }
    // No screen: no frame to build, and the layout waits until something reads it.
    detail::staleLayout = this;
    return;
  }
  Layout();
  engine::imgui::BuildFrame(dt, screenSize());
  // Built, and with a window uploaded by the backend in that frame: the atlas pixels in memory
  // serve nothing more (a later renderer rebuilds them from the kept font data).
  if (atlas->IsBuilt() && atlas->TexID != ImTextureID{} && (atlas->TexPixelsAlpha8 || atlas->TexPixelsRGBA32))
    atlas->ClearTexData();
}

void UiSystem::Layout() {
  // Cleared before any work, so a CatchUpLayout reached from inside this pass finds nothing owed
  // and does not start the layout again.
  if (detail::staleLayout == this) detail::staleLayout = nullptr;
  dirty_ = false;
  everLaidOut_ = true;
  batches_.clear();
  drawOrder_.clear();
  selectables_.clear();
  inputs_.clear();
  std::erase_if(canvases_, [](auto& r) { return !r; });
  // At least one pixel per side, which keeps the logarithms finite and the root rect from being
  // empty.
  Vec2 screen = glm::max(screenSize(), Vec2(1));
  std::vector<Canvas*> roots;
  for (auto& r : canvases_) {
    Canvas* c = r.get();
    if (!c->isActiveAndEnabled()) continue;
    // A canvas below another active one is not a root; LayoutNode reaches it from above. Inactive
    // canvas components among the ancestors do not count.
    bool nested = false;
    for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
      if (auto* pc = FirstOf<Canvas>(p->gameObject(), kCanvas); pc && pc->isActiveAndEnabled()) nested = true;
    c->root_ = !nested;
    if (!nested) roots.push_back(c);
  }
  for (Canvas* c : roots) {
    float sf = c->scaleFactor;
    if (c->scaleMode == ScaleMode::ScaleWithScreenSize && c->referenceResolution.x > 0 && c->referenceResolution.y > 0) {
      float lw = std::log2(screen.x / c->referenceResolution.x), lh = std::log2(screen.y / c->referenceResolution.y);
      // Blends the two ratios in log space, so doubling and halving weigh the same. Screen
      // 1920x1080 with reference 960x1080 gives lw 1 and lh 0: match 0 scales by 2, match 1 by 1,
      // and 0.5 by about 1.41.
      sf = std::pow(2.f, lw + (lh - lw) * std::clamp(c->matchWidthOrHeight, 0.f, 1.f));
    }
    // A zero or negative scaleFactor would otherwise break the divisions by sf below.
    sf = std::max(1e-4f, sf);
    c->applied_ = sf;
    RectTransform* rt = GetOrAddComponent<RectTransform>(c->gameObject());
    NodeState st;
    // Puts the local origin at the screen centre and turns y up. At 1920x1080 with sf 2 the rect
    // is 960 by 540, and its corner (480, 270) maps to (1920, 0), the top right of the screen.
    st.m = Affine{sf, 0, 0, -sf, screen.x / 2, screen.y / 2};
    float w = screen.x / sf, h = screen.y / sf;
    st.rect = {-w / 2, -h / 2, w, h};
    st.alpha = 1;
    st.interactable = true;
    st.blocks = true;
    // An index and not a pointer, since nested canvases append to batches_ during the walk and may
    // move its storage.
    st.batch = int(batches_.size());
    st.canvas = c;
    // Overlay canvases get mode 1 and sort after all others, whatever their sortingOrder.
    batches_.push_back({c->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0, c->sortingOrder, c->order_, {}});
    // The root fills the screen whatever its anchors say.
    rt->rect_ = st.rect;
    rt->toScreen_ = st.m;
    rt->parentToScreen_ = st.m;
    rt->parentAnchorOrigin_ = Vec2(0);
    LayoutNode(rt, st);
  }
  // Must wait until every root is walked, because sorting changes the positions that
  // NodeState::batch refers to.
  std::stable_sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) {
    if (a.mode != b.mode) return a.mode < b.mode;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (auto& b : batches_) drawOrder_.insert(drawOrder_.end(), b.items.begin(), b.items.end());
  // Run after the whole walk, when each collected element has this pass's alpha and interactable
  // state.
  for (auto* s : selectables_) s->UpdateLook();
  double now = 0;
  if (auto* r = Runtime::TryCurrent()) now = r->time().unscaledTime;
  for (auto* f : inputs_) f->UpdateVisuals(now);
}

// Places one element and then its children, depth first. Inherited values travel in the NodeState:
// the parent's is only read, and the local copy is changed and handed down, so siblings do not
// affect each other.
void UiSystem::LayoutNode(RectTransform* rt, const NodeState& parent) {
  GameObject& go = rt->gameObject();
  if (!go.activeInHierarchy()) return;
  NodeState st = parent;
  bool isRoot = false;
  // The first live canvas, selectable and group, in one pass over the components.
  Canvas* canvas = nullptr;
  Selectable* sel = nullptr;
  CanvasGroup* group = nullptr;
  for (auto& c : go.components()) {
    if (c->destroyed()) continue;
    const Roles& roles = RolesOf(c.get());
    if (!canvas) canvas = As<Canvas>(c.get(), roles, kCanvas);
    if (!sel) sel = As<Selectable>(c.get(), roles, kSelectable);
    if (!group) group = As<CanvasGroup>(c.get(), roles, kCanvasGroup);
  }
  if (auto* cv = canvas; cv && cv->isActiveAndEnabled()) {
    isRoot = cv->root_;
    if (!isRoot) {
      // A nested canvas does no scaling of its own and reports its parent's factor.
      cv->applied_ = parent.canvas ? parent.canvas->applied_ : 1.f;
      if (cv->overrideSorting) {
        // With overrideSorting this element and its subtree go into a batch of their own, sorted
        // among all canvases; otherwise they stay in the parent's batch.
        st.batch = int(batches_.size());
        batches_.push_back({cv->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0, cv->sortingOrder, cv->order_, {}});
      }
    }
    st.canvas = cv;
  }
  // Only the first live selectable is considered, and when it is disabled the element gets no
  // pressed scale.
  if (sel && !sel->isActiveAndEnabled()) sel = nullptr;
  if (!isRoot) {
    const UiRect& P = parent.rect;
    // Anchors are fractions of the parent rect, and sizeDelta is added to the span between them.
    // In a parent 100 wide, anchors 0 and 1 with sizeDelta.x -20 give width 80; two equal anchors
    // give sizeDelta.x itself.
    float ax0 = P.x + rt->anchorMin.x * P.width, ax1 = P.x + rt->anchorMax.x * P.width;
    float ay0 = P.y + rt->anchorMin.y * P.height, ay1 = P.y + rt->anchorMax.y * P.height;
    float w = (ax1 - ax0) + rt->sizeDelta.x, h = (ay1 - ay0) + rt->sizeDelta.y;
    Vec2 origin(ax0 + (ax1 - ax0) * rt->pivot.x, ay0 + (ay1 - ay0) * rt->pivot.y);
    Vec2 pos = origin + rt->anchoredPosition;
    const Transform& tr = go.transform();
    Vec3 s = tr.localScale();
    // The press scale goes into the matrix, so children shrink along with the element, around its
    // pivot.
    float press = sel && sel->isPressed() && sel->IsInteractable() ? sel->colors.pressedScale : 1.f;
    float ang = 0;
    const Quat& q = tr.localRotation();
    // Skips the Euler conversion for the common unrotated element; only the z angle takes part in
    // the layout.
    if (std::abs(q.z) > 1e-6f || std::abs(q.x) > 1e-6f || std::abs(q.y) > 1e-6f) ang = math::EulerAngles(q).z * math::kDeg2Rad;
    float ca = std::cos(ang), sa = std::sin(ang);
    Affine local{ca * s.x * press, sa * s.x * press, -sa * s.y * press, ca * s.y * press, pos.x, pos.y};
    // The pivot is the local origin, so rotation and scale turn around it. Pivot (0.5, 0) with
    // size 80 by 20 gives the rect -40, 0, 80, 20.
    rt->rect_ = {-rt->pivot.x * w, -rt->pivot.y * h, w, h};
    rt->parentToScreen_ = parent.m;
    rt->parentAnchorOrigin_ = origin;
    rt->toScreen_ = parent.m * local;
  }
  st.m = rt->toScreen_;
  st.rect = rt->rect_;
  if (auto* g = group; g && g->isActiveAndEnabled()) {
    // Such a group replaces the inherited values instead of combining them. With 0.5 above and 0.5
    // here the alpha is 0.25 normally, but 0.5 when the parents are ignored.
    if (g->ignoreParentGroups) {
      st.alpha = g->alpha;
      st.interactable = g->interactable;
      st.blocks = g->blocksRaycasts;
    } else {
      st.alpha *= g->alpha;
      st.interactable = st.interactable && g->interactable;
      st.blocks = st.blocks && g->blocksRaycasts;
    }
  }
  rt->alpha_ = st.alpha;
  rt->interactable_ = st.interactable;
  rt->blocks_ = st.blocks;
  // The element gets its parent's clip, not the one its own mask creates below, so a mask clips
  // its children and leaves its own graphic whole.
  rt->clip_ = parent.clip;
  rt->laidOut_ = true;
  rt->canvas_ = st.canvas;

  for (auto& c : go.components()) {
    Component* comp = c.get();
    if (comp->destroyed() || !comp->isActiveAndEnabled()) continue;
    const Roles& roles = RolesOf(comp);
    // An object's plain RectTransform has no further work here, so clearing its bit filters it out
    // before the casts.
    if (!(roles.mask & ~(1u << kRect))) continue;
    // Added before the children are visited, which puts a parent's graphic behind those of its
    // children in the same batch.
    if (auto* g = As<Graphic>(comp, roles, kGraphic)) batches_[size_t(st.batch)].items.push_back(g);
    if (auto* s = As<Selectable>(comp, roles, kSelectable)) selectables_.push_back(s);
    if (auto* f = As<InputField>(comp, roles, kInputField)) inputs_.push_back(f);
    if (auto* sl = As<Slider>(comp, roles, kSlider)) sl->UpdateVisuals();
    if (auto* t = As<Toggle>(comp, roles, kToggle)) t->UpdateGraphic();
    // Arranging, like the slider and toggle updates above, comes before the recursion, so changes
    // made to the children take effect in this same pass.
    if (auto* grid = As<GridLayoutGroup>(comp, roles, kGrid)) grid->Arrange(rt->rect_);
    if (auto* mask = As<RectMask2D>(comp, roles, kMask)) {
      UiRect mr = rt->rect_;
      mr.x += mask->padding.x;
      mr.y += mask->padding.y;
      mr.width -= 2 * mask->padding.x;
      mr.height -= 2 * mask->padding.y;
      // A clip is an upright screen rectangle, so the mask uses the bounding box of its four
      // transformed corners; a rotated mask clips to that box.
      Vec2 c4[4] = {st.m.Apply(mr.min()), st.m.Apply({mr.x + mr.width, mr.y}), st.m.Apply(mr.max()),
                    st.m.Apply({mr.x, mr.y + mr.height})};
      Vec2 mn = c4[0], mx = c4[0];
      for (auto& p : c4) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
      }
      float sx = std::sqrt(st.m.a * st.m.a + st.m.b * st.m.b), sy = std::sqrt(st.m.c * st.m.c + st.m.d * st.m.d);
      ScreenClip clip;
      clip.active = true;
      // Intersects with the inherited clip. Masks that do not overlap leave max below min, and
      // Draw skips whatever lies under them.
      clip.min = parent.clip.active ? glm::max(mn, parent.clip.min) : mn;
      clip.max = parent.clip.active ? glm::min(mx, parent.clip.max) : mx;
      // Softness is scaled to pixels like the rect, and nested masks keep the larger value on each
      // axis.
      clip.softness = glm::max(Vec2(mask->softness.x * sx, mask->softness.y * sy), parent.clip.softness);
      st.clip = clip;
    }
  }
  // A child without a live RectTransform is passed over together with everything below it.
  for (auto* ch : go.transform().children())
    if (auto* crt = FirstOf<RectTransform>(ch->gameObject(), kRect)) LayoutNode(crt, st);
}

void UiSystem::Draw() {
  // A headless run has nothing to show the geometry on; layout, hit tests and events do not
  // depend on it.
  if (HeadlessOnly(Runtime::TryCurrent())) {
    lastVertices_ = 0;
    return;
  }
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  int startVtx = dl->VtxBuffer.Size;
  double now = 0;
  if (auto* r = Runtime::TryCurrent()) now = r->time().unscaledTime;
  for (Graphic* g : drawOrder_) {
    // The list holds raw pointers from the last layout, so elements destroyed or disabled since
    // then are filtered out here.
    if (g->destroyed() || !g->isActiveAndEnabled()) continue;
    RectTransform* rt = g->rectTransform();
    if (!rt || !rt->laidOut_) continue;
    DrawContext ctx;
    ctx.list = dl;
    ctx.rt = rt;
    ctx.canvasScale = rt->canvas_ ? rt->canvas_->applied_ : 1.f;
    ctx.alpha = rt->alpha_;
    ctx.clip = rt->clip_;
    ctx.time = now;
    if (ctx.clip.active) {
      // Leaves before PushClipRect, which keeps pushes and pops paired.
      if (ctx.clip.max.x <= ctx.clip.min.x || ctx.clip.max.y <= ctx.clip.min.y) continue;
      dl->PushClipRect(ImVec2(ctx.clip.min.x, ctx.clip.min.y), ImVec2(ctx.clip.max.x, ctx.clip.max.y), true);
    }
    // Marks where this graphic's vertices begin, so the fade does not touch those of earlier
    // graphics.
    int from = dl->VtxBuffer.Size;
    Runtime* r = Runtime::TryCurrent();
    if (r)
      r->Guard(g, "Draw", [&] { g->Draw(ctx); });
    else
      g->Draw(ctx);
    ApplySoftness(dl, from, ctx.clip);
    if (ctx.clip.active) dl->PopClipRect();
  }
  lastVertices_ = size_t(dl->VtxBuffer.Size - startVtx);
}

// Returns the object of the topmost graphic under the point, or null. Graphics that are no raycast
// target, whose groups do not block, or that are clipped away let the test go on to what lies
// behind them.
GameObject* UiSystem::Raycast(Vec2 screen) const {
  for (auto it = drawOrder_.rbegin(); it != drawOrder_.rend(); ++it) {
    Graphic* g = *it;
    if (g->destroyed() || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
    RectTransform* rt = g->rectTransform();
    if (!rt || !rt->laidOut_ || !rt->blocks_) continue;
    if (rt->clip_.active && !rt->clip_.Contains(screen)) continue;
    Vec2 local;
    if (!rt->ScreenToLocal(screen, local)) continue;
    if (g->HitTest(local)) return &g->gameObject();
  }
  return nullptr;
}

bool UiSystem::IsPointerOverUi(int pointerId) const {
  // A negative pointerId asks about any pointer.
  for (auto& p : Input::Get().pointers())
    if ((pointerId < 0 || p.id == pointerId) && Raycast(p.position)) return true;
  return false;
}

// Climbs from the hit object to the nearest ancestor that handles the event, so a press on a label
// can reach the button around it. The root canvas is still asked before the search ends there.
GameObject* UiSystem::HandlerFor(GameObject* hit, int kind) const {
  for (GameObject* go = hit; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr) {
    bool has = false;
    switch (kind) {
      case kDown: has = Has<IPointerDownHandler>(go); break;
      case kUp: has = Has<IPointerUpHandler>(go); break;
      case kClick: has = Has<IPointerClickHandler>(go); break;
      case kEnter: has = Has<IPointerEnterHandler>(go) || Has<IPointerExitHandler>(go); break;
      case kDrag: has = Has<IDragHandler>(go) || Has<IBeginDragHandler>(go); break;
    }
    if (has) return go;
    if (go->GetComponent<Canvas>() && go->GetComponent<Canvas>()->isRoot()) break;
  }
  return nullptr;
}

void UiSystem::DispatchPointers() {
  // The pressed and hovered targets are released here, and clearing the state means a finger still
  // down afterwards does nothing until its next Began.
  if (Input::Get().pointersCaptured()) {
    // Something drawn over the UI owns the pointers: release what was pressed, never click.
    for (auto& [id, ps] : pointers_) {
      PointerEventData e;
      e.pointerId = id;
      if (GameObject* old = ps.enter.get()) Send(old, &IPointerExitHandler::OnPointerExit, e);
      if (GameObject* press = ps.press.get(); press && ps.down) Send(press, &IPointerUpHandler::OnPointerUp, e);
    }
    pointers_.clear();
    return;
  }
  auto pointers = Input::Get().pointers();
  for (const Pointer& p : pointers) {
    PointerState& ps = pointers_[p.id];
    GameObject* hit = Raycast(p.position);
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = p.delta;
    e.pointerCurrentRaycast = hit;
    e.pressPosition = ps.pressPosition;
    e.dragging = ps.dragging;
    e.pointerPress = ps.press.get();

    bool ending = p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled;
    // A pointer that is ending has no hover target, so its exit is sent before the up and click
    // events further down.
    GameObject* enter = ending ? nullptr : HandlerFor(hit, kEnter);
    if (enter != ps.enter.get()) {
      if (GameObject* old = ps.enter.get()) Send(old, &IPointerExitHandler::OnPointerExit, e);
      ps.enter = enter;
      if (enter) Send(enter, &IPointerEnterHandler::OnPointerEnter, e);
    }
    e.pointerEnter = enter;

    if (p.phase == PointerPhase::Began) {
      ps.down = true;
      ps.dragging = false;
      ps.pressPosition = p.position;
      e.pressPosition = p.position;
      ps.pressRaycast = hit;
      GameObject* down = HandlerFor(hit, kDown);
      GameObject* click = HandlerFor(hit, kClick);
      // A press elsewhere ends text editing.
      if (InputField* f = focused_.get()) {
        GameObject* fgo = &f->gameObject();
        // Runs ahead of OnPointerDown, so the old field has finished before the new target reacts.
        // A press on the focused field itself keeps the editing going.
        if (click != fgo && down != fgo) f->DeactivateInputField();
      }
      if (down) Send(down, &IPointerDownHandler::OnPointerDown, e);
      // The object that took the press, or the click handler where none did. The release compares
      // it with the click handler then under the pointer.
      ps.press = down ? down : click;
      ps.drag = HandlerFor(hit, kDrag);
      e.pointerPress = ps.press.get();
    } else if (ps.down && !ending) {
      if (GameObject* d = ps.drag.get()) {
        // Reaching the threshold is enough: moving by (6, 8) is exactly 10 pixels and starts a
        // drag, while (6, 7) is about 9.2 and does not.
        if (!ps.dragging && glm::length(p.position - ps.pressPosition) >= kDragThreshold) {
          ps.dragging = true;
          e.dragging = true;
          Send(d, &IBeginDragHandler::OnBeginDrag, e);
          if (ps.press.get() && ps.press.get() != d) {
            // Dragging something else cancels the press.
            Send(ps.press.get(), &IPointerUpHandler::OnPointerUp, e);
            // With the press forgotten, the later release sends this object neither a second up
            // nor a click. When the pressed object is the dragged one, its press stays.
            ps.press.reset();
          }
        }
        // The frame that starts the drag can send OnDrag as well, right after OnBeginDrag; frames
        // without movement send nothing.
        if (ps.dragging && (p.delta.x != 0 || p.delta.y != 0)) Send(d, &IDragHandler::OnDrag, e);
      }
    }
    if (ending && ps.down) {
      GameObject* press = ps.press.get();
      if (press) Send(press, &IPointerUpHandler::OnPointerUp, e);
      // A click needs a real end over the same handler that was pressed. A canceled pointer gets
      // its up event but no click.
      if (press && p.phase == PointerPhase::Ended && HandlerFor(hit, kClick) == press) {
        e.clickCount = 1;
        Send(press, &IPointerClickHandler::OnPointerClick, e);
      }
      // Sent last, after up and click, and only if the drag had really started.
      if (ps.dragging)
        if (GameObject* d = ps.drag.get()) Send(d, &IEndDragHandler::OnEndDrag, e);
      // Forgets the pointer so a reused id starts from a fresh state; ps must not be used after
      // this.
      pointers_.erase(p.id);
    }
  }
  // Pointers that vanished without an end (a reset input layer) let go of their targets.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (!Input::Get().FindPointer(it->first)) {
      PointerEventData e;
      e.pointerId = it->first;
      if (GameObject* g = it->second.press.get()) Send(g, &IPointerUpHandler::OnPointerUp, e);
      if (GameObject* g = it->second.enter.get()) Send(g, &IPointerExitHandler::OnPointerExit, e);
      // Continues from the iterator that erase returns, as the old one is no longer valid.
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::ui
