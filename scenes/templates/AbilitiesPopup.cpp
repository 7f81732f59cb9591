/*
 * Builds the screen where a player picks an ability, and the card it shows for each choice, as two
 * templates registered by path. The code makes the objects and fills in fields; the behaviour
 * lives in AbilitiesUiHandler for the popup and SetupAbility for the card. The popup knows the
 * card only by its template path and the row it belongs in. The two sides load their events and
 * variables by the same asset paths, so a change to a path in one builder usually has to be made
 * in the other as well.
 */
#include "scenes/templates/AbilitiesPopup.h"

#include <cmath>
#include <string>

#include "abilities/AbilitiesMeta.h"
#include "abilities/AbilitiesUiHandler.h"
#include "abilities/SetupAbility.h"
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
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/SafeAreaFit.h"
#include "frontend/Toast.h"
#include "input/AutoPlayer.h"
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

// Turns a failed load into a logged error and a null pointer, so one absent asset does not stop
// the whole popup from being built. Only AssetError is caught; other exceptions pass through.
template <class T>
std::shared_ptr<T> Asset(Runtime& rt, const std::string& path) {
  try {
    return rt.assets().Get<T>(path);
  } catch (const AssetError& e) {
    Log::Errorf("[Abilities] {}", e.what());
    return nullptr;
  }
}

// A label pill at the foot of a card: a rounded strip with an optional icon and a caption.
GameObject* FootPill(Runtime& rt, Transform* card, const char* name, Color c, const char* sprite, const char* caption,
                     Image** bgOut = nullptr, Image** iconOut = nullptr, Text** textOut = nullptr) {
  // Hung from its bottom centre, so the pill covers 26 to 92 units above the foot of the card.
  Image* bg = Panel(rt, name, card, {0.5f, 0}, {0, 26}, {220, 66}, c, 33);
  GetRect(&bg->gameObject())->pivot = {0.5f, 0};
  auto* lip = bg->gameObject().AddComponent<Outline>();
  lip->effectColor = {0, 0, 0, 0.28f};
  lip->effectDistance = {0, -5};
  // The whole card is the button, so the pill must not take the tap.
  bg->raycastTarget = false;
  // Stays null for a pill without a sprite, and a caller asking for the icon then gets null.
  Image* icon = nullptr;
  if (sprite) icon = Icon(rt, "Icon", &bg->transform(), sprite, {0, 0.5f}, {14, 0}, {50, 50});
  // With an icon the caption moves 22 to the right and narrows from 210 to 150 to stay clear of
  // it.
  Text* t = Label(rt, "Caption", &bg->transform(), caption, 36, {0.5f, 0.5f}, {sprite ? 22.f : 0.f, 2}, {sprite ? 150.f : 210.f, 60});
  if (bgOut) *bgOut = bg;
  if (iconOut) *iconOut = icon;
  if (textOut) *textOut = t;
  return &bg->gameObject();
}

// Builds one card without a parent and returns its root. The texts and the icon set here are only
// starting values, and SetupAbility gets pointers to the parts that change from one ability to the
// next.
GameObject* AbilityCard(Runtime& rt) {
  const Vec2 size{290, 400};
  Image* frame = Panel(rt, "AbilityCard", nullptr, {0.5f, 0.5f}, {0, 0}, size, kBlue, 38);
  GameObject* root = &frame->gameObject();
  Transform* c = &root->transform();
  auto* lip = root->AddComponent<Outline>();
  lip->effectColor = {0, 0, 0, 0.3f};
  lip->effectDistance = {0, -8};
  root->AddComponent<RectMask2D>();  // keeps the shine inside the card
  auto* card = root->AddComponent<SetupAbility>();

  // A glossy upper half and a white rim make the tint read as a bright sticker.
  Image* gloss = Panel(rt, "Gloss", c, {0.5f, 1}, {0, -8}, {size.x - 16, size.y * 0.5f}, {1, 1, 1, 0.16f}, 32);
  GetRect(&gloss->gameObject())->pivot = {0.5f, 1};
  gloss->raycastTarget = false;

  // The ring and the ability icon are children of the disc, so all three move together.
  Image* disc = Icon(rt, "IconDisc", c, "circle", {0.5f, 1}, {0, -118}, {176, 176}, {1, 1, 1, 0.28f});
  GetRect(&disc->gameObject())->pivot = {0.5f, 0.5f};
  Icon(rt, "IconRing", &disc->transform(), "ring", {0.5f, 0.5f}, {0, 0}, {176, 176}, {1, 1, 1, 0.55f});
  Image* icon = Icon(rt, "AbilityIcon", &disc->transform(), "ability_damage", {0.5f, 0.5f}, {0, 0}, {132, 132});
  Text* title = Label(rt, "Title", c, "", 36, {0.5f, 1}, {0, -222}, {size.x - 20, 52}, Color::White(), 3);
  // Long names shrink from 36 down to 22 at the least to fit the 270 units of width.
  title->bestFit = true;
  title->minSize = 22;

  Image* priceBg = nullptr;
  Image* currencyIcon = nullptr;
  Text* priceText = nullptr;
  // The three pills occupy the same spot at the foot, and SetupAbility receives all of them to
  // choose between. Only this one hands back its parts, because the component also needs its
  // background, icon and text.
  GameObject* pricePill = FootPill(rt, c, "Price", kShade, "coin", "0", &priceBg, &currencyIcon, &priceText);
  GameObject* adPill = FootPill(rt, c, "WatchAd", {0.45f, 0.3f, 0.85f, 1}, "play", "WATCH");
  GameObject* freePill = FootPill(rt, c, "Free", kGreen, nullptr, "FREE");

  // Shown once the ability is taken: a tick in the corner and a word between title and price.
  GameObject* equipped = Box(rt, "Equipped", c, {0.5f, 0.5f}, {0, 0}, size);
  Image* badge = Icon(rt, "Badge", &equipped->transform(), "circle", {1, 1}, {-14, -14}, {78, 78}, kGreen);
  Icon(rt, "Check", &badge->transform(), "check", {0.5f, 0.5f}, {0, 0}, {48, 48});
  Label(rt, "Caption", &equipped->transform(), "EQUIPPED!", 30, {0.5f, 0}, {0, 98}, {260, 44}, kGold, 3);
  // Hidden from the start; the component gets the object and can show the tick and the word
  // together.
  equipped->SetActive(false);

  // Parked out of sight to the left. Tilted by 18 degrees, the strip reaches about 129 units to
  // either side of its centre at -290, so its right end is near -161, beyond the card's edge at
  // -145, and the mask hides it.
  Image* shine = Panel(rt, "Shine", c, {0.5f, 0.5f}, {-size.x, 0}, {64, size.y * 1.6f}, {1, 1, 1, 0.28f});
  shine->raycastTarget = false;
  shine->transform().SetLocalEulerAngles({0, 0, -18});

  auto* button = root->AddComponent<Button>();
  button->targetGraphic = frame;
  button->colors.disabledColor = Color::White();  // a chosen card stays bright; the others fade on their own

  // Each asset may come back null after a failed load, so a card can leave this function with some
  // of these fields empty.
  card->abilitiesMeta = Asset<AbilitiesMeta>(rt, "AbilitiesMeta");
  card->playerInventoryManager = Asset<PlayerInventoryManager>(rt, "StartingProfile");
  card->abilityContainerImage = frame;
  card->abilityImage = icon;
  card->currencyContainerImage = priceBg;
  card->currencyImage = currencyIcon;
  card->price = priceText;
  card->abilityTitle = title;
  card->equipAbility = button;
  card->destroyAbilitiesUi = Asset<GameEvent>(rt, "Events/destroyAbilitiesUi");
  card->OnMenuDisable = Asset<GameEvent>(rt, "Events/OnMenuDisable");
  card->fadeoutAbility = Asset<GameEvent>(rt, "Events/fadeoutAbility");
  card->fadeoutLooseIt = Asset<GameEvent>(rt, "Events/fadeoutLooseIt");
  card->freeContainer = freePill;
  card->rAdBtn = adPill;
  card->currencyContainer = pricePill;
  card->equipped = equipped;
  card->cacheAbilityCurrency = Asset<Int>(rt, "Variables/cacheAbilityCurrency");
  card->shiny = &shine->gameObject();
  card->Type = CurrencyAnimationType::Original;
  // The sound is an extra: if it cannot be loaded, a warning is logged and the card is returned
  // without it.
  try {
    card->abilityEquipedSound = SoundMetaData::Authored(rt.assets(), "AbilityEquipped");
  } catch (const AssetError& e) {
    Log::Warningf("[Abilities] equip sound: {}", e.what());
  }
  return root;
}

// A balance pill like the menu's: icon first (the fly-out pulses the first child), then the amount.
Text* BalancePill(Runtime& rt, AbilitiesUiHandler* h, Transform* parent, const char* name, const char* sprite, Vec2 pos,
                  CurrencyType currency, RectTransform** iconRect) {
  // Placed from the parent's top right corner and pivoted there too, so the offset is the distance
  // of the pill's own corner from the screen's.
  Image* pill = Panel(rt, name, parent, {1, 1}, pos, {230, 70}, {0.07f, 0.09f, 0.16f, 1}, 35);
  GetRect(&pill->gameObject())->pivot = {1, 1};
  Image* icon = Icon(rt, "Icon", &pill->transform(), sprite, {0, 0.5f}, {8, 0}, {64, 64});
  *iconRect = GetRect(&icon->gameObject());
  Text* amount = Label(rt, "Amount", &pill->transform(), "0", 40, {0, 0.5f}, {80, 0}, {110, 60});
  amount->alignment = TextAnchor::MiddleLeft;
  PopupsManager* popups = PopupsManager::Instance;
  // Uses the popup manager's folder when there is a manager and the fixed folder otherwise.
  std::string shop = (popups ? popups->path : "Popups/") + std::string(PopupNameText(PopupName::Shop));
  // The plus button exists only if the shop template is registered at this moment, so the shop has
  // to be registered before the popup is built.
  if (Templates::Has(shop)) {
    Button* plus = PillButton(rt, "Add", &pill->transform(), {1, 0.5f}, {-6, 0}, {54, 54}, kGreen);
    GetRect(&plus->gameObject())->pivot = {1, 0.5f};
    Label(rt, "Plus", &plus->transform(), "+", 46, {0.5f, 0.5f}, {0, 3}, {54, 54});
    // The listener holds a checked reference, not the bare pointer, so a tap after the handler is
    // gone does nothing.
    Ref<AbilitiesUiHandler> self(h);
    plus->onClick.AddListener([self, currency] {
      if (auto* p = self.get()) p->Shop(int(currency));
    });
  }
  return amount;
}

// Creates the handler first so the buttons can refer to it, and fills in its fields near the end,
// once the parts they point to exist. Full-screen layers are created from back to front: backdrop,
// content, balances, overlay, then the flying currency.
GameObject* AbilitiesPopup(Runtime& rt) {
  GameObject* root = CreateUiObject(rt, "Abilities");
  GetRect(root)->Stretch();
  Transform* r = &root->transform();
  auto* h = root->AddComponent<AbilitiesUiHandler>();
  Ref<AbilitiesUiHandler> self(h);

  // The menu stays underneath but steps aside, so none of its pills and buttons show through
  // around the cards; the backdrop takes the taps.
  if (auto* menu = rt.FindObjectOfType<MainMenuHandler>())
    root->AddComponent<HideScreenBehind>()->screen = &menu->gameObject();
  GameObject* dim = CreateUiObject(rt, "Backdrop", r);
  GetRect(dim)->Stretch();
  dim->AddComponent<Image>()->color = {0.03f, 0.05f, 0.12f, 0.72f};

  // Everything but the balances in one column under the popup's own balance row (the menu's
  // top bar is hidden meanwhile), shrunk to what is left of the screen.
  constexpr float kBalanceRow = 24 + 70 + 16;
  GameObject* content = Box(rt, "Content", r, {0.5f, 0.5f}, {0, 0}, {1000, 620});
  // The reserved strip is 24 + 70 + 16 = 110: the margin above the balance pills, their height and
  // a gap below. It has to follow any change in the pills' size or offset.
  content->AddComponent<SafeAreaFit>()->topBar = kBalanceRow;
  Transform* k = &content->transform();

  Text* title = Label(rt, "Title", k, "CHOOSE AN ABILITY", 54, {0, 1}, {104, -2}, {640, 70}, Color::White(), 4);
  GetRect(&title->gameObject())->pivot = {0, 1};
  title->alignment = TextAnchor::MiddleLeft;
  title->GetComponent<Outline>()->effectColor = {0.06f, 0.16f, 0.36f, 0.85f};
  Text* subtitle = Label(rt, "Subtitle", k, "One perk for your next match", 28, {0, 1}, {106, -68}, {640, 40}, kCream, 2);
  GetRect(&subtitle->gameObject())->pivot = {0, 1};
  subtitle->alignment = TextAnchor::MiddleLeft;

  // Back, left of the title.
  Button* back = PillButton(rt, "Back", k, {0, 1}, {0, 0}, {84, 84}, {0.9f, 0.27f, 0.22f, 1});
  GetRect(&back->gameObject())->pivot = {0, 1};
  Icon(rt, "Icon", &back->transform(), "close", {0.5f, 0.5f}, {0, 0}, {44, 44});
  // Like the other buttons here, it goes through the checked reference, so a late tap cannot reach
  // a destroyed handler.
  back->onClick.AddListener([self] {
    if (auto* p = self.get()) p->BackToMenu();
  });

  // Balances, top right.
  GameObject* balances = CreateUiObject(rt, "Currency", r);
  GetRect(balances)->Stretch();
  RectTransform* coinIcon = nullptr;
  RectTransform* gemIcon = nullptr;
  // Where the menu's own balances stand, so the counters do not jump as the popup opens.
  h->coins = BalancePill(rt, h, &balances->transform(), "Coins", "coin", {-24, -24}, CurrencyType::Coins, &coinIcon);
  // The coin pill is 230 wide and ends 24 from the edge, so it starts at 254; an offset of 270
  // leaves 16 between the two.
  h->gems = BalancePill(rt, h, &balances->transform(), "Gems", "gem", {-270, -24}, CurrencyType::Gems, &gemIcon);

  // The three cards in a row.
  GameObject* row = Box(rt, "Cards", k, {0.5f, 1}, {0, -120}, {960, 420});
  auto* grid = row->AddComponent<GridLayoutGroup>();
  // Three cards and two gaps take 3 * 290 + 2 * 34 = 938 of the row's 960 units. The cell repeats
  // the size set in AbilityCard, so the two must change together.
  grid->cellSize = {290, 400};
  grid->spacing = {34, 0};
  grid->constraint = GridConstraint::FixedRowCount;
  grid->constraintCount = 1;
  grid->childAlignment = TextAnchor::MiddleCenter;

  // Skip, under the cards.
  Button* skip = PillButton(rt, "LooseIt", k, {0.5f, 0}, {0, 0}, {300, 76}, kShade);
  GetRect(&skip->gameObject())->pivot = {0.5f, 0};
  Label(rt, "Caption", &skip->transform(), "NO, THANKS", 34, {0.5f, 0.5f}, {0, 2}, {290, 60}, kCream);
  skip->onClick.AddListener([self] {
    if (auto* p = self.get()) p->LooseIt();
  });

  // "Ad Not Available" and the like, just over the cards.
  Text* toast = Label(rt, "Toast", k, "", 34, {0.5f, 1}, {0, -112}, {900, 46}, Color::White(), 3);
  // Invisible until there is something to say; the Toast component is given the text to work with.
  toast->color.a = 0;
  toast->gameObject().AddComponent<Toast>()->NoAdsText = toast;

  // While an equip plays nothing else may be tapped.
  GameObject* overlay = CreateUiObject(rt, "Overlay", r);
  GetRect(overlay)->Stretch();
  overlay->AddComponent<Image>()->color = {0, 0, 0, 0.15f};
  overlay->SetActive(false);

  // The price flies from the balance to the card.
  GameObject* coinPile = ui_build::CurrencyPile(rt, r, "CoinPile", "coin", 8, 7, 10, 40, 48);
  GameObject* gemPile = ui_build::CurrencyPile(rt, r, "GemPile", "gem", 6, 11, 10, 40, 48);
  auto* fx = root->AddComponent<CurrencyAnimationHandler>();
  // Loaded once and given to both the animation handler and the popup handler, so they work on the
  // same profile.
  auto profile = Asset<PlayerInventoryManager>(rt, "StartingProfile");
  fx->playerInventoryManager = profile;
  // Uses the balance texts already stored in the handler, so both balance pills have to be built
  // before this point.
  fx->currencySettingsList = {ui_build::FlyIn(rt, CurrencyType::Coins, coinPile, h->coins.get(), "CoinTick", "Abilities"),
                              ui_build::FlyIn(rt, CurrencyType::Gems, gemPile, h->gems.get(), "GemTick", "Abilities")};

  h->OnMenuDisable = Asset<GameEvent>(rt, "Events/OnMenuDisable");
  h->onMenuTutorial = Asset<GameEvent>(rt, "Events/onMenuTutorial");
  h->destroyAbilitiesUi = Asset<GameEvent>(rt, "Events/destroyAbilitiesUi");
  h->updateCurrency = Asset<GameEvent>(rt, "Events/updateCurrency");
  h->fadeoutLooseIt = Asset<GameEvent>(rt, "Events/fadeoutLooseIt");
  h->menuCharacterToggle = Asset<GameEventWithBool>(rt, "Events/menuCharacterToggle");
  // Only the path is stored, so the card template must be registered by the time the handler asks
  // for cards.
  h->abilityCardTemplate = abilities_paths::Card;
  h->abilitySpawnParent = row;
  h->abilitiesMeta = Asset<AbilitiesMeta>(rt, "AbilitiesMeta");
  h->playerInventoryManager = profile;
  h->currencyToOpen = Asset<Int>(rt, "Variables/currencyToOpen");
  h->cacheAbilityCurrency = Asset<Int>(rt, "Variables/cacheAbilityCurrency");
  h->looseIt = &skip->gameObject();
  h->backBtn = &back->gameObject();
  h->currency = balances;
  h->overly = overlay;
  // The icons inside the balance pills mark where the flying coins and gems start.
  h->spawnCoinsAnimationPosition = coinIcon;
  h->spawnGemsAnimationPosition = gemIcon;
  // Nobody taps during an autoplay demo: the popup chooses by itself.
  if (rt.GetSystem<AutoPlayer>()) h->autoPickAfter = kAutoPlayAbilityDelay;

  Image* dimImage = dim->GetComponent<Image>();
  // Set to zero first, so the backdrop fades in from nothing instead of appearing at once.
  dimImage->color.a = 0;
  DOFade(*dimImage, 0.8f, 0.2f);
  title->transform().SetLocalScale(Vec3(0.8f));
  // The title grows from 0.8 and, with this ease, swings slightly past full size before it
  // settles.
  tween::DOScale(title->transform(), 1.f, 0.25f).SetEase(tween::Ease::OutBack);
  return root;
}

}  // namespace

// Run this before anything opens the popup. It only stores the two builders under their paths; the
// objects are made when a template is used. Both are needed, since the popup finds its card
// through the second path.
void RegisterAbilitiesPopup() {
  Templates::Register(abilities_paths::Popup, AbilitiesPopup);
  Templates::Register(abilities_paths::Card, AbilityCard);
}

}  // namespace scenes
