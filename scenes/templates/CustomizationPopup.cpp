/*
 * Builds the hero screen as one tree of UI objects, and the 3D menu character that stands beside
 * it. The screen's builder creates its handler component first, then fills that handler's fields
 * while it makes tiles, stat bars, prices and buttons; clicks travel back to it through checked
 * references. The balance pills must exist before the currency fly-in and the tutorial's button
 * list, which take their labels, icons and buttons from them. Siblings made later draw over
 * earlier ones, so the order of creation is also the layering. The screen and the menu character
 * meet through assets loaded by the same paths: the profile, the catalogue and the
 * updateCurrentCharacter event.
 */
#include "scenes/templates/CustomizationPopup.h"

#include <cmath>
#include <string>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundMetaData.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "frontend/CharacterCustomizationCell.h"
#include "frontend/CustomizationHandler.h"
#include "frontend/MenuAnimation.h"
#include "frontend/MenuCharAnimHandler.h"
#include "frontend/PowerupTutorial.h"
#include "frontend/Toast.h"
#include "frontend/UiCharacterVfx.h"
#include "progression/CharactersData.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "progression/UiCharacterSpawner.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using namespace ui_build::palette;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Events::GameEventWithBool;
using BaseArchitecture::Events::GameEventWithInt;
using BaseArchitecture::Variables::Int;
using ui_build::Box;
using ui_build::Icon;
using ui_build::Panel;
using ui_build::PillButton;
using ui_build::Stretch;

namespace {

const Color kCard{0.1f, 0.13f, 0.22f, 0.92f};
const Color kTile{0.18f, 0.23f, 0.36f, 1};
const Color kBarBg{0.05f, 0.07f, 0.12f, 0.8f};
using ui_build::palette::kRed;

// Gives this screen's captions their defaults, white with an outline of 2, so most calls can stop
// at the box size. The stat captions pass an outline of 0 and the title passes 4.
Text* Label(Runtime& rt, const std::string& name, Transform* parent, const std::string& text, float size, Vec2 anchor,
            Vec2 pos, Vec2 box, Color c = Color::White(), float outline = 2) {
  return ui_build::Label(rt, name, parent, text, size, anchor, pos, box, c, outline);
}

// Makes a bar that is drawn by fill share, not by width: the rect keeps its full size and whoever
// owns the bar moves fillAmount between 0 and 1. The corner radius is half the height, 11 for the
// 22 high stat bars, which rounds the ends fully.
Image* Bar(Runtime& rt, const std::string& name, Transform* parent, Vec2 pos, Vec2 size, Color c) {
  Image* img = Panel(rt, name, parent, {0, 0.5f}, pos, size, c, size.y * 0.5f);
  // With the pivot on the left edge, pos.x is where the bar begins: a 240 wide bar at 176 runs
  // from 176 to 416 in its row.
  GetRect(&img->gameObject())->pivot = {0, 0.5f};
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  img->fillOrigin = 0;
  // Starts empty, so no stat is shown before the handler has written a value.
  img->fillAmount = 0;
  img->raycastTarget = false;
  return img;
}

// Builds one currency counter with its shop button. It returns the amount label, gives the icon's
// rect back through `icon`, which must not be null, and appends the plus button to the handler's
// shopButtons, so the order of the calls becomes the order of that list.
Text* BalancePill(Runtime& rt, CustomizationHandler* h, Transform* parent, const char* name, const char* sprite, Vec2 pos,
                  CurrencyType currency, RectTransform** icon) {
  Image* pill = Panel(rt, name, parent, {1, 1}, pos, {230, 70}, ui_build::palette::kShade, 35);
  GetRect(&pill->gameObject())->pivot = {1, 1};
  // Created ahead of the amount so that it is the label's first sibling, which is the one the
  // fly-in pulses.
  Image* ic = Icon(rt, "Icon", &pill->transform(), sprite, {0, 0.5f}, {8, 0}, {64, 64});
  *icon = GetRect(&ic->gameObject());
  Text* amount = Label(rt, "Amount", &pill->transform(), "0", 40, {0, 0.5f}, {80, 0}, {110, 60});
  amount->alignment = TextAnchor::MiddleLeft;
  Button* plus = PillButton(rt, "Add", &pill->transform(), {1, 0.5f}, {-6, 0}, {54, 54}, kGreen);
  GetRect(&plus->gameObject())->pivot = {1, 0.5f};
  Label(rt, "Plus", &plus->transform(), "+", 46, {0.5f, 0.5f}, {0, 3}, {54, 54});
  // The listener keeps a Ref and asks it again at each click, so a click that comes after the
  // handler is gone does nothing instead of using a dead pointer.
  Ref<CustomizationHandler> self(h);
  plus->onClick.AddListener([self, currency] {
    if (auto* x = self.get()) x->Shop(int(currency));
  });
  // The tutorial's button list is later filled from shopButtons by position, so a pill added or
  // reordered here shifts the entries behind it.
  h->shopButtons.push_back(&plus->gameObject());
  return amount;
}

// A wide button with a caption and, for a purchase, its price beside a currency icon.
Button* ActionButton(Runtime& rt, const std::string& name, Transform* parent, Vec2 pos, Color c, const std::string& caption,
                     const char* priceIcon, Text** price) {
  Button* b = PillButton(rt, name, parent, {1, 0}, pos, {340, 92}, c);
  // A button without a price centres its caption and leaves *price unwritten, so such callers can
  // all pass the same unused pointer. With a price icon, `price` must point to a variable that
  // receives the fee label.
  if (!priceIcon) {
    Label(rt, "Caption", &b->transform(), caption, 38, {0.5f, 0.5f}, {0, 2}, {300, 70});
    return b;
  }
  Text* t = Label(rt, "Caption", &b->transform(), caption, 36, {0, 0.5f}, {26, 2}, {180, 70});
  t->alignment = TextAnchor::MiddleLeft;
  Icon(rt, "PriceIcon", &b->transform(), priceIcon, {1, 0.5f}, {-96, 0}, {40, 40});
  *price = Label(rt, "Price", &b->transform(), "0", 32, {1, 0.5f}, {-20, 2}, {76, 60}, kCream);
  (*price)->alignment = TextAnchor::MiddleRight;
  return b;
}

// Adds no error handling of its own: an exception from the asset store leaves the builder, since
// the code below uses the catalogue and the profile without null checks.
template <class T>
std::shared_ptr<T> Asset(Runtime& rt, const std::string& path) {
  return rt.assets().Get<T>(path);
}

// A sound that cannot be loaded costs a warning and yields a default SoundMetaData, so a missing
// effect does not stop the screen from being built.
SoundMetaData Sound(Runtime& rt, const char* name) {
  try {
    return SoundMetaData::Authored(rt.assets(), name);
  } catch (const AssetError& e) {
    Log::Warningf("[Customization] {}", e.what());
    return {};
  }
}

GameObject* CustomizationPopup(Runtime& rt) {
  auto catalogue = Asset<CharactersData>(rt, "Characters");
  auto profile = Asset<PlayerInventoryManager>(rt, "StartingProfile");
  GameObject* root = Stretch(rt, "CharacterCustomization", nullptr);
  Transform* r = &root->transform();
  // Added before any child exists, because the pills, the cells and the click listeners below all
  // need the handler.
  auto* h = root->AddComponent<CustomizationHandler>();
  Ref<CustomizationHandler> self(h);
  h->playerInventoryManager = profile;
  h->charactersData = catalogue;
  h->currencyToOpen = Asset<Int>(rt, "Variables/currencyToOpen");
  h->characterReward = Asset<Int>(rt, "Variables/characterReward");
  h->updateCurrentCharacter = Asset<GameEventWithInt>(rt, "Events/updateCurrentCharacter");
  h->onMainMenuActive = Asset<GameEventWithBool>(rt, "Events/onMainMenuActive");
  h->updateCurrency = Asset<GameEvent>(rt, "Events/updateCurrency");
  h->selectSfx = Sound(rt, "AbilityEquipped");
  h->upgradeSfx = Sound(rt, "Heal");
  h->unlockSfx = Sound(rt, "Win");

  // The menu stays visible behind: only the left side is dimmed, the character stands on the right.
  Image* shade = Panel(rt, "Shade", r, {0, 0.5f}, {0, 0}, {700, 2000}, {0.03f, 0.05f, 0.1f, 0.55f});
  // Anchored and pivoted on the left edge, the shade covers the first 700 units; its height of
  // 2000 is meant to overrun the screen rather than to fit it.
  GetRect(&shade->gameObject())->pivot = {0, 0.5f};

  // Anchor and pivot share the top left corner, so the offset is the gap to that corner. The
  // button spans 24 to 108 across, and the title begins at 126, 18 further on.
  Button* back = PillButton(rt, "Back", r, {0, 1}, {24, -24}, {84, 84}, kRed);
  GetRect(&back->gameObject())->pivot = {0, 1};
  Icon(rt, "Icon", &back->transform(), "close", {0.5f, 0.5f}, {0, 0}, {44, 44});
  back->onClick.AddListener([self] {
    if (auto* x = self.get()) x->GoBack();
  });
  Text* title = Label(rt, "Title", r, "HEROES", 60, {0, 1}, {126, -28}, {400, 80}, Color::White(), 4);
  GetRect(&title->gameObject())->pivot = {0, 1};
  title->alignment = TextAnchor::MiddleLeft;

  RectTransform* coinIcon = nullptr;
  RectTransform* gemIcon = nullptr;
  h->_coinsText = BalancePill(rt, h, r, "Coins", "coin", {-24, -24}, CurrencyType::Coins, &coinIcon);
  // The coin pill's right edge is at -24 and it is 230 wide, so its left edge is at -254; a right
  // edge of -270 leaves 16 between the two pills. Widening the pills means moving this offset too.
  h->_gemsText = BalancePill(rt, h, r, "Gems", "gem", {-270, -24}, CurrencyType::Gems, &gemIcon);

  // The tiles: two rows of four.
  GameObject* grid = Box(rt, "Characters", r, {0, 1}, {30, -120}, {640, 300});
  const int count = catalogue->GetCharactersCount();
  std::vector<Button*> tiles;
  for (int i = 0; i < count; ++i) {
    // Placed by their centres, so the viewed tile grows about its middle.
    const float x = 78.f + float(i % 4) * 160.f, y = -74.f - float(i / 4) * 150.f;
    // Tile 5 falls in column 1 of row 1: x = 78 + 160 = 238 and y = -74 - 150 = -224. The fourth
    // column ends at 78 + 480 + 62 = 620, inside the 640 wide grid. Eight tiles fill the grid's
    // 300 height; index 8 would open a third row at y = -374.
    Image* tile = Panel(rt, "Tile" + std::to_string(i), &grid->transform(), {0, 1}, {x, y}, {124, 128}, kTile, 20);
    GetRect(&tile->gameObject())->pivot = {0.5f, 0.5f};
    auto* cell = tile->gameObject().AddComponent<CharacterCustomizationCell>();
    // This is the catalogue index, the same one that picks the portrait below, so cells must be
    // numbered in catalogue order.
    cell->myCharacterIndex = i;
    cell->customizationHandler = h;
    // Made before the portrait, so the green tint lies over the tile but behind the character.
    Image* selImg = Panel(rt, "Selected", &tile->transform(), {0.5f, 0.5f}, {0, 0}, {124, 128}, {0.3f, 0.85f, 0.4f, 0.55f}, 20);
    selImg->raycastTarget = false;
    GameObject* sel = &selImg->gameObject();
    cell->selectedOverlay = sel;
    Image* portrait = Panel(rt, "Portrait", &tile->transform(), {0.5f, 0.5f}, {0, 12}, {90, 90}, Color::White());
    portrait->sprite = catalogue->GetCharacterSprite(i);
    portrait->preserveAspect = true;
    // Decoration takes no pointer hits, which leaves them to the tile that carries the button.
    portrait->raycastTarget = false;
    cell->characterName = Label(rt, "Name", &tile->transform(), "", 22, {0.5f, 0}, {0, 4}, {124, 30});
    Image* rank = Panel(rt, "Rank", &tile->transform(), {1, 1}, {6, 6}, {40, 40}, kGold, 20);
    cell->rankThumbnail = &rank->gameObject();
    cell->rankInfo = Label(rt, "Level", &rank->transform(), "1", 24, {0.5f, 0.5f}, {0, 1}, {40, 40}, Color::White());
    Image* fresh = Panel(rt, "New", &tile->transform(), {0, 1}, {-6, 6}, {58, 28}, kRed, 14);
    Label(rt, "Caption", &fresh->transform(), "NEW", 18, {0.5f, 0.5f}, {0, 1}, {58, 28});
    cell->newThumbnail = &fresh->gameObject();
    Image* lock = Icon(rt, "Locked", &tile->transform(), "lock", {0.5f, 0.5f}, {0, 14}, {60, 60});
    cell->lockedOverlay = &lock->gameObject();
    cell->buttonClickSound = Sound(rt, "ButtonClick");
    auto* b = tile->gameObject().AddComponent<Button>();
    b->targetGraphic = tile;
    Ref<CharacterCustomizationCell> c(cell);
    b->onClick.AddListener([c] {
      if (auto* x = c.get()) x->OnSelect();
    });
    // Pushed in loop order, so customizationCells[i] belongs to character i.
    h->customizationCells.push_back(cell);
    tiles.push_back(b);
  }

  // The viewed character's stats.
  Image* stats = Panel(rt, "Stats", r, {0, 0}, {30, 20}, {640, 262}, kCard, 24);
  Transform* s = &stats->transform();
  h->characterNameText = Label(rt, "Name", s, "", 40, {0, 1}, {24, -14}, {380, 54});
  h->characterNameText->alignment = TextAnchor::MiddleLeft;
  Text* lv = Label(rt, "LevelCaption", s, "LEVEL", 26, {1, 1}, {-90, -18}, {120, 46}, kCream);
  lv->alignment = TextAnchor::MiddleRight;
  h->powerUpRankText = Label(rt, "Level", s, "1", 40, {1, 1}, {-24, -14}, {60, 54}, kGold);
  // One index k ties together the caption, the icon, the colour and the handler's bars,
  // previewBars and texts. Reordering one of these lists alone would show a stat under the wrong
  // name.
  const char* names[4] = {"HEALTH", "SPEED", "RANGE", "STAMINA"};
  const char* icons[4] = {"heart", "arrow", "bomb", "star"};
  const Color fills[4] = {{0.95f, 0.35f, 0.35f, 1}, {0.3f, 0.75f, 1.f, 1}, {1.f, 0.65f, 0.2f, 1}, {0.45f, 0.9f, 0.45f, 1}};
  for (int k = 0; k < 4; ++k) {
    // Rows step down by 44 from -80, so the fourth starts at -80 - 132 = -212 and ends at -252,
    // just inside the 262 high panel. A fifth would not fit.
    GameObject* row = Box(rt, names[k], s, {0, 1}, {20, -80.f - 44.f * float(k)}, {600, 40});
    Icon(rt, "Icon", &row->transform(), icons[k], {0, 0.5f}, {0, 0}, {34, 34});
    Text* n = Label(rt, "Caption", &row->transform(), names[k], 22, {0, 0.5f}, {44, 0}, {130, 34}, kCream, 0);
    n->alignment = TextAnchor::MiddleLeft;
    Panel(rt, "BarBg", &row->transform(), {0, 0.5f}, {176, 0}, {240, 22}, kBarBg, 11);
    Color soft = fills[k];
    soft.a = 0.45f;
    // The preview has the same rect as the fill and is created first, so it shows only where it
    // reaches past the solid bar. With a fill of 0.5 and a preview of 0.7, the soft colour is seen
    // from 120 to 168 of the 240 units.
    h->previewBars[k] = Bar(rt, "Preview", &row->transform(), {176, 0}, {240, 22}, soft);
    h->bars[k] = Bar(rt, "Fill", &row->transform(), {176, 0}, {240, 22}, fills[k]);
    h->valueTexts[k] = Label(rt, "Value", &row->transform(), "", 24, {1, 0.5f}, {-70, 0}, {110, 34});
    h->valueTexts[k]->alignment = TextAnchor::MiddleRight;
    h->previewTexts[k] = Label(rt, "Gain", &row->transform(), "", 22, {1, 0.5f}, {0, 0}, {66, 34}, kGreen);
    h->previewTexts[k]->alignment = TextAnchor::MiddleRight;
  }

  // The hints' dimming: under the purchase buttons, which the hints point at.
  GameObject* overlay = Stretch(rt, "TutorialOverlay", r);
  auto* dim = overlay->AddComponent<Image>();
  dim->color = {0, 0, 0, 0.35f};
  // The overlay only darkens; it does not itself stop presses on the tiles that lie under it.
  dim->raycastTarget = false;
  overlay->SetActive(false);

  // The purchase buttons, bottom right.
  Text* upPrice = nullptr;
  Text* unlockPrice = nullptr;
  Text* none = nullptr;
  // The buttons use three slots at heights 30, 140 and 250; at 92 high, that leaves 18 between
  // them. Select shares a slot with TryByAd, and Upgrade shares one with Unlock, so only one of
  // each pair may be visible at a time.
  Button* select = ActionButton(rt, "Select", r, {-40, 140}, kGreen, "SELECT", nullptr, &none);
  Button* upgrade = ActionButton(rt, "Upgrade", r, {-40, 30}, kOrange, "UPGRADE", "coin", &upPrice);
  Button* unlock = ActionButton(rt, "Unlock", r, {-40, 30}, kPurple, "UNLOCK", "gem", &unlockPrice);
  Button* tryAd = ActionButton(rt, "TryByAd", r, {-40, 140}, kBlue, "TRY (AD)", nullptr, &none);
  Button* tryLocked = ActionButton(rt, "TryLocked", r, {-40, 250}, kBlue, "TRY", nullptr, &none);
  h->selectBtn = select;
  h->upgradeBtn = upgrade;
  h->unlockBtn = unlock;
  h->tryByRadUnlockedCharacter = tryAd;
  h->tryByRadLockedCharacter = tryLocked;
  // These two labels are filled only because their buttons were given a price icon above.
  h->updatePowerFee = upPrice;
  h->unlockCharacterFee = unlockPrice;
  select->onClick.AddListener([self] {
    if (auto* x = self.get()) x->SelectCharacter();
  });
  upgrade->onClick.AddListener([self] {
    if (auto* x = self.get()) x->UpdatePowerUp();
  });
  unlock->onClick.AddListener([self] {
    if (auto* x = self.get()) x->UnlockCharacter();
  });
  tryAd->onClick.AddListener([self] {
    if (auto* x = self.get()) x->UnlockCharactersByRad();
  });
  // All five start hidden, which keeps the shared slots free of overlaps until a button is
  // switched on for the viewed character.
  for (auto* b : {select, upgrade, unlock, tryAd, tryLocked}) b->gameObject().SetActive(false);

  // Bursts around the character for select, upgrade and unlock.
  auto* vfx = root->AddComponent<UiCharacterVfx>();
  const Color bursts[3] = {{0.4f, 1.f, 0.5f, 0.9f}, {1.f, 0.82f, 0.25f, 0.95f}, {0.75f, 0.5f, 1.f, 0.9f}};
  // The upgrade's stars sit in a ring around the character; the other two are one ring each.
  const Vec2 starAt[6] = {{140, 0}, {70, 121}, {-70, 121}, {-140, 0}, {-70, -121}, {70, -121}};
  for (int k = 0; k < 3; ++k) {
    // Both the name and the place in the list come from k as a UiCharVfxType, so the colours and
    // the k == 1 case must follow that enum's values. The offset of 230 moves the burst right of
    // the middle, where the close-up camera frames the character.
    GameObject* fx = Box(rt, std::string("Vfx") + ToString(UiCharVfxType(k)), r, {0.5f, 0.5f}, {230, 0}, {360, 360});
    if (k == 1) {
      // The six points lie 60 degrees apart at radius 140: 140 * cos 60 = 70 and 140 * sin 60 is
      // about 121. A 70 wide star then reaches 175 from the centre, inside the box's half width of
      // 180.
      for (const Vec2& at : starAt) Icon(rt, "Star", &fx->transform(), "star", {0.5f, 0.5f}, at, {70, 70}, bursts[k]);
    } else {
      Icon(rt, "Ring", &fx->transform(), "ring", {0.5f, 0.5f}, {0, 0}, {340, 340}, bursts[k]);
    }
    fx->SetActive(false);
    vfx->charUiVfxList.push_back(fx);
  }

  Text* toast = Label(rt, "Toast", r, "", 34, {0.5f, 1}, {0, -130}, {900, 46}, Color::White(), 3);
  // Hidden by its alpha while the object itself stays active.
  toast->color.a = 0;
  toast->gameObject().AddComponent<Toast>()->NoAdsText = toast;

  // The charges fly from the balance to the button that spent them.
  GameObject* coinPile = ui_build::CurrencyPile(rt, r, "CoinPile", "coin", 8, 7, 10, 40, 44);
  GameObject* gemPile = ui_build::CurrencyPile(rt, r, "GemPile", "gem", 6, 11, 10, 40, 44);
  auto* fx = root->AddComponent<CurrencyAnimationHandler>();
  fx->playerInventoryManager = profile;
  // The counters are read from the handler here, so both BalancePill calls must have run before.
  // The order of this list is coins, then gems.
  fx->currencySettingsList = {ui_build::FlyIn(rt, CurrencyType::Coins, coinPile, h->_coinsText.get(), "CoinTick", "Customization"),
                              ui_build::FlyIn(rt, CurrencyType::Gems, gemPile, h->_gemsText.get(), "GemTick", "Customization")};
  h->currencyHandler = fx;
  h->coinsStart = coinIcon;
  h->gemsStart = gemIcon;
  // A charge ends on the button that took it: upgrades are paid in coins and unlocks in gems,
  // matching the price icons above.
  h->coinsTarget = GetRect(&upgrade->gameObject());
  h->gemsTarget = GetRect(&unlock->gameObject());

  // The hints, over everything.
  auto* tut = root->AddComponent<PowerupTutorial>();
  // Makes a hidden pointing hand as a child of its button, so it moves with the button and cannot
  // be seen while the button is inactive. The scale swings between its starting size and 1.15
  // without end, 0.45 s each way.
  auto hand = [&](const char* name, Button* over) {
    Image* img = Icon(rt, name, &over->transform(), "hand", {0.5f, 0.5f}, {40, -22}, {76, 76});
    tween::DOScale(img->transform(), 1.15f, 0.45f).SetLoops(-1, tween::LoopType::Yoyo).SetUpdate(true);
    img->gameObject().SetActive(false);
    return &img->gameObject();
  };
  tut->tutorialOverly = overlay;
  tut->upgrade = upgrade;
  tut->selectButton = select;
  tut->backBtn = back;
  tut->powerupHandTutorial = hand("UpgradeHand", upgrade);
  tut->dailyGiftHandTutorial = hand("SelectHand", select);
  tut->goBackHandTutorial = hand("BackHand", back);
  tut->onMenuTutorial = Asset<GameEvent>(rt, "Events/onMenuTutorial");
  // In the order the hints expect: entry 7, which the select hint puts away, is the spare
  // try-out button that never shows anyway.
  std::vector<Button*> ordered{back, select, upgrade, unlock, tryAd};
  // BalancePill ran for coins and then gems, so these become entries 5 and 6, and the spare button
  // after them lands on entry 7. A third shop button would break that position.
  for (auto& g : h->shopButtons) ordered.push_back(g->GetComponent<Button>());
  ordered.push_back(tryLocked);
  // The tiles come last and start at entry 8, so character i is entry 8 + i whatever the size of
  // the catalogue.
  ordered.insert(ordered.end(), tiles.begin(), tiles.end());
  for (auto* b : ordered) tut->characterCustomisationButtons.push_back(b);

  Image* bg = shade;
  // The shade was authored at alpha 0.55; it is cleared here and faded back to that same value, so
  // the two numbers have to be changed together.
  bg->color.a = 0;
  DOFade(*bg, 0.55f, 0.2f);
  return root;
}

}  // namespace

void RegisterCustomizationPopup() { Templates::Register("Popups/CharacterCustomization", CustomizationPopup); }

// Puts the character on `stage` and links its spawner, poses and cameras. `menuCamera` may be
// null: the close-up then keeps the Camera defaults and the pose has no menu camera to switch to.
GameObject* BuildMenuCharacter(Runtime& rt, Transform* stage, GameObject* menuCamera) {
  auto profile = Asset<PlayerInventoryManager>(rt, "StartingProfile");
  auto catalogue = Asset<CharactersData>(rt, "Characters");
  // Comes before ShowCharacter below, so the character templates are registered by the time one is
  // shown.
  RegisterCharacterTemplates();
  GameObject* body = rt.CreateObject("MenuCharacter", stage);
  auto* anim = body->AddComponent<animation::Animator>();
  anim->SetController(animation::CharacterController());
  auto* spawner = body->AddComponent<UiCharacterSpawner>();
  spawner->baseTransform = body;
  spawner->charactersData = catalogue;
  spawner->playerInventoryManager = profile;
  spawner->updateCurrentCharacter = Asset<GameEventWithInt>(rt, "Events/updateCurrentCharacter");
  // One entry per catalogue character in catalogue order, even where two share an animation style,
  // so a character's index also finds its overrides.
  for (const auto& m : catalogue->allCharacters)
    spawner->animatorOverrideControllers.push_back(animation::CharacterOverrides(m.model.animationStyle));
  // Shown at once; the spawner's start shows it again for whatever the profile holds then.
  const int index = profile->GetCurrentCharacterIndex();
  // An index outside the catalogue is skipped: with 8 characters, 0 to 7 are shown at once, while
  // -1 or 8 leaves the body without a model for now.
  if (index >= 0 && index < catalogue->GetCharactersCount()) spawner->ShowCharacter(index);

  // The close-up frames the character right of the screen's middle, clear of the screen's panels.
  GameObject* closeUp = rt.CreateObject("CustomizationCamera");
  // The position is set before LookAt, which aims from where the camera stands. The target is 0.75
  // lower and 5.6 ahead, a downward tilt of about 8 degrees.
  closeUp->transform().SetPosition({-1.5f, 1.75f, -5.6f});
  closeUp->transform().LookAt({-1.25f, 1.0f, 0});
  auto* cam = closeUp->AddComponent<Camera>();
  // Copying these settings keeps the backdrop and the zoom from jumping when the view changes
  // between the two cameras.
  if (auto* main = menuCamera ? menuCamera->GetComponent<Camera>() : nullptr) {
    cam->clearFlags = main->clearFlags;
    cam->backgroundColor = main->backgroundColor;
    cam->fieldOfView = main->fieldOfView;
  }
  // Left off so that it does not render alongside the menu's camera until the customization pose
  // needs it.
  closeUp->SetActive(false);
  GameObject* pose = rt.CreateObject("MainMenuAnim", &body->transform());
  auto* anims = pose->AddComponent<MenuAnimation>();
  anims->mainMenuVCams = menuCamera;
  anims->customizationVCam = closeUp;
  auto* handler = body->AddComponent<MenuCharAnimHandler>();
  handler->menuAnimations.push_back(anims);
  return body;
}

}  // namespace scenes
