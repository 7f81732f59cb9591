#include "scenes/templates/LoadingScreenPopup.h"

#include <iterator>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingScreen.h"
#include "frontend/UiBehaviours.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using ui_build::Icon;
using ui_build::Panel;
namespace palette = ui_build::palette;

namespace {

const char* const kTips[] = {
    "Ice bombs freeze whoever they hit.",
    "Statues shoot whatever moves in front of them: stand still!",
    "A direct hit does the most damage.",
    "Pads refill a few seconds after you take their bomb.",
    "Stingers chase the first rival that comes close.",
    "Finish in the top 3 to clear the level.",
};

GameObject* LoadingScreenPopup(Runtime& rt) {
  GameObject* root = CreateUiObject(rt, "LoadingScreen");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 1;  // phones are wider, never shorter, than the layout
  canvas->sortingOrder = 1000;     // over every popup of the scene it replaces
  GetRect(root)->Stretch();
  auto* screen = root->AddComponent<LoadingScreen>();
  Transform* r = &root->transform();

  Image* sky = root->AddComponent<Image>();  // also swallows every tap while the scene changes
  sky->color = palette::kSky;
  Image* glow = Icon(rt, "Glow", r, "circle", {0.5f, 0.5f}, {0, 70}, {300, 300}, {1, 1, 1, 0.22f});
  GetRect(&glow->gameObject())->pivot = {0.5f, 0.5f};
  Image* bomb = Icon(rt, "Bomb", &glow->transform(), "bomb", {0.5f, 0.5f}, {0, 0}, {190, 190});
  GetRect(&bomb->gameObject())->pivot = {0.5f, 0.5f};
  // On real time: a match that ended paused must not freeze the screen that leaves it.
  tween::DOScale(glow->transform(), 1.1f, 0.5f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine).SetUpdate(true);
  tween::DOLocalRotate(bomb->transform(), {0, 0, -14}, 0.35f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine).SetUpdate(true);

  Text* title = ui_build::Label(rt, "Title", r, "LOADING", 72, {0.5f, 0.5f}, {0, -130}, {800, 90}, Color::White(), 4);
  title->GetComponent<Outline>()->effectColor = {0.06f, 0.16f, 0.36f, 0.85f};

  GameObject* bar = ui_build::Box(rt, "Bar", r, {0.5f, 0.5f}, {0, -205}, {640, 44});
  Panel(rt, "Track", &bar->transform(), {0.5f, 0.5f}, {0, 0}, {640, 44}, palette::kShade, 22);
  Image* fill = Panel(rt, "Fill", &bar->transform(), {0.5f, 0.5f}, {0, 0}, {628, 32}, palette::kGreen, 16);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillOrigin = 0;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  screen->loadingBarImage = fill;
  screen->progressText =
      ui_build::Label(rt, "Percent", &bar->transform(), "0%", 26, {0.5f, 0.5f}, {0, 0}, {200, 40}, Color::White(), 2);

  Text* tip = ui_build::Label(rt, "Tip", r, kTips[rt.scenes().loadCount() % std::size(kTips)], 30, {0.5f, 0.5f},
                              {0, -270}, {1000, 50}, palette::kCream, 2);
  tip->wrap = true;  // a tip a visit, taken in turn: the seeded randomness belongs to the match
  // A quick load shows no line it gives no time to read.
  tip->gameObject().SetActive(false);
  auto* showTip = root->AddComponent<EnableObject>();
  showTip->ObjectToEnable = &tip->gameObject();
  showTip->delay = 0.4f;
  return root;
}

}  // namespace

void RegisterLoadingScreenPopup() { Templates::Register(loading_paths::LoadingScreen, LoadingScreenPopup); }

}  // namespace scenes
