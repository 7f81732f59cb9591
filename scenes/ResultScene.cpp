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

Text* AddText(Runtime& rt, Transform* parent, Vec2 pos, Vec2 size, const std::string& s, float fontSize, Color c) {
  GameObject* go = CreateUiObject(rt, "Text", parent);
  GetRect(go)->Place({0.5f, 0.5f}, pos, size);
  GetRect(go)->pivot = {0.5f, 0.5f};
  auto* t = go->AddComponent<Text>();
  t->text = s;
  t->fontSize = fontSize;
  t->color = c;
  t->alignment = TextAnchor::MiddleCenter;
  t->bold = true;
  return t;
}

void Build(Runtime& rt) {
  EnsurePlatformSystems(rt);
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  c->backgroundColor = {0.10f, 0.12f, 0.22f, 1};

  int rank = rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/playerRank")->GetValue();
  int level = rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->GetValue();
  bool won = rank >= 1 && rank <= 3;

  GameObject* root = CreateUiObject(rt, "Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  Transform* R = &root->transform();
  GameObject* card = CreateUiObject(rt, "Card", R);
  GetRect(card)->Place({0.5f, 0.5f}, {0, 0}, {760, 420});
  GetRect(card)->pivot = {0.5f, 0.5f};
  auto* img = card->AddComponent<Image>();
  img->color = {0.08f, 0.09f, 0.16f, 0.92f};
  img->cornerRadius = 28;
  Transform* C = &card->transform();
  AddText(rt, C, {0, 130}, {700, 80}, rank <= 0 ? "Match over" : won ? "Level complete!" : "Knocked out", 56,
          won ? Color(1.f, 0.82f, 0.25f) : Color(1.f, 0.45f, 0.35f));
  AddText(rt, C, {0, 40}, {700, 70}, rank > 0 ? fmt::format("You finished #{}", rank) : "No result", 44, Color::White());
  AddText(rt, C, {0, -40}, {700, 50}, fmt::format("Next: level {}", level), 30, {0.75f, 0.85f, 1.f, 1});
  AddText(rt, C, {0, -130}, {700, 80},
          "Rewards and the menu are not built yet.\nTap, click or press Enter for the next match.", 22,
          {0.7f, 0.72f, 0.8f, 1});
  auto* next = root->AddComponent<NextMatch>();
  // A demo (or a window nobody sits at) keeps playing by itself.
  next->autoContinueAfter = Application::isHeadless ? 3.f : 0.f;
}

}  // namespace

void RegisterResultScene(Runtime& rt) { rt.scenes().Register("WinFailScene", {Build, {}}); }

}  // namespace scenes
