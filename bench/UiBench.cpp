// Frame costs of the interface toolkit, tweens and character animation.
#include <benchmark/benchmark.h>

#include "engine/animation/CharacterRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

using namespace engine;
using namespace engine::ui;

namespace {
// 200 widgets: 50 cards in a grid, each a rounded panel, an icon, a label, a button; plus a
// masked, faded group and a radial fill, as a busy menu has.
void BuildScreen(Runtime& rt) {
  GameObject* root = CreateUiObject(rt, "Canvas");
  root->AddComponent<Canvas>()->referenceResolution = {1280, 720};
  GameObject* grid = CreateUiObject(rt, "Grid", &root->transform());
  GetRect(grid)->Stretch(20);
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {110, 100};
  g->spacing = {10, 10};
  // Mask and fade sit on the grid itself, so all 50 cards are drawn under both.
  grid->AddComponent<RectMask2D>()->softness = {20, 20};
  grid->AddComponent<CanvasGroup>()->alpha = 0.95f;
  const char* icons[] = {"coin", "gem", "bomb", "heart", "star", "ability_shield"};
  for (int i = 0; i < 50; ++i) {
    GameObject* card = CreateUiObject(rt, "Card", &grid->transform());
    auto* img = card->AddComponent<Image>();
    img->cornerRadius = 12;
    img->color = {0.15f, 0.18f, 0.3f, 1};
    card->AddComponent<Button>();
    GameObject* icon = CreateUiObject(rt, "Icon", &card->transform());
    GetRect(icon)->Place({0.5f, 0.6f}, {0, 0}, {60, 60});
    auto* ii = icon->AddComponent<Image>();
    // The six sprites repeat in turn: card 7 shows "gem".
    ii->SetSprite(icons[i % 6]);
    // Ten of the 50 icons (0, 5, ... 45) take the filled path, cut off at 60 percent.
    if (i % 5 == 0) {
      ii->type = ImageType::Filled;
      ii->fillAmount = 0.6f;
    }
    GameObject* label = CreateUiObject(rt, "Label", &card->transform());
    GetRect(label)->Place({0.5f, 0}, {0, 18}, {130, 30});
    auto* t = label->AddComponent<Text>();
    // Cards 0, 3, ... 48 carry colour markup, so 17 labels go through tag parsing; the others are
    // plain, such as "Level 1".
    t->text = i % 3 == 0 ? "<color=#FFD23F>1,250</color> coins" : "Level " + std::to_string(i);
    t->fontSize = 22;
    label->AddComponent<Outline>();
  }
}
}  // namespace

static void BM_Ui200WidgetFrame(benchmark::State& state) {
  Runtime rt;
  auto* ui = rt.AddSystem<UiSystem>();
  ui->SetScreenSize({1280, 720});
  BuildScreen(rt);
  // A first layout outside the loop keeps the one-time cost of a newly built screen out of the
  // timing.
  ui->Layout();
  int frame = 0;
  for (auto _ : state) {
    ui->Layout();
    // Four pointer probes per frame, moving along the line y = 300. Frame 0 tests x = 100, 137,
    // 174 and 211; the remainder by 30 caps x at 100 + 37 * 29 = 1173, inside the 1280 wide
    // screen.
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(ui->Raycast({float(100 + 37 * ((frame + i) % 30)), 300.f}));
    engine::imgui::BuildFrame(1.f / 60.f, {1280, 720});
    ++frame;
  }
  // Read after the loop, so both counters describe the last frame built.
  state.counters["graphics"] = double(ui->graphicCount());
  state.counters["vertices"] = double(ui->lastVertexCount());
}
BENCHMARK(BM_Ui200WidgetFrame)->Unit(benchmark::kMicrosecond);

static void BM_Tweens1000(benchmark::State& state) {
  Runtime rt;
  auto* sys = rt.AddSystem<tween::TweenSystem>();
  std::vector<GameObject*> objs;
  for (int i = 0; i < 1000; ++i) {
    objs.push_back(rt.CreateObject("T"));
    auto& t = objs.back()->transform();
    // Four kinds of tween, 250 objects each. They all loop with a count of -1, which repeats
    // without end, so the load does not shrink however many iterations the benchmark runs.
    switch (i % 4) {
      case 0: tween::DOLocalMoveY(t, 1, 1).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine); break;
      case 1: tween::DOScale(t, 2, 0.7f).SetLoops(-1, tween::LoopType::Yoyo); break;
      case 2: tween::DOLocalRotate(t, {0, 180, 0}, 2).SetLoops(-1, tween::LoopType::Restart); break;
      default: {
        tween::Sequence s = tween::NewSequence();
        // Join runs the scale alongside the move, so one pass of the sequence lasts 0.5 s and not
        // 1 s.
        s.Append(tween::DOLocalMoveX(t, 1, 0.5f)).Join(tween::DOScale(t, 1.5f, 0.5f)).SetLoops(-1, tween::LoopType::Yoyo);
      }
    }
  }
  // One whole step first, so work done on the first frame falls outside the timing.
  rt.Step(1.f / 60.f);
  // Ticks the tween system directly; the rest of the runtime's step is not measured.
  for (auto _ : state) sys->Tick(1.f / 60.f, 1.f / 60.f);
  state.counters["tweens"] = double(sys->ActiveCount());
}
BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);

static void BM_Animate20Characters(benchmark::State& state) {
  Runtime rt;
  auto* sys = rt.AddSystem<animation::AnimationSystem>();
  std::vector<animation::Animator*> anims;
  for (int i = 0; i < 20; ++i) {
    GameObject* c = animation::BuildCharacterRig(rt, animation::PresetLook(i));
    auto* a = c->GetComponentInChildren<animation::Animator>();
    // Spreads the characters over different animation states: speeds 0 to 5 in turn, a held bomb
    // on the even ones, and the win dance on 0, 7 and 14.
    a->SetFloat("Speed", float(i % 6));
    a->SetBool("HoldBomb", i % 2 == 0);
    if (i % 7 == 0) a->SetBool("WinDance", true);
    anims.push_back(a);
  }
  rt.Step(1.f / 60.f);
  int frame = 0;
  for (auto _ : state) {
    // Every 30th frame the next character throws: frame 30 triggers index 1, frame 60 index 2, and
    // frame 600 wraps round to index 0.
    if (++frame % 30 == 0) anims[size_t(frame / 30) % anims.size()]->SetTrigger("ThrowBomb");
    // Only the animation system's late pass is timed, without stepping the runtime.
    sys->LateFrame();
  }
  state.counters["characters"] = double(sys->count());
}
BENCHMARK(BM_Animate20Characters)->Unit(benchmark::kMicrosecond);
