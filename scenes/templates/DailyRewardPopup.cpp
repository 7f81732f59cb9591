/*
 * Builds the daily gift popup: a card with one tile per day of the reward ladder, claim buttons, a
 * countdown, the balances, the coin and gem fly-in and the first-time hint. The builder stores
 * each part in a single handler component, and the close and claim clicks call back into it. The
 * fly-in reports to the handler through an event both hold, and the handler's onClaimed callback
 * tells the hint that a gift was taken. The tiles must exist before the hint collects their
 * buttons, and the balances before the fly-in takes their labels.
 */
#include "scenes/templates/DailyRewardPopup.h"

#include <string>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "frontend/DailyGiftHandler.h"
#include "frontend/DailyGiftTutorial.h"
#include "frontend/Toast.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/DailyGiftLadder.h"
#include "progression/DailyGiftMeta.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Events::GameEventWithBool;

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
using ui_build::palette::kRed;
// Tiles repeat every 150 + 14 = 164 units. Seven days take 7 * 150 + 6 * 14 = 1134, which fits the
// 1180 wide row; eight would need 1298.
constexpr float kTileW = 150, kTileH = 190, kGap = 14;

// An asset that cannot be loaded is logged and comes back as null, so the popup can still be
// built; code that uses the result has to allow for null.
template <class T>
std::shared_ptr<T> Asset(Runtime& rt, const std::string& path) {
  try {
    return rt.assets().Get<T>(path);
  } catch (const AssetError& e) {
    Log::Errorf("[DailyGift] {}", e.what());
    return nullptr;
  }
}

// The icon first: the fly-in pulses the counter's first sibling.
Text* BalancePill(Runtime& rt, Transform* parent, const char* name, const char* sprite, Vec2 pos, RectTransform** icon) {
  Image* pill = Panel(rt, name, parent, {1, 1}, pos, {230, 70}, kWell, 35);
  GetRect(&pill->gameObject())->pivot = {1, 1};
  *icon = GetRect(&Icon(rt, "Icon", &pill->transform(), sprite, {0, 0.5f}, {8, 0}, {64, 64})->gameObject());
  Text* amount = Label(rt, "Amount", &pill->transform(), "0", 40, {0, 0.5f}, {80, 0}, {140, 60});
  amount->alignment = TextAnchor::MiddleLeft;
  // A long balance shrinks to fit its 140 wide box, down to size 22, instead of running out of the
  // pill.
  amount->bestFit = true;
  amount->minSize = 22;
  return amount;
}

// Builds the look of one day and returns pointers to the parts that change later. It sets no
// claimed, due or locked state: both marks are left active, and the owner of the returned Tile has
// to choose between them.
DailyGiftHandler::Tile DayTile(Runtime& rt, Transform* row, int index, int count, const DailyGiftDay& gift) {
  DailyGiftHandler::Tile t;
  const float x = (float(index) - float(count - 1) * 0.5f) * (kTileW + kGap);
  // The row is centred on x = 0. With 7 days, day 1 has index 0 and sits at (0 - 3) * 164 = -492,
  // day 4 at 0 and day 7 at 492; an even count puts the middle gap on the centre.
  GameObject* root = Box(rt, "Day" + std::to_string(index + 1), row, {0.5f, 0.5f}, {x, 0}, {kTileW, kTileH});
  Transform* r = &root->transform();
  auto* bg = root->AddComponent<Image>();
  auto* button = root->AddComponent<Button>();
  button->targetGraphic = bg;
  button->colors.disabledColor = Color::White();  // a locked tile keeps its own look
  // The reward: coins always, gems on the days that give some.
  const bool gems = gift.gems > 0;
  Image* coin = Icon(rt, "Coin", r, "coin", {0.5f, 0.5f}, {0, gems ? 22.f : 8.f}, {70, 70});
  (void)coin;
  Text* coins = Label(rt, "Coins", r, std::to_string(gift.coins), 34, {0.5f, 0.5f}, {0, gems ? -26.f : -44.f}, {140, 40},
                      Color::White(), 2);
  // Made for every day and switched off below when there are no gems, so the Tile's gem fields are
  // set in either case.
  GameObject* gemsRow = Box(rt, "GemsRow", r, {0.5f, 0}, {0, 12}, {140, 40});
  Icon(rt, "Gem", &gemsRow->transform(), "gem", {0, 0.5f}, {22, 0}, {38, 38});
  Text* gemText = Label(rt, "Gems", &gemsRow->transform(), "+" + std::to_string(gift.gems), 30, {0, 0.5f}, {64, 0},
                        {70, 40}, Color::White(), 2);
  gemText->alignment = TextAnchor::MiddleLeft;
  gemsRow->SetActive(gems);
  // The name tag across the top edge.
  Image* tag = Panel(rt, "Tag", r, {0.5f, 1}, {0, 18}, {kTileW + 16, 44}, Color::White());
  tag->raycastTarget = false;
  Text* day = Label(rt, "Day", &tag->transform(), "DAY " + std::to_string(index + 1), 26, {0.5f, 0.5f}, {0, 1}, {150, 40},
                    Color::White(), 2);
  // Taken: a green tick over a shade; locked: a padlock.
  GameObject* claimed = Stretch(rt, "Claimed", r);
  auto* shade = claimed->AddComponent<Image>();
  shade->color = {0.02f, 0.1f, 0.05f, 0.35f};
  shade->cornerRadius = 24;
  shade->raycastTarget = false;
  // Uses the coin's own offset, 22 with gems and 8 without, and at 74 wide it covers the 70 wide
  // coin.
  Image* badge = Icon(rt, "Badge", &claimed->transform(), "circle", {0.5f, 0.5f}, {0, gems ? 22.f : 8.f}, {74, 74}, kGreen);
  Icon(rt, "Check", &badge->transform(), "check", {0.5f, 0.5f}, {0, 0}, {50, 50});
  GameObject* locked = Box(rt, "Locked", r, {1, 1}, {-8, -32}, {34, 34});
  Icon(rt, "Lock", &locked->transform(), "lock", {0.5f, 0.5f}, {0, 0}, {34, 34}, {1, 1, 1, 0.85f});
  t.root = root;
  t.bg = bg;
  t.tag = tag;
  t.day = day;
  t.coins = coins;
  t.gems = gemText;
  t.gemsRow = gemsRow;
  t.claimedMark = claimed;
  t.lockMark = locked;
  t.button = button;
  return t;
}

GameObject* DailyRewardPopup(Runtime& rt) {
  GameObject* root = CreateUiObject(rt, "DailyReward");
  GetRect(root)->Stretch();
  Transform* r = &root->transform();
  auto* h = root->AddComponent<DailyGiftHandler>();
  Ref<DailyGiftHandler> self(h);
  h->rewards = Asset<DailyGiftRewards>(rt, daily_gift_paths::Rewards);
  h->dailyGiftMeta = Asset<DailyGiftMeta>(rt, daily_gift_paths::Meta);
  h->playerInventoryManager = Asset<PlayerInventoryManager>(rt, "StartingProfile");
  h->menuCharacterToggle = Asset<GameEventWithBool>(rt, "Events/menuCharacterToggle");
  h->updateCurrency = Asset<GameEvent>(rt, "Events/updateCurrency");

  Image* dim = Stretch(rt, "Backdrop", r)->AddComponent<Image>();
  dim->color = {0.03f, 0.05f, 0.12f, 0.8f};

  Image* card = Panel(rt, "Card", r, {0.5f, 0.5f}, {0, -40}, {1220, 600}, kCard, 44);
  Transform* c = &card->transform();
  // Title and subtitle share one parent, so the hint can treat the heading as a single object.
  GameObject* heading = Box(rt, "Heading", c, {0.5f, 1}, {0, -10}, {800, 130});
  Text* title = Label(rt, "Title", &heading->transform(), "DAILY GIFT", 64, {0.5f, 1}, {0, -4}, {800, 80}, Color::White(), 4);
  title->GetComponent<Outline>()->effectColor = {0.06f, 0.16f, 0.36f, 0.85f};
  Label(rt, "Subtitle", &heading->transform(), "Come back every day: each day's gift is bigger!", 28, {0.5f, 1}, {0, -84},
        {800, 40}, kCream, 2);

  Button* close = PillButton(rt, "Close", c, {1, 1}, {-18, -18}, {84, 84}, kRed);
  GetRect(&close->gameObject())->pivot = {1, 1};
  Icon(rt, "Icon", &close->transform(), "close", {0.5f, 0.5f}, {0, 0}, {44, 44});
  close->onClick.AddListener([self] {
    if (auto* s = self.get()) s->Close();
  });
  h->closeButton = close;

  GameObject* row = Box(rt, "Days", c, {0.5f, 0.5f}, {0, 10}, {1180, kTileH + 30});
  // Without the rewards asset the count is 0: the popup opens with no tiles, and everything else
  // is still built.
  const int count = h->rewards ? int(h->rewards->days.size()) : 0;
  for (int i = 0; i < count; ++i) {
    // Pushed in ladder order, so tiles[i] shows days[i] and is captioned with day i + 1.
    h->tiles.push_back(DayTile(rt, &row->transform(), i, count, h->rewards->days[size_t(i)]));
    // Every tile calls the same Claim and passes no day, so it is the handler that decides which
    // gift is paid, not the tile that was pressed.
    h->tiles.back().button->onClick.AddListener([self] {
      if (auto* s = self.get()) s->Claim();
    });
  }

  Button* claim = PillButton(rt, "Claim", c, {0.5f, 0}, {0, 36}, {380, 100}, kGreen);
  GetRect(&claim->gameObject())->pivot = {0.5f, 0};
  Label(rt, "Caption", &claim->transform(), "CLAIM", 50, {0.5f, 0.5f}, {0, 2}, {360, 90}, Color::White(), 3);
  claim->onClick.AddListener([self] {
    if (auto* s = self.get()) s->Claim();
  });
  h->claimButton = claim;

  // The claim buttons below it span 36 to 136 from the card's bottom edge, so 150 leaves 14
  // between them and the countdown.
  Text* wait = Label(rt, "Countdown", c, "", 32, {0.5f, 0}, {0, 150}, {700, 44}, kCream, 2);
  h->countdown = wait;
  // Stands in the same place as the claim button, so only one of the two should be visible at a
  // time.
  Button* early = PillButton(rt, "ClaimNext", c, {0.5f, 0}, {0, 36}, {520, 100}, kPurple);
  GetRect(&early->gameObject())->pivot = {0.5f, 0};
  Icon(rt, "Icon", &early->transform(), "play", {0, 0.5f}, {30, 0}, {56, 56});
  Text* earlyCaption = Label(rt, "Caption", &early->transform(), "TOMORROW'S GIFT NOW", 36, {0.5f, 0.5f}, {28, 2}, {420, 90},
                             Color::White(), 3);
  earlyCaption->bestFit = true;
  earlyCaption->minSize = 22;
  early->onClick.AddListener([self] {
    if (auto* s = self.get()) s->ClaimNextByRAd();
  });
  h->claimNextButton = early;

  // Parented to the root and not to the card, so the card's opening scale does not move the icons
  // that the coins and gems fly to.
  GameObject* balances = Stretch(rt, "Balances", r);
  RectTransform *coinIcon = nullptr, *gemIcon = nullptr;
  h->coinsBalance = BalancePill(rt, &balances->transform(), "Coins", "coin", {-24, -24}, &coinIcon);
  h->gemsBalance = BalancePill(rt, &balances->transform(), "Gems", "gem", {-270, -24}, &gemIcon);
  h->coinsTarget = coinIcon;
  h->gemsTarget = gemIcon;

  // The gift is stored before it flies, so the fly-in has no profile to pay into.
  GameObject* coinPile = ui_build::CurrencyPile(rt, r, "CoinPile", "coin", 10, 13, 10, 50, 52);
  GameObject* gemPile = ui_build::CurrencyPile(rt, r, "GemPile", "gem", 6, 17, 10, 40, 52);
  auto* fx = root->AddComponent<CurrencyAnimationHandler>();
  fx->currencySettingsList = {ui_build::FlyIn(rt, CurrencyType::Coins, coinPile, h->coinsBalance.get(), "CoinTick", "DailyGift"),
                              ui_build::FlyIn(rt, CurrencyType::Gems, gemPile, h->gemsBalance.get(), "GemTick", "DailyGift")};
  // Unlike the other events, this one is created here instead of being loaded by path, so it
  // belongs to this popup alone. The handler and the fly-in must hold the same object, or the
  // landing would go unheard.
  h->flyInLanded = std::make_shared<GameEventWithBool>();
  fx->ToggleRewardOverlayPanel = h->flyInLanded;
  h->currencyHandler = fx;

  Text* toast = Label(rt, "Toast", r, "", 36, {0.5f, 0}, {0, 20}, {1000, 50}, Color::White(), 3);
  toast->color.a = 0;
  toast->gameObject().AddComponent<Toast>()->NoAdsText = toast;

  // The hint's hand, over today's claim.
  Image* hand = Icon(rt, "TutorialHand", c, "hand", {0.5f, 0}, {150, -10}, {110, 110});
  hand->transform().SetLocalEulerAngles({0, 0, 20});
  // Bobs between -10 and 10 without end, half a second each way. The start height comes from the
  // icon's position above, so changing one end means checking the other.
  DOAnchorPosY(*GetRect(&hand->gameObject()), 10.f, 0.5f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
  hand->gameObject().SetActive(false);
  auto* hint = root->AddComponent<DailyGiftTutorial>();
  // The list holds close, then early, then the day tiles from entry 2 on. The main claim button is
  // left out, as it is the one the hand points at.
  hint->dailyGiftBtns = {close, early};
  for (auto& t : h->tiles) hint->dailyGiftBtns.push_back(t.button);
  hint->tutorialHand = &hand->gameObject();
  hint->heading = heading;
  hint->gift = h;
  Ref<DailyGiftTutorial> hintRef(hint);
  // The day number is ignored, since the hint only needs to know that a gift was taken. The Ref
  // covers the case where the hint is gone before the handler calls.
  h->onClaimed = [hintRef](int) {
    if (auto* t = hintRef.get()) t->GiftTaken();
  };

  dim->color.a = 0;
  // Returns to the 0.8 alpha the backdrop was authored with; the two values belong together.
  DOFade(*dim, 0.8f, 0.2f);
  card->transform().SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  // OutBack carries the card slightly past full size before it settles at 1, which gives the
  // opening its pop.
  tween::DOScale(card->transform(), 1.f, 0.22f).SetEase(tween::Ease::OutBack);
  return root;
}

}  // namespace

void RegisterDailyRewardPopup() { Templates::Register(daily_gift_paths::Popup, DailyRewardPopup); }

}  // namespace scenes
