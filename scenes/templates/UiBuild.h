#pragma once
// Small builders the code-built screens share: an element placed at an anchor, a coloured panel,
// a sprite icon and a bold label with an outline.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace scenes::ui_build {

inline engine::GameObject* Box(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
  engine::GameObject* go = engine::ui::CreateUiObject(rt, name, parent);
  engine::ui::GetRect(go)->Place(anchor, pos, size);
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
                               engine::Vec2 box, engine::Color c, float outline) {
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

}  // namespace scenes::ui_build
