#pragma once
// Small builders the code-built screens share: an element placed at an anchor or stretched over
// its parent, a coloured panel, a sprite icon, a bold label with an outline, a pill button, and
// the front end's palette.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "progression/CurrencyAnimationHandler.h"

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
// The popups' card and their close buttons.
inline const engine::Color kPanel{0.11f, 0.14f, 0.22f, 0.96f};
inline const engine::Color kRed{0.9f, 0.27f, 0.22f, 1.f};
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

// A heap of currency icons for the fly-ins: `icons` copies of `sprite` scattered in a ring from
// `inner` to `inner + spread` around the pile's centre, each tilted a little (the seed fixes the
// heap). Left active: the fly-in places the pile by its screen position, which an inactive object
// does not keep up to date; its icons start at scale 0 anyway.
inline engine::GameObject* CurrencyPile(engine::Runtime& rt, engine::Transform* parent, const std::string& name,
                                        const std::string& sprite, int icons, uint64_t seed, float inner, float spread,
                                        float iconSize) {
  engine::GameObject* pile = Box(rt, name, parent, {0.5f, 0.5f}, {0, 0}, {10, 10});
  engine::Random rng(seed);
  for (int i = 0; i < icons; ++i) {
    float a = rng.Range(0.f, 6.2832f), d = inner + spread * std::sqrt(rng.Range(0.f, 1.f));
    engine::ui::Image* img = Icon(rt, "Icon", &pile->transform(), sprite, {0.5f, 0.5f},
                                  {std::cos(a) * d, std::sin(a) * d}, {iconSize, iconSize});
    img->transform().SetLocalEulerAngles({0, 0, rng.Range(-40.f, 40.f)});
  }
  return pile;
}

// One currency's fly-in: its pile, the counter it lands on and the tick it plays. A tick that is
// not authored is said in the log under `tag` and the fly-in plays silent.
inline CurrencySettings FlyIn(engine::Runtime& rt, CurrencyType type, engine::GameObject* pile,
                              engine::ui::Text* counter, const char* sound, const char* tag) {
  CurrencySettings s;
  s.currencyType = type;
  s.pileOfCurrency = pile;
  s.counter = counter;
  try {
    s.currencySound = SoundMetaData::Authored(rt.assets(), sound);
  } catch (const engine::AssetError& e) {
    engine::Log::Warningf("[{}] {}", tag, e.what());
  }
  return s;
}

}  // namespace scenes::ui_build
