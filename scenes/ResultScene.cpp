#include "scenes/ResultScene.h"

#include <fmt/format.h>

#include "architecture/db/DBInt.h"
#include "architecture/variables/Int.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "scenes/PlatformSystems.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;

namespace {

// Goes on to the next match on a tap, a click, Enter, or by itself after a while.
class NextMatch : public Component {
 public:
  float autoContinueAfter = 0;  // 0: wait for the player
  void Continue() {
    if (!done_) runtime().scenes().LoadScene("Blastara");
    done_ = true;
  }
  void Update() override {
    const Input& in = Input::Get();
    for (auto& p : in.pointers())
      if (p.phase == PointerPhase::Ended) Continue();
    if (in.GetButtonDown("Submit") || in.GetButtonDown("Fire")) Continue();
    if (autoContinueAfter > 0 && Time::time() - shownAt_ >= autoContinueAfter) Continue();
  }
  void Start() override { shownAt_ = Time::time(); }

 private:
  bool done_ = false;
  float shownAt_ = 0;
};

Text* AddText(Runtime& rt, Transform* parent, Vec2 pos, Vec2 size, const std::string& s, float fontSize, Color c,
              bool outline = false) {
  GameObject* go = CreateUiObject(rt, "Text", parent);
  GetRect(go)->Place({0.5f, 0.5f}, pos, size);
  GetRect(go)->pivot = {0.5f, 0.5f};
  auto* t = go->AddComponent<Text>();
  t->text = s;
  t->fontSize = fontSize;
  t->color = c;
  t->alignment = TextAnchor::MiddleCenter;
  t->bold = true;
  if (outline) {
    auto* o = go->AddComponent<Outline>();
    o->effectColor = {0, 0, 0, 0.6f};
    o->effectDistance = {2, -2};
  }
  return t;
}

Image* AddImage(Runtime& rt, Transform* parent, const char* name, Vec2 pos, Vec2 size, Color c, const char* sprite = nullptr,
                float radius = 0) {
  GameObject* go = CreateUiObject(rt, name, parent);
  GetRect(go)->Place({0.5f, 0.5f}, pos, size);
  GetRect(go)->pivot = {0.5f, 0.5f};
  auto* img = go->AddComponent<Image>();
  img->color = c;
  img->cornerRadius = radius;
  if (sprite) img->SetSprite(sprite);
  img->raycastTarget = false;
  return img;
}

void Build(Runtime& rt) {
  EnsurePlatformSystems(rt);
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  // The match's sky blue, so the screen after a match belongs to the same bright game.
  c->backgroundColor = {0.32f, 0.58f, 0.9f, 1};

  int rank = rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/playerRank")->GetValue();
  int level = rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->GetValue();
  bool won = rank >= 1 && rank <= 3;
  const Color gold{1.f, 0.8f, 0.22f, 1}, coral{1.f, 0.47f, 0.36f, 1};

  GameObject* root = CreateUiObject(rt, "Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  Transform* R = &root->transform();
  AddImage(rt, R, "CardShadow", {0, -8}, {760, 480}, {0, 0, 0, 0.25f}, nullptr, 36);
  Image* card = AddImage(rt, R, "Card", {0, 0}, {760, 480}, {0.11f, 0.14f, 0.22f, 0.97f}, nullptr, 36);
  Transform* C = &card->transform();
  AddText(rt, C, {0, 170}, {700, 80}, rank <= 0 ? "Match over" : won ? "Level complete!" : "Knocked out", 56,
          won ? gold : coral, true);
  if (rank > 0) {
    // The place as a medal: gold for a finish in the top three.
    Image* medal = AddImage(rt, C, "Medal", {0, 50}, {150, 150}, won ? gold : Color{0.45f, 0.52f, 0.68f, 1}, "circle");
    AddImage(rt, &medal->transform(), "Rim", {0, 0}, {150, 150}, {1, 1, 1, 0.45f}, "ring");
    AddText(rt, &medal->transform(), {0, 2}, {150, 100}, fmt::format("#{}", rank), 64, Color::White(), true);
    AddText(rt, C, {0, -60}, {700, 50}, fmt::format("You finished #{}", rank), 34, Color::White());
  } else {
    AddText(rt, C, {0, 40}, {700, 70}, "No result", 44, Color::White());
  }
  AddText(rt, C, {0, -115}, {700, 44}, fmt::format("Next: level {}", level), 30, {0.75f, 0.85f, 1.f, 1});
  AddText(rt, C, {0, -185}, {700, 70},
          "Rewards and the menu are not built yet.\nTap, click or press Enter for the next match.", 22,
          {0.7f, 0.74f, 0.84f, 1});
  auto* next = root->AddComponent<NextMatch>();
  // A demo (or a window nobody sits at) keeps playing by itself.
  next->autoContinueAfter = Application::isHeadless ? 3.f : 0.f;
}

}  // namespace

void RegisterResultScene(Runtime& rt) { rt.scenes().Register("WinFailScene", {Build, {}}); }

}  // namespace scenes
