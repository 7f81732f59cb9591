/*
 * Builds the rating popup in code and equips a menu object to prompt for it. Registration hands
 * the builder to Templates, so the object tree is made when the template is used. The builder puts
 * the RateUs handler on the root and wires the three buttons to it. The prompt side loads its
 * settings first, then registers the template and gives the host a spawner filled with thresholds
 * and persisted variables.
 */
#include "scenes/templates/RateUsPopup.h"

#include <string>

#include "architecture/db/DBBool.h"
#include "architecture/db/DBInt.h"
#include "architecture/db/DBString.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/RateUs.h"
#include "frontend/Toast.h"
#include "frontend/UiBehaviours.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using ui_build::Icon;
using ui_build::Panel;
using ui_build::PillButton;
using ui_build::Stretch;
namespace palette = ui_build::palette;

namespace {

using ui_build::palette::kPanel;
using ui_build::palette::kRed;
const Color kMuted{0.8f, 0.84f, 0.92f, 1};

// The centre pivot makes pos the middle of the pill, not an edge. The caption scales with the
// height: a pill 80 high gets text of size 33.6.
Button* CaptionedPill(Runtime& rt, const std::string& name, Transform* parent, const std::string& caption, Vec2 pos,
                      Vec2 size, Color c) {
  Button* b = PillButton(rt, name, parent, {0.5f, 0.5f}, pos, size, c);
  GetRect(&b->gameObject())->pivot = {0.5f, 0.5f};
  ui_build::Label(rt, "Text", &b->transform(), caption, size.y * 0.42f, {0.5f, 0.5f}, {0, 0}, size, Color::White(), 2.f);
  return b;
}

GameObject* RateUsPopup(Runtime& rt) {
  GameObject* root = Stretch(rt, "RateUs", nullptr);
  auto* handler = root->AddComponent<RateUs>();
  Image* backdrop = root->AddComponent<Image>();  // swallows taps meant for the menu under it
  backdrop->color = {0.02f, 0.03f, 0.06f, 0.6f};
  GameObject* frame = ui_build::Box(rt, "Frame", &root->transform(), {0.5f, 0.5f}, {0, 0}, {620, 500});
  frame->AddComponent<FitToCanvasHeight>();

  Image* card = Panel(rt, "Card", &frame->transform(), {0.5f, 0.5f}, {0, 0}, {620, 500}, kPanel, 32);
  Transform* c = &card->transform();
  ui_build::Label(rt, "Title", c, "ENJOYING BLASTARA?", 40, {0.5f, 1.f}, {-10, -62}, {470, 64}, palette::kCream, 2.f);
  Text* body = ui_build::Label(rt, "Body", c, "A few stars from you help other players find the arena.", 28,
                               {0.5f, 1.f}, {0, -118}, {520, 80}, kMuted, 0.f);
  body->wrap = true;

  // Five stars that pop in one after another.
  for (int i = 0; i < 5; ++i) {
    // Star offsets are steps of 92 around the middle one: i = 0 gives -184, i = 2 gives 0 and i =
    // 4 gives 184.
    Image* star = Icon(rt, "Star" + std::to_string(i + 1), c, "star", {0.5f, 0.5f}, {float(i - 2) * 92.f, -12}, {82, 82},
                       palette::kGold);
    GetRect(&star->gameObject())->pivot = {0.5f, 0.5f};
    // Starting at zero scale hides the star until its tween begins. Delays run from 0.2 s to 0.52
    // s, so the last star settles at 0.77 s.
    star->transform().SetLocalScale(Vec3(0.f, 0.f, 1.f));
    tween::DOScale(star->transform(), 1.f, 0.25f).SetDelay(0.2f + 0.08f * float(i)).SetEase(tween::Ease::OutBack).SetUpdate(true);
  }

  // The listeners capture this Ref by value and test get() on each press, so a press after the
  // handler is gone does nothing.
  Ref<RateUs> self(handler);
  CaptionedPill(rt, "Rate", c, "RATE NOW", {-125, -138}, {230, 80}, palette::kGreen)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->OnRateUsBtnPressed();
  });
  CaptionedPill(rt, "Later", c, "LATER", {125, -138}, {230, 80}, palette::kBlue)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Close();
  });
  Button* close = PillButton(rt, "Close", c, {1, 1}, {-50, -50}, {64, 64}, kRed);
  GetRect(&close->gameObject())->pivot = {0.5f, 0.5f};
  Icon(rt, "Icon", &close->transform(), "close", {0.5f, 0.5f}, {0, 0}, {32, 32});
  close->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Close();
  });

  // Where a link that cannot be opened says so.
  Text* toast = ui_build::Label(rt, "Toast", c, "", 26, {0.5f, 0.f}, {0, 34}, {540, 40}, palette::kGold, 2.f);
  // Zero alpha keeps the label invisible until a message is shown through the Toast component,
  // which gets the label in its NoAdsText field.
  toast->color.a = 0;
  toast->gameObject().AddComponent<Toast>()->NoAdsText = toast;

  try {
    // Only the link depends on this asset. A load failure leaves gameAndroidLink as the handler
    // had it, and the rest of the popup is still built.
    handler->gameAndroidLink = rt.assets().Get<RateUsSettings>("RateUs")->gameAndroidLink;
  } catch (const AssetError& e) {
    // The rate button then says it cannot open the page; closing still works.
    Log::Warningf("[RateUs] store link: {}", e.what());
  }

  Transform& t = card->transform();
  // The pop-in acts on the card and leaves the frame, which carries FitToCanvasHeight, alone. The
  // card starts at 80% size, and the stars inside it multiply their own scale with it.
  t.SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  tween::DOScale(t, 1.f, 0.22f).SetEase(tween::Ease::OutBack).SetUpdate(true);
  return root;
}

}  // namespace

void RegisterRateUsPopup() { Templates::Register(rate_us_paths::RateUs, RateUsPopup); }

void AddRateUsPrompt(Runtime& rt, GameObject* host) {
  if (!host) return;
  auto& assets = rt.assets();
  std::shared_ptr<RateUsSettings> settings;
  try {
    // Loaded before anything is registered or added, so a failure here returns with the host
    // unchanged.
    settings = assets.Get<RateUsSettings>("RateUs");
  } catch (const AssetError& e) {
    Log::Errorf("[RateUs] no rating prompt: {}", e.what());
    return;
  }
  RegisterRateUsPopup();
  // The fields are set after AddComponent returns, so the spawner can count on them from its start
  // but not while it is being added. The three variables are the persisted ones; the time and
  // level thresholds come from the settings.
  auto* spawner = host->AddComponent<RateUsPopUpSpawner>();
  spawner->currentLevel = assets.Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel");
  spawner->timeLastPopupString = assets.Get<BaseArchitecture::Variables::DBString>("PersistedVariables/timeLastPopupString");
  spawner->isRateUsShown = assets.Get<BaseArchitecture::Variables::DBBool>("PersistedVariables/isRateUsShown");
  spawner->timeInSeconds = settings->timeInSeconds;
  spawner->requiredLevel = settings->requiredLevel;
}

}  // namespace scenes
