// Fonts, rich text and text layout.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/ui/Ui.h"
#include "engine/ui/TextScale.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiDraw.h"

namespace engine::ui {

// --- fonts ---------------------------------------------------------------------------------------

namespace {
constexpr float kSizes[] = {14, 18, 24, 32, 44, 60, 80};
struct FontSet {
  ImGuiContext* ctx = nullptr;
  std::vector<std::pair<float, ImFont*>> regular, bold;
  bool fallback = false;
  ImVector<ImWchar> ranges;
  // Each face's file, read once: every size of it (and the atlas of a later context) shares these
  // bytes, which therefore live as long as the process.
  std::vector<unsigned char> regularTtf, boldTtf;
  bool read = false;
  int firstConfig = 0;  // where our faces start in the atlas's font list
};
FontSet& fonts() {
  static FontSet f;
  return f;
}
const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The whole file, or empty (with a warning naming it) when it is missing, unreadable or empty.
std::vector<unsigned char> ReadFont(const std::string& path, const char* standIn) {
  std::vector<unsigned char> data;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Log::Warningf("font '{}' is missing; {} stands in", path, standIn);
    return data;
  }
  std::ifstream in(path, std::ios::binary);
  auto size = std::filesystem::file_size(path, ec);
  if (in && !ec && size > 0) {
    data.resize(size_t(size));
    in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size));
    if (size_t(in.gcount()) != data.size()) data.clear();
  }
  if (data.empty()) Log::Warningf("font '{}' could not be read; {} stands in", path, standIn);
  return data;
}

ImFont* AddFace(ImGuiIO& io, std::vector<unsigned char>& ttf, const char* file, float size, const FontSet& f) {
  ImFontConfig cfg;
  // Sideways oversampling sharpens subpixel placement, which only small text shows; the large
  // faces fill most of the atlas, and they would double it.
  cfg.OversampleH = size < 30.f ? 2 : 1;
  cfg.OversampleV = 1;
  cfg.PixelSnapH = false;
  std::snprintf(cfg.Name, sizeof cfg.Name, "%s, %.0fpx", file, size);
  // Handed over as owned, the atlas keeps the pointer (not owned, it would copy the file per
  // size); it is then told it does not own it, so it never frees the shared bytes.
  cfg.FontDataOwnedByAtlas = true;
  ImFont* font = io.Fonts->AddFontFromMemoryTTF(ttf.data(), int(ttf.size()), size, &cfg, f.ranges.Data);
  io.Fonts->ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// A context made after another one went can sit at the same address: the faces are only ours if
// the atlas still lists them.
bool Current(const FontSet& f) {
  ImGuiContext* ctx = engine::imgui::Context();
  if (f.ctx != ctx || f.regular.empty()) return false;
  ImGui::SetCurrentContext(ctx);
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas->ConfigData.Size > f.firstConfig && atlas->ConfigData[f.firstConfig].DstFont == f.regular[0].second;
}
}  // namespace

void Fonts::Load() {
  auto& f = fonts();
  if (Current(f)) return;
  ImGuiContext* ctx = engine::imgui::Context();
  ImGui::SetCurrentContext(ctx);
  f.ctx = ctx;
  f.regular.clear();
  f.bold.clear();
  ImGuiIO& io = ImGui::GetIO();
  f.firstConfig = io.Fonts->ConfigData.Size;
  // As tall as the glyphs need: a power-of-two height left most of a 2048-wide atlas empty.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  if (f.ranges.empty()) {
    ImFontGlyphRangesBuilder b;
    b.AddRanges(io.Fonts->GetGlyphRangesDefault());
    b.AddText("★☆♥●○•…–—‘’“”←↑→↓✓✔✕✖✗×÷€™©®♦♣♠▲▼◀▶■□");
    b.BuildRanges(&f.ranges);
  }
  if (!f.read) {
    f.read = true;
    f.regularTtf = ReadFont(kRegularFont, "the built-in pixel font");
    if (!f.regularTtf.empty()) f.boldTtf = ReadFont(kBoldFont, "the regular face");
  }
  bool haveRegular = !f.regularTtf.empty(), haveBold = !f.boldTtf.empty();
  f.fallback = !haveRegular;
  for (float s : kSizes) {
    if (haveRegular) {
      ImFont* r = AddFace(io, f.regularTtf, "DejaVuSans.ttf", s, f);
      ImFont* b = haveBold ? AddFace(io, f.boldTtf, "DejaVuSans-Bold.ttf", s, f) : r;
      if (r) f.regular.emplace_back(s, r);
      if (b) f.bold.emplace_back(s, b);
    }
  }
  if (f.regular.empty()) {
    ImFont* d = io.Fonts->AddFontDefault();
    f.regular.emplace_back(13.f, d);
    f.bold.emplace_back(13.f, d);
    f.fallback = true;
  }
  if (!io.FontDefault) io.FontDefault = f.regular[size_t(std::min<size_t>(1, f.regular.size() - 1))].second;
}

ImFont* Fonts::Pick(float px, bool bold) {
  auto& f = fonts();
  if (!Current(f)) Load();
  auto& v = bold ? f.bold : f.regular;
  // Prefer the smallest face at least as large (downscaling stays crisp), else the largest.
  for (auto& [s, font] : v)
    if (s >= px * 0.92f) return font;
  return v.back().second;
}

bool Fonts::loaded() { return Current(fonts()); }
bool Fonts::usingFallback() { return fonts().fallback; }

// --- rich text -----------------------------------------------------------------------------------

namespace {
bool ParseColor(std::string v, Color& out) {
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1);
  if (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.pop_back();
  static const std::pair<const char*, Color> named[] = {
      {"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},     {"blue", {0, 0, 1, 1}},        {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.65f, 0, 1}},   {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"lime", {0, 1, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}}, {"brown", {0.65f, 0.16f, 0.16f, 1}}};
  for (auto& [n, c] : named)
    if (v == n) {
      out = c;
      return true;
    }
  if (v.size() >= 7 && v[0] == '#') {
    auto hex = [&](size_t i) -> int {
      char buf[3] = {v[i], v[i + 1], 0};
      char* end = nullptr;
      long x = std::strtol(buf, &end, 16);
      return end == buf + 2 ? int(x) : -1;
    };
    int r = hex(1), g = hex(3), b = hex(5), a = v.size() >= 9 ? hex(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return false;
    out = {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, float(a) / 255.f};
    return true;
  }
  return false;
}
}  // namespace

std::vector<TextRun> ParseRichText(const std::string& s, Color base, float baseSize) {
  std::vector<TextRun> runs;
  std::vector<Color> colors{base};
  std::vector<float> sizes{1.f};
  int boldDepth = 0;
  std::string cur;
  auto flush = [&] {
    if (cur.empty()) return;
    runs.push_back({cur, colors.back(), boldDepth > 0, sizes.back(), colors.size() > 1});
    cur.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string::npos) {
        std::string tag = s.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag.rfind("color=", 0) == 0) {
          Color c;
          if (ParseColor(tag.substr(6), c)) {
            flush();
            c.a *= base.a;
            colors.push_back(c);
          } else {
            known = false;
          }
        } else if (tag == "/color") {
          flush();
          if (colors.size() > 1) colors.pop_back();
        } else if (tag == "b") {
          flush();
          ++boldDepth;
        } else if (tag == "/b") {
          flush();
          boldDepth = std::max(0, boldDepth - 1);
        } else if (tag == "i" || tag == "/i") {
          // No italic face is loaded: the text stays upright.
        } else if (tag.rfind("size=", 0) == 0) {
          flush();
          float v = std::strtof(tag.c_str() + 5, nullptr);
          sizes.push_back(v > 0 && baseSize > 0 ? v / baseSize : 1.f);
        } else if (tag == "/size") {
          flush();
          if (sizes.size() > 1) sizes.pop_back();
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    cur.push_back(s[i]);
    ++i;
  }
  flush();
  return runs;
}

std::string StripRichText(const std::string& s) {
  std::string out;
  for (auto& r : ParseRichText(s, Color::White(), 1)) out += r.text;
  return out;
}

// --- layout --------------------------------------------------------------------------------------

TextLayout LayoutText(const std::vector<TextRun>& runs, float px, bool bold, float maxWidth, float lineSpacing) {
  TextLayout L;
  L.lines.emplace_back();
  float lineH = px * 1.17f * lineSpacing;
  auto newLine = [&] {
    // Trailing spaces do not count towards alignment.
    auto& l = L.lines.back();
    while (!l.pieces.empty() && l.pieces.back().space) {
      l.width -= l.pieces.back().width;
      l.pieces.pop_back();
    }
    L.lines.emplace_back();
  };
  for (auto& run : runs) {
    float size = px * run.sizeScale;
    ImFont* font = Fonts::Pick(size, bold || run.bold);
    const std::string& t = run.text;
    size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        newLine();
        ++i;
        continue;
      }
      bool space = t[i] == ' ';
      size_t j = i;
      while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
      float w = font->CalcTextSizeA(size, FLT_MAX, 0, t.data() + i, t.data() + j).x;
      auto* line = &L.lines.back();
      if (!space && maxWidth > 0 && line->width + w > maxWidth + 0.5f && !line->pieces.empty()) {
        newLine();
        line = &L.lines.back();
      }
      if (space && line->pieces.empty() && L.lines.size() > 1) {
        i = j;  // no leading spaces on wrapped lines
        continue;
      }
      TextPiece p;
      p.x = line->width;
      p.text = t.substr(i, j - i);
      p.color = run.color;
      p.font = font;
      p.size = size;
      p.width = w;
      p.space = space;
      line->pieces.push_back(std::move(p));
      line->width += w;
      line->height = std::max(line->height, size * 1.17f * lineSpacing);
      i = j;
    }
  }
  for (auto& l : L.lines) {
    if (l.height <= 0) l.height = lineH;
    L.width = std::max(L.width, l.width);
    L.height += l.height;
  }
  return L;
}

Vec2 Text::Measure(float width) const {
  auto runs = richText ? ParseRichText(text, color, fontSize) : std::vector<TextRun>{{text, color, false, 1, false}};
  auto L = LayoutText(runs, fontSize, bold, wrap ? width : 0, lineSpacing);
  return {L.width, L.height};
}

namespace {
// How wide a text grown past its authored size may become without running into an image beside
// it (a button's icon overlapping the caption's box): images next to the text, under the same
// parent, limit the room on their side. One that covers the text's centre is a backdrop, not a
// neighbour. `boxMin`/`boxMax`: the text's box on screen; `h`: 0 left, 1 centre, 2 right aligned.
float RoomBesideSiblings(const Text& t, Vec2 boxMin, Vec2 boxMax, int h) {
  float left = boxMin.x, right = boxMax.x, c = (boxMin.x + boxMax.x) / 2, cy = (boxMin.y + boxMax.y) / 2;
  if (Transform* parent = t.transform().parent()) {
    for (Transform* sib : parent->children()) {
      GameObject& go = sib->gameObject();
      if (&go == &t.gameObject() || !go.activeInHierarchy()) continue;
      auto* img = go.GetComponent<Image>();
      auto* rt = go.GetComponent<RectTransform>();
      if (!img || !img->enabled() || !rt || img->color.a <= 0.01f) continue;
      Vec2 mn, mx;
      rt->ScreenBounds(mn, mx);
      bool overlaps = mn.x < right && mx.x > left && mn.y < boxMax.y && mx.y > boxMin.y;
      if (!overlaps || (mn.x <= c && mx.x >= c && mn.y <= cy && mx.y >= cy)) continue;
      if ((mn.x + mx.x) / 2 < c) left = std::max(left, mx.x);
      else right = std::min(right, mn.x);
    }
  }
  if (h == 1) return std::max(0.f, 2 * std::min(c - left, right - c));
  if (h == 0) return left > boxMin.x ? boxMax.x - boxMin.x : std::max(0.f, right - boxMin.x);
  return right < boxMax.x ? boxMax.x - boxMin.x : std::max(0.f, boxMax.x - left);
}

// The reader's text size applied to a layout in a box of boxW x boxH pixels.
TextLayout ScaledLayout(const std::vector<TextRun>& runs, float& px, bool bold, bool wrap, float boxW, float boxH,
                        float lineSpacing, float room = -1) {
  TextLayout L;
  const float fitW = room >= 0 ? std::min(room, boxW) : boxW;
  px = TextScale::Fit(px, fitW, boxH, [&](float size) {
    L = LayoutText(runs, size, bold, wrap ? boxW : 0, lineSpacing);
    return std::pair{L.width, L.height};
  });
  if (L.lines.empty()) L = LayoutText(runs, px, bold, wrap ? boxW : 0, lineSpacing);
  return L;
}
}  // namespace

namespace {
// A text laid out in its box on screen, as it is drawn.
struct Placed {
  TextLayout L;
  float px = 0, sx = 1, sy = 1, boxW = 0, boxH = 0;
  Vec2 mn{0};
  int h = 1, v = 1;
};

bool Place(const Text& t, RectTransform* rt, Color c, Placed& out) {
  const Affine& m = rt->toScreen();
  // Text is laid out upright in screen space; the element's scale sizes it.
  out.sy = std::sqrt(m.c * m.c + m.d * m.d);
  out.sx = std::sqrt(m.a * m.a + m.b * m.b);
  out.boxW = rt->rect().width * out.sx;
  out.boxH = rt->rect().height * out.sy;
  out.mn = rt->ScreenCenter() - Vec2(out.boxW, out.boxH) * 0.5f;
  out.px = t.fontSize * out.sy;
  if (out.px < 1) return false;
  auto runs = t.richText ? ParseRichText(t.text, c, t.fontSize) : std::vector<TextRun>{{t.text, c, false, 1, false}};
  out.h = int(t.alignment) % 3;
  out.v = int(t.alignment) / 3;
  const float room = TextScale::Get() > 1 ? RoomBesideSiblings(t, out.mn, out.mn + Vec2(out.boxW, out.boxH), out.h) : -1;
  out.L = ScaledLayout(runs, out.px, t.bold, t.wrap, out.boxW, out.boxH, t.lineSpacing, room);
  if (t.bestFit) {
    while (out.px > t.minSize * out.sy &&
           (out.L.height > out.boxH + 0.5f || (!t.wrap && out.L.width > out.boxW + 0.5f))) {
      out.px *= 0.9f;
      out.L = LayoutText(runs, out.px, t.bold, t.wrap ? out.boxW : 0, t.lineSpacing);
    }
  }
  return true;
}
}  // namespace

Vec2 Text::DrawnSize(float* drawnFontSize) const {
  RectTransform* r = rectTransform();
  Placed p;
  if (!r || text.empty() || !Place(*this, r, color, p)) {
    if (drawnFontSize) *drawnFontSize = 0;
    return Vec2(0);
  }
  if (drawnFontSize) *drawnFontSize = p.px / p.sy;
  return {p.L.width / p.sx, p.L.height / p.sy};
}

void Text::Draw(DrawContext& ctx) {
  if (text.empty()) return;
  RectTransform* rt = ctx.rt;
  Color c = drawColor();
  if (c.a <= 0.002f) return;
  Placed placed;
  if (!Place(*this, rt, c, placed)) return;
  const TextLayout& L = placed.L;
  const float sx = placed.sx, sy = placed.sy, boxW = placed.boxW, boxH = placed.boxH;
  const Vec2 mn = placed.mn;
  const int h = placed.h, v = placed.v;
  float y = v == 0 ? mn.y : v == 1 ? mn.y + (boxH - L.height) / 2 : mn.y + boxH - L.height;
  Outline* outline = GetComponent<Outline>();
  if (outline && !outline->enabled()) outline = nullptr;
  for (auto& line : L.lines) {
    float x = h == 0 ? mn.x : h == 1 ? mn.x + (boxW - line.width) / 2 : mn.x + boxW - line.width;
    float baseY = y + (line.height - line.height / 1.17f / lineSpacing) * 0.5f;
    for (auto& p : line.pieces) {
      if (p.space) continue;
      Color pc = p.color;
      ImVec2 pos(x + p.x, baseY);
      if (outline) {
        Color oc = outline->effectColor;
        if (outline->useGraphicAlpha) oc.a *= pc.a;
        ImU32 ocol = ToImColor(oc);
        float dx = outline->effectDistance.x * sx, dy = -outline->effectDistance.y * sy;
        for (Vec2 o : {Vec2(dx, dy), Vec2(-dx, dy), Vec2(dx, -dy), Vec2(-dx, -dy)})
          ctx.list->AddText(p.font, p.size, ImVec2(pos.x + o.x, pos.y + o.y), ocol, p.text.data(),
                            p.text.data() + p.text.size());
      }
      ctx.list->AddText(p.font, p.size, pos, ToImColor(pc), p.text.data(), p.text.data() + p.text.size());
    }
    y += line.height;
  }
}

}  // namespace engine::ui
