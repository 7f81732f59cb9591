#pragma once
// Small builders the code-built screens share: an element placed at an anchor or stretched over
// its parent, a coloured panel, a sprite icon, a bold label with an outline, a pill button, and
// the front end's palette.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace scenes::ui_build {

namespace palette {
inline const engine::Color kSky{0.32f, 0.58f, 0.9f, 1};
inline const engine::Color kShade{0.05f, 0.07f, 0.12f, 0.55f};
inline const engine::Color kGreen{0.27f, 0.78f, 0.38f, 1.f};
inline const engine::Color kOrange{0.98f, 0.55f, 0.16f, 1.f};
inline const engine::Color kBlue{0.2f, 0.56f, 0.95f, 1};
inline const engine::Color kPurple{0.58f, 0.4f, 0.92f, 1};
inline const engine::Color kGold{1.f, 0.8f, 0.22f, 1};
inline const engine::Color kCream{1.f, 0.95f, 0.8f, 1.f};
}  // namespace palette

inline engine::GameObject* Box(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
  engine::GameObject* go = engine::ui::CreateUiObject(rt, name, parent);
  engine::ui::GetRect(go)->Place(anchor, pos, size);
  return go;
}

inline engine::GameObject* Stretch(engine::Runtime& rt, const std::string& name, engine::Transform* parent) {
  engine::GameObject* go = engine::ui::CreateUiObject(rt, name, parent);
  engine::ui::GetRect(go)->Stretch();
  return go;
}

inline engine::ui::Image* Panel(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                                engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color c,
                                float radius = 0) {
  auto* img = Box(rt, name, parent, anchor, pos, size)->AddComponent<engine::ui::Image>();
  img->color = c;
  img->cornerRadius = radius;
  return img;
}

inline engine::ui::Image* Icon(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                               const std::string& sprite, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                               engine::Color c = engine::Color::White()) {
  engine::ui::Image* img = Panel(rt, name, parent, anchor, pos, size, c);
  img->SetSprite(sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

// `outline`: the outline's offset in canvas units, 0 for none.
inline engine::ui::Text* Label(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                               const std::string& text, float size, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 box, engine::Color c = engine::Color::White(), float outline = 2) {
  engine::GameObject* go = Box(rt, name, parent, anchor, pos, box);
  auto* t = go->AddComponent<engine::ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = true;
  t->color = c;
  t->wrap = false;
  if (outline > 0) {
    auto* o = go->AddComponent<engine::ui::Outline>();
    o->effectColor = {0, 0, 0, 0.6f};
    o->effectDistance = {outline, -outline};
  }
  return t;
}

// A rounded pill with a darker lip under it, as the match's buttons are drawn.
inline engine::ui::Button* PillButton(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                                      engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color c) {
  engine::ui::Image* bg = Panel(rt, name, parent, anchor, pos, size, c, size.y * 0.5f);
  auto* lip = bg->gameObject().AddComponent<engine::ui::Outline>();
  lip->effectColor = {0, 0, 0, 0.3f};
  lip->effectDistance = {0, -6};
  auto* b = bg->gameObject().AddComponent<engine::ui::Button>();
  b->targetGraphic = bg;
  return b;
}

}  // namespace scenes::ui_build
