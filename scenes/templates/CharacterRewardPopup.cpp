/*
 * Builds the popup that shows a character within reach, with its portrait, name and gem price, and
 * registers it as a template. The layout is made here, while the handler on the root holds the
 * reward variable, the character catalogue and pointers to the widgets that stay blank until
 * filled. Both buttons do nothing but forward to that handler.
 */
#include "scenes/templates/CharacterRewardPopup.h"

#include "architecture/variables/Int.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/Ui.h"
#include "frontend/CharacterRewardUiHandler.h"
#include "progression/CharactersData.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using ui_build::Icon;
using ui_build::Label;
using ui_build::Panel;
using ui_build::PillButton;
using ui_build::Stretch;
namespace palette = ui_build::palette;

namespace {

using ui_build::palette::kPanel;
using ui_build::palette::kRed;

GameObject* CharacterRewardPopup(Runtime& rt) {
  auto& assets = rt.assets();
  GameObject* root = Stretch(rt, "CharacterReward", nullptr);
  Image* backdrop = root->AddComponent<Image>();  // swallows taps meant for the menu under it
  backdrop->color = {0.02f, 0.03f, 0.06f, 0.55f};
  auto* handler = root->AddComponent<CharacterRewardUiHandler>();
  handler->characterReward = assets.Get<BaseArchitecture::Variables::Int>("Variables/characterReward");
  handler->charactersData = assets.Get<CharactersData>("Characters");
  // The button listeners copy this reference and test it on each click, so a click that comes
  // after the handler is gone does nothing.
  Ref<CharacterRewardUiHandler> self(handler);

  Image* card = Panel(rt, "Card", &root->transform(), {0.5f, 0.5f}, {0, 0}, {600, 560}, kPanel, 36);
  Transform* c = &card->transform();
  Text* title = Label(rt, "Title", c, "NEW HERO IN REACH!", 42, {0.5f, 1.f}, {0, -56}, {440, 64}, palette::kGold);
  // The text may shrink from 42 down to 26 to stay within 440, which keeps it clear of the close
  // button in the corner.
  title->bestFit = true;
  title->minSize = 26;

  Button* close = PillButton(rt, "Close", c, {1, 1}, {-44, -44}, {60, 60}, kRed);
  // With a centred pivot the -44 offsets place the button's middle, so its 60 units span 14 to 74
  // in from the card's top and right edges.
  GetRect(&close->gameObject())->pivot = {0.5f, 0.5f};
  Icon(rt, "Icon", &close->transform(), "close", {0.5f, 0.5f}, {0, 0}, {30, 30});
  close->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Later();
  });

  Image* glow = Icon(rt, "Glow", c, "circle", {0.5f, 0.5f}, {0, 60}, {210, 210}, {1, 0.85f, 0.3f, 0.25f});
  // The portrait is a child of the glow, so the pulse below scales both together.
  Image* portrait = Icon(rt, "Portrait", &glow->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {150, 150});
  portrait->gameObject().AddComponent<RoundMask>();
  handler->portrait = portrait;
  // SetUpdate(true) runs the tween on unscaled time, so it keeps moving while the game's time
  // scale is zero.
  tween::DOScale(glow->transform(), 1.06f, 0.7f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine).SetUpdate(true);
  handler->characterName = Label(rt, "Name", c, "", 40, {0.5f, 0.5f}, {0, -75}, {480, 56}, palette::kCream);

  // The price to unlock, in gems.
  GameObject* priceRow = ui_build::Box(rt, "Price", c, {0.5f, 0.5f}, {0, -128}, {240, 50});
  Icon(rt, "Gem", &priceRow->transform(), "gem", {0.5f, 0.5f}, {-50, 0}, {46, 46});
  Text* price = Label(rt, "Amount", &priceRow->transform(), "", 38, {0.5f, 0.5f}, {30, 0}, {120, 50});
  // Left alignment starts the digits at 30 - 60 = -30, beside the gem, however long the price is.
  price->alignment = TextAnchor::MiddleLeft;
  handler->price = price;

  Button* go = PillButton(rt, "SeeHeroes", c, {0.5f, 0.f}, {0, 34}, {320, 90}, palette::kGreen);
  Label(rt, "Caption", &go->transform(), "SEE HEROES", 40, {0.5f, 0.5f}, {0, 0}, {320, 90});
  go->onClick.AddListener([self] {
    if (auto* h = self.get()) h->CharacterSelectionPanel();
  });

  // The card starts at 0.8 and springs slightly past full size before settling. The backdrop is on
  // the root, so it covers the screen from the first frame.
  card->transform().SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  tween::DOScale(card->transform(), 1.f, 0.22f).SetEase(tween::Ease::OutBack).SetUpdate(true);
  return root;
}

}  // namespace

void RegisterCharacterRewardPopup() { Templates::Register(character_reward_paths::CharacterReward, CharacterRewardPopup); }

}  // namespace scenes
