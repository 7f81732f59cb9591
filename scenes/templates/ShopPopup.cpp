/*
 * Builds the shop popup's UI tree in code and registers its builder under shop_paths::Popup.
 * ShopPopup adds the ShopHandler to the root first, since the button listeners capture it, then
 * builds the card with its tabs and offer pages, the balance pills, the toast and the reward
 * fly-in. The helpers return the pieces through results and out parameters, and the last part of
 * ShopPopup hands these to the handler. Both offer amounts are read once per build, so a page's
 * caption and its button's argument agree.
 */
#include "scenes/templates/ShopPopup.h"

#include <string>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "frontend/ShopHandler.h"
#include "frontend/ShopOffers.h"
#include "frontend/Toast.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Events::GameEventWithBool;
using BaseArchitecture::Variables::Int;

namespace {

using namespace ui_build::palette;
using ui_build::Box;
using ui_build::Icon;
using ui_build::Label;
using ui_build::Panel;
using ui_build::PillButton;
using ui_build::Stretch;

const Color kCard{0.11f, 0.14f, 0.22f, 0.97f};
const Color kWell{0.07f, 0.09f, 0.16f, 1.f};
const Color kTabOff{0.2f, 0.25f, 0.36f, 1.f};
using ui_build::palette::kRed;

// Turns a failed load into a logged error and a null pointer, so the popup is still built when an
// asset is missing. Callers have to cope with null. Exceptions other than AssetError pass through.
template <class T>
std::shared_ptr<T> Asset(Runtime& rt, const std::string& path) {
  try {
    return rt.assets().Get<T>(path);
  } catch (const AssetError& e) {
    Log::Errorf("[Shop] {}", e.what());
    return nullptr;
  }
}

// A balance pill: the icon first (the fly-in pulses the counter's first sibling), then the amount.
Text* BalancePill(Runtime& rt, Transform* parent, const char* name, const char* sprite, Vec2 pos, RectTransform** iconRect) {
  Image* pill = Panel(rt, name, parent, {1, 1}, pos, {230, 70}, kWell, 35);
  // With the pivot in the top right corner, pos is the distance from the parent's corner to the
  // pill's own. The pills at x -24 and -270 are 230 wide, so the first ends at -254 and leaves a
  // gap of 16.
  GetRect(&pill->gameObject())->pivot = {1, 1};
  Image* icon = Icon(rt, "Icon", &pill->transform(), sprite, {0, 0.5f}, {8, 0}, {64, 64});
  *iconRect = GetRect(&icon->gameObject());
  Text* amount = Label(rt, "Amount", &pill->transform(), "0", 40, {0, 0.5f}, {80, 0}, {140, 60});
  amount->alignment = TextAnchor::MiddleLeft;
  // Best fit lets a long balance shrink from size 40 down to 22 to stay inside its 140-wide box.
  amount->bestFit = true;
  amount->minSize = 22;
  return amount;
}

// A tab: a bright face while chosen, a dim one otherwise, the caption over both.
Button* Tab(Runtime& rt, Transform* parent, const char* name, const char* sprite, const char* caption, Vec2 pos, Color on,
            Image** selected, Image** unselected) {
  const Vec2 size{300, 86};
  GameObject* root = Box(rt, name, parent, {0.5f, 1}, pos, size);
  // The transparent image on the root is the button's hit area. It belongs to neither face, so the
  // tab stays clickable whichever face is switched off.
  auto* hit = root->AddComponent<Image>();
  hit->color = {0, 0, 0, 0};
  *unselected = Panel(rt, "UnSelected", &root->transform(), {0.5f, 0.5f}, {0, 0}, size, kTabOff, 30);
  *selected = Panel(rt, "Selected", &root->transform(), {0.5f, 0.5f}, {0, 0}, size, on, 30);
  auto* lip = (*selected)->gameObject().AddComponent<Outline>();
  lip->effectColor = {0, 0, 0, 0.3f};
  lip->effectDistance = {0, -6};
  (*selected)->raycastTarget = (*unselected)->raycastTarget = false;
  Icon(rt, "Icon", &root->transform(), sprite, {0, 0.5f}, {22, 0}, {58, 58});
  Label(rt, "Caption", &root->transform(), caption, 40, {0.5f, 0.5f}, {24, 2}, {200, 70}, Color::White(), 3);
  auto* b = root->AddComponent<Button>();
  b->targetGraphic = hit;
  return b;
}

// One tab's page: the offer in the middle, and the button that plays the ad under it.
GameObject* OfferPanel(Runtime& rt, Transform* parent, const char* name, const char* sprite, Color glow, int amount,
                       const char* unit, Button** watch) {
  GameObject* panel = Box(rt, name, parent, {0.5f, 0.5f}, {0, -60}, {900, 480});
  Transform* p = &panel->transform();
  Image* well = Panel(rt, "Offer", p, {0.5f, 0.5f}, {0, 20}, {520, 270}, kWell, 36);
  // Takes the hue from glow but fixes the alpha at 0.3, so the caller's alpha has no effect.
  Image* halo = Icon(rt, "Glow", &well->transform(), "circle", {0.5f, 1}, {0, -12}, {170, 170}, {glow.r, glow.g, glow.b, 0.3f});
  // Loops without end: 0.7 s up to 1.08 and 0.7 s back. The heap icons are children of the halo
  // and pulse with it.
  tween::DOScale(halo->transform(), 1.08f, 0.7f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
  // A little heap of the currency.
  const Vec2 heap[] = {{-38, 4}, {38, 4}, {0, 28}, {-19, -22}, {19, -22}};
  for (Vec2 at : heap) Icon(rt, "Heap", &halo->transform(), sprite, {0.5f, 0.5f}, at, {72, 72});
  // An amount of 50 with the unit COINS reads "+50 COINS".
  Label(rt, "Amount", &well->transform(), "+" + std::to_string(amount) + " " + unit, 48, {0.5f, 0}, {0, 48}, {500, 60},
        kGold, 3);
  Label(rt, "Free", &well->transform(), "FREE", 28, {0.5f, 0}, {0, 12}, {500, 38}, kCream, 2);
  Button* b = PillButton(rt, "WatchAd", p, {0.5f, 0}, {0, 19}, {360, 96}, kGreen);
  // A bottom pivot makes the button grow upwards from 19 units above the panel's edge, so it
  // covers 19 to 115. The well's lower edge lies at 240 + 20 - 135 = 125, which leaves 10 units
  // between them.
  GetRect(&b->gameObject())->pivot = {0.5f, 0};
  Icon(rt, "Icon", &b->transform(), "play", {0, 0.5f}, {30, 0}, {58, 58});
  Label(rt, "Caption", &b->transform(), "WATCH AD", 40, {0.5f, 0.5f}, {26, 2}, {260, 80}, Color::White(), 3);
  *watch = b;
  return panel;
}

// Builds one popup instance and returns its root. Pointers are gathered in locals while the tree
// grows and are assigned to the handler near the end.
GameObject* ShopPopup(Runtime& rt) {
  GameObject* root = CreateUiObject(rt, "Shop");
  GetRect(root)->Stretch();
  Transform* r = &root->transform();
  auto* h = root->AddComponent<ShopHandler>();
  // The listeners hold this Ref instead of the raw pointer and test it on each click, so a click
  // after the handler is gone does nothing.
  Ref<ShopHandler> self(h);
  auto offers = Asset<ShopOffers>(rt, shop_paths::Offers);
  // Without the offers asset both amounts are 0, and the pages show "+0".
  const int freeCoins = offers ? offers->freeCoins : 0, freeGems = offers ? offers->freeGems : 0;

  // The menu stays underneath: dim it and take its taps.
  Image* dim = Stretch(rt, "Backdrop", r)->AddComponent<Image>();
  dim->color = {0.03f, 0.05f, 0.12f, 0.78f};

  Image* card = Panel(rt, "Card", r, {0.5f, 0.5f}, {0, -40}, {1000, 600}, kCard, 44);
  Transform* c = &card->transform();
  Text* title = Label(rt, "Title", c, "SHOP", 64, {0.5f, 1}, {0, -14}, {500, 80}, Color::White(), 4);
  // Label adds an Outline only for a width above 0. The 4 passed above guarantees that the
  // component exists here.
  title->GetComponent<Outline>()->effectColor = {0.06f, 0.16f, 0.36f, 0.85f};

  Button* close = PillButton(rt, "Close", c, {1, 1}, {-18, -18}, {84, 84}, kRed);
  // The top right pivot measures the 18-unit inset to the button's own corner.
  GetRect(&close->gameObject())->pivot = {1, 1};
  Icon(rt, "Icon", &close->transform(), "close", {0.5f, 0.5f}, {0, 0}, {44, 44});
  close->onClick.AddListener([self] {
    if (auto* s = self.get()) s->CloseShop();
  });

  Image *coinOn, *coinOff, *gemOn, *gemOff;
  // Tab centres are 330 apart and each tab is 300 wide, leaving 30 between them.
  Button* coinTab = Tab(rt, c, "CoinsTab", "coin", "COINS", {-165, -100}, kOrange, &coinOn, &coinOff);
  Button* gemTab = Tab(rt, c, "GemsTab", "gem", "GEMS", {165, -100}, kPurple, &gemOn, &gemOff);
  coinTab->onClick.AddListener([self] {
    if (auto* s = self.get()) s->ShowCoins();
  });
  gemTab->onClick.AddListener([self] {
    if (auto* s = self.get()) s->ShowGems();
  });

  Button *coinAd, *gemAd;
  GameObject* coinPanel = OfferPanel(rt, c, "CoinsPanel", "coin", kGold, freeCoins, "COINS", &coinAd);
  GameObject* gemPanel = OfferPanel(rt, c, "GemsPanel", "gem", kPurple, freeGems, "GEMS", &gemAd);
  // The amounts are the offers' own, bound here as the buttons' arguments.
  coinAd->onClick.AddListener([self, freeCoins] {
    if (auto* s = self.get()) s->GetCoinsByRAd(freeCoins);
  });
  gemAd->onClick.AddListener([self, freeGems] {
    if (auto* s = self.get()) s->GetGemsByRAd(freeGems);
  });
  // Both pages start hidden, and nothing in this function shows one; that is left to the handler.
  coinPanel->SetActive(false);
  gemPanel->SetActive(false);

  // The balances, top right over the menu's own.
  RectTransform *coinIcon = nullptr, *gemIcon = nullptr;
  GameObject* balances = Stretch(rt, "Balances", r);
  h->coins = BalancePill(rt, &balances->transform(), "Coins", "coin", {-24, -24}, &coinIcon);
  h->gems = BalancePill(rt, &balances->transform(), "Gems", "gem", {-270, -24}, &gemIcon);

  Text* toast = Label(rt, "Toast", r, "", 36, {0.5f, 0}, {0, 20}, {1000, 50}, Color::White(), 3);
  // The toast is empty and fully transparent until its component uses the label.
  toast->color.a = 0;
  toast->gameObject().AddComponent<Toast>()->NoAdsText = toast;

  // While a reward flies in nothing else may be tapped.
  GameObject* overlay = Stretch(rt, "RewardOverlay", r);
  overlay->AddComponent<Image>()->color = {0, 0, 0, 0.25f};

  // The payment is stored before the icons fly (all or nothing), so the fly-in itself pays
  // nothing: it has no profile to pay into.
  GameObject* coinPile = ui_build::CurrencyPile(rt, r, "CoinPile", "coin", 10, 5, 10, 60, 56);
  GameObject* gemPile = ui_build::CurrencyPile(rt, r, "GemPile", "gem", 8, 9, 10, 50, 56);
  auto* fx = root->AddComponent<CurrencyAnimationHandler>();
  // Reads the counters back from the handler, so h->coins and h->gems must be assigned before this
  // point.
  fx->currencySettingsList = {ui_build::FlyIn(rt, CurrencyType::Coins, coinPile, h->coins.get(), "CoinTick", "Shop"),
                              ui_build::FlyIn(rt, CurrencyType::Gems, gemPile, h->gems.get(), "GemTick", "Shop")};
  // One event instance is given to both the fly-in and the shop handler. It is created per popup
  // rather than loaded by path, so other screens do not share it.
  auto landed = std::make_shared<GameEventWithBool>();
  fx->ToggleRewardOverlayPanel = landed;

  h->Type = offers ? offers->animationType : CurrencyAnimationType::Original;
  h->currencyHandler = fx;
  h->coinSelected = coinOn;
  h->coinUnSelected = coinOff;
  h->gemsSelected = gemOn;
  h->gemsUnSelected = gemOff;
  // Coins are at index 0 and gems at index 1.
  h->ShopPanels = {coinPanel, gemPanel};
  h->rewardAddPanel = overlay;
  h->rADButtonTransform = GetRect(&coinAd->gameObject());
  h->rADButtonGemsTransform = GetRect(&gemAd->gameObject());
  h->targetCoinsAnimationPosition = coinIcon;
  h->targetGemsAnimationPosition = gemIcon;
  // Any of the assets loaded here may be null if its path fails to load; the error is already
  // logged by then.
  h->currencyToOpen = Asset<Int>(rt, "Variables/currencyToOpen");
  h->menuCharacterToggle = Asset<GameEventWithBool>(rt, "Events/menuCharacterToggle");
  h->ToggleRewardOverlayPanel = landed;
  h->updateCurrency = Asset<GameEvent>(rt, "Events/updateCurrency");
  h->playerInventoryManager = Asset<PlayerInventoryManager>(rt, "StartingProfile");

  // The fade starts from 0 and ends at 0.78, the alpha given to the backdrop above. Change both
  // together.
  dim->color.a = 0;
  DOFade(*dim, 0.78f, 0.2f);
  card->transform().SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  // OutBack overshoots full size slightly before settling, which gives the card its pop.
  tween::DOScale(card->transform(), 1.f, 0.22f).SetEase(tween::Ease::OutBack);
  return root;
}

}  // namespace

void RegisterShopPopup() { Templates::Register(shop_paths::Popup, ShopPopup); }

}  // namespace scenes
