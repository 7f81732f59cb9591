/*
 * Builds the result screen shown after a match and registers its build function. Small helpers
 * make nodes, texts, images and buttons; the main function arranges them into a header, a reward
 * card, two buttons and a top row. It then hands pointers to three components: GameEndHandler for
 * the result, CurrencyAnimationHandler for the flying coins and gems, and GameEndUiAnimation for
 * the entrance. Creation order matters, because later siblings draw over earlier ones and one
 * lookup goes by child index. The rank must be set before the build, which reads it once.
 */
#include "scenes/templates/LevelEndPopup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/variables/Int.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/Ui.h"
#include "frontend/Toast.h"
#include "frontend/UiBehaviours.h"
#include "input/AutoPlayer.h"
#include "progression/AvatarData.h"
#include "progression/CharactersData.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/GameEndHandler.h"
#include "progression/GameEndUiAnimation.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;

namespace {

// Canvas units the screen's content moves right to leave the left part to the character.
constexpr float kContentShift = 170;


// Gold and coral are also passed to the handler as the banner colours for victory and defeat;
// green and blue belong to the two buttons.
const Color kGold{1.f, 0.78f, 0.2f, 1}, kCoral{0.96f, 0.4f, 0.33f, 1}, kGreen{0.27f, 0.78f, 0.38f, 1},
    kBlue{0.2f, 0.5f, 0.95f, 1};

// The pivot is always the centre, so `pos` is the offset of the element's middle from the anchor.
// A 72-high pill anchored to the top at y = -52 therefore spans 16 to 88 units below the edge.
GameObject* Node(Runtime& rt, const char* name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* go = CreateUiObject(rt, name, parent);
  GetRect(go)->Place(anchor, pos, size);
  GetRect(go)->pivot = {0.5f, 0.5f};
  return go;
}

Text* AddText(Runtime& rt, Transform* parent, const char* name, Vec2 pos, Vec2 size, const std::string& s, float fontSize,
              Color c, bool outline = true, Vec2 anchor = {0.5f, 0.5f}) {
  auto* t = Node(rt, name, parent, anchor, pos, size)->AddComponent<Text>();
  t->text = s;
  t->fontSize = fontSize;
  t->color = c;
  t->bold = true;
  t->alignment = TextAnchor::MiddleCenter;
  if (outline) {
    auto* o = t->gameObject().AddComponent<Outline>();
    o->effectColor = {0, 0, 0, 0.45f};
    o->effectDistance = {2, -3};
  }
  return t;
}

Image* AddImage(Runtime& rt, Transform* parent, const char* name, Vec2 pos, Vec2 size, Color c, const char* sprite = nullptr,
                float radius = 0, Vec2 anchor = {0.5f, 0.5f}) {
  auto* img = Node(rt, name, parent, anchor, pos, size)->AddComponent<Image>();
  img->color = c;
  img->cornerRadius = radius;
  if (sprite) img->SetSprite(sprite);
  // Images ignore taps unless the caller turns this back on, so decoration laid over a button
  // cannot take its presses.
  img->raycastTarget = false;
  return img;
}

// Sizes follow the button's height. At 340 by 104 with an icon, the disc is about 64 across and
// centred at x = -170 + 57 = -113, while the caption moves about 44 to the right and drops from
// size 41.6 to 37.4 to make room.
Button* AddButton(Runtime& rt, Transform* parent, const char* name, Vec2 pos, Vec2 size, Color c, const std::string& caption,
                  const char* icon) {
  // Made before the button's face, as an earlier sibling, so that it lies underneath with 7 units
  // showing below.
  Image* shadow = AddImage(rt, parent, "Shadow", pos + Vec2(0, -7), size, {0, 0, 0, 0.25f}, nullptr, size.y * 0.32f);
  (void)shadow;
  Image* bg = AddImage(rt, parent, name, pos, size, c, nullptr, size.y * 0.32f);
  bg->raycastTarget = true;
  auto* b = bg->gameObject().AddComponent<Button>();
  b->targetGraphic = bg;
  float textX = 0;
  if (icon) {
    // The ad badge: a play sign on a white disc.
    Image* disc = AddImage(rt, &bg->transform(), "AdBadge", {-size.x / 2 + size.y * 0.55f, 0}, {size.y * 0.62f, size.y * 0.62f},
                           Color::White(), "circle");
    // Tinted with the button's own colour, so the sign looks cut out of the white disc.
    AddImage(rt, &disc->transform(), "Play", {3, 0}, {size.y * 0.36f, size.y * 0.36f}, c, icon);
    textX = size.y * 0.42f;
  }
  AddText(rt, &bg->transform(), "Text", {textX, 0}, {size.x - 30, size.y}, caption, size.y * (icon ? 0.36f : 0.4f), Color::White());
  return b;
}

// A medal on a two-coloured ribbon, drawn in code like the game's other icons.
SpritePtr MedalSprite(const char* name, Color face, Color rim) {
  // The picture is N by N pixels with four bytes each. Filling it with zeros makes every pixel
  // start transparent, so whatever the shapes miss stays clear.
  constexpr int N = 160;
  ImageData img;
  img.width = img.height = N;
  img.rgba.assign(size_t(N * N * 4), 0);
  // Lays colour `c` over the pixel with coverage `a`; the alpha inside `c` is not used. Colour is
  // stored unmultiplied, hence the division by the resulting alpha `oa`. Half coverage on an empty
  // pixel gives oa = 0.5 and keeps the full colour: src * 0.5 / 0.5.
  auto blend = [&](int x, int y, Color c, float a) {
    if (a <= 0) return;
    uint8_t* p = &img.rgba[size_t((y * N + x) * 4)];
    float da = p[3] / 255.f, oa = a + da * (1 - a);
    for (int k = 0; k < 3; ++k) {
      // Reads r, g and b by index, which needs them to lie in that order, side by side, in Color.
      float src = (&c.r)[k], dst = p[k] / 255.f;
      p[k] = uint8_t(std::clamp((src * a + dst * da * (1 - a)) / std::max(oa, 1e-5f), 0.f, 1.f) * 255.f + 0.5f);
    }
    p[3] = uint8_t(oa * 255.f + 0.5f);
  };
  const Vec2 centre{80, 94};
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Samples the middle of the pixel. Row 0 is the top edge, so y grows downwards here, unlike
      // in the canvas positions.
      Vec2 q{x + 0.5f, y + 0.5f};
      // Ribbon tails from the top edge into the medal.
      for (int side = -1; side <= 1; side += 2) {
        Vec2 a{80.f + side * 34.f, 0}, b{80.f + side * 8.f, 80};
        Vec2 ab = b - a, aq = q - a;
        // Nearest point on the ribbon's centre line, clamped to its two ends. Taking 15 from the
        // distance gives a band 30 wide with round ends; the lower end lies well inside the medal,
        // which is painted over it.
        float t = std::clamp(glm::dot(aq, ab) / glm::dot(ab, ab), 0.f, 1.f);
        float d = glm::length(aq - ab * t) - 15.f;
        Color rc = side < 0 ? Color{0.2f, 0.45f, 0.95f, 1} : Color{0.92f, 0.25f, 0.3f, 1};
        // Turns distance into coverage with a soft edge one pixel wide: d = -0.5 is solid, 0 is
        // half, 0.5 is nothing. The rim and the face use the same formula.
        blend(x, y, rc, std::clamp(0.5f - d, 0.f, 1.f));
      }
      float r = glm::length(q - centre);
      // The rim is a full disc of radius 62, and the face of radius 50 goes on top, leaving a ring
      // 12 wide. Swapping the two would hide the face.
      blend(x, y, rim, std::clamp(0.5f - (r - 62.f), 0.f, 1.f));
      Color f = face;
      // At the top of the face (y = 44) the factor is 1.25, at the bottom (y = 144) it is 0.75.
      // The brightened channels are capped at 1 on the next line.
      float shade = 1.f + 0.25f * (centre.y - q.y) / 50.f;  // lit from above
      f = {std::min(1.f, f.r * shade), std::min(1.f, f.g * shade), std::min(1.f, f.b * shade), 1};
      blend(x, y, f, std::clamp(0.5f - (r - 50.f), 0.f, 1.f));
    }
  return Sprites::FromImage(name, std::move(img));
}

// One currency row of the reward card: label, icon, amount.
struct Row {
  Text* label;
  Image* icon;
  Text* amount;
};
// `label` is both the visible word and the stem of the object names, so "COINS" also yields
// "COINSIcon" and "COINSAmount". The x values 60 and 330 are repeated as end positions of the
// entrance animation and must change with it.
Row RewardRow(Runtime& rt, Transform* card, const char* label, const char* sprite, float y) {
  Row r;
  r.label = AddText(rt, card, label, {60, y}, {220, 60}, label, 34, {0.78f, 0.85f, 1.f, 1}, false);
  r.label->alignment = TextAnchor::MiddleLeft;
  r.icon = AddImage(rt, card, (std::string(label) + "Icon").c_str(), {205, y}, {68, 68}, Color::White(), sprite);
  r.amount = AddText(rt, card, (std::string(label) + "Amount").c_str(), {330, y}, {170, 70}, "0", 54, Color::White());
  r.amount->alignment = TextAnchor::MiddleLeft;
  return r;
}

// A balance at the top: the icon first (it pulses when a fly-in lands), then the number.
Text* BalancePill(Runtime& rt, Transform* root, const char* name, const char* sprite, float x) {
  Image* pill = AddImage(rt, root, name, {x, -52}, {250, 72}, {0.06f, 0.1f, 0.22f, 0.55f}, nullptr, 36, {0.5f, 1});
  // Must remain the pill's first child: the fly-in targets are found with GetChild(0) on the
  // parent of the returned text.
  AddImage(rt, &pill->transform(), "Icon", {-95, 0}, {66, 66}, Color::White(), sprite);
  Text* t = AddText(rt, &pill->transform(), "Count", {25, 0}, {170, 64}, "0", 40, Color::White());
  return t;
}

GameObject* LevelEndPopup(Runtime& rt) {
  auto& assets = rt.assets();
  // Has to exist: its name and its currency event are read below without a null check.
  auto profile = assets.Get<PlayerInventoryManager>("StartingProfile");

  GameObject* root = CreateUiObject(rt, "LevelEnd");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720};
  // Matching height alone keeps the canvas 720 units high on every screen and lets the width
  // follow: a 2:1 screen gets 1440 units.
  canvas->matchWidthOrHeight = 1;  // phones are wider, never shorter, than the layout
  GetRect(root)->Stretch();
  // Everything sits right of centre: the player's character stands on the left.
  GameObject* content = ui_build::Stretch(rt, "Content", &root->transform());
  // Moves the whole stretched layer without resizing it, so the positions below can be written as
  // if the layout were centred.
  GetRect(content)->anchoredPosition = {kContentShift, 0};
  Transform* R = &content->transform();

  // Soft light behind the card.
  AddImage(rt, R, "Glow", {0, 10}, {980, 640}, {1, 1, 1, 0.12f}, "circle");

  // Header ribbon with both titles; the handler shows one.
  Image* banner = AddImage(rt, R, "Header", {0, 205}, {640, 104}, kGold, nullptr, 30);
  AddImage(rt, &banner->transform(), "Shine", {0, 24}, {600, 40}, {1, 1, 1, 0.18f}, nullptr, 20);
  GameObject* victory = &AddText(rt, &banner->transform(), "Victory", {0, 0}, {620, 100}, "VICTORY!", 66, Color::White())->gameObject();
  GameObject* failed = &AddText(rt, &banner->transform(), "Failed", {0, 0}, {620, 100}, "DEFEATED", 66, Color::White())->gameObject();

  // The reward card: medal on the left, the two currencies on the right.
  GameObject* container = Node(rt, "RewardContainer", R, {0.5f, 0.5f}, {0, -10}, {760, 290});
  AddImage(rt, &container->transform(), "CardShadow", {0, -8}, {760, 290}, {0, 0, 0, 0.22f}, nullptr, 40);
  Image* card = AddImage(rt, &container->transform(), "Card", {0, 0}, {760, 290}, {0.1f, 0.14f, 0.26f, 0.93f}, nullptr, 40);
  card->gameObject().AddComponent<RectMask2D>();  // labels slide in from the card's edges
  Transform* C = &card->transform();
  Image* medal = AddImage(rt, C, "Rank", {-230, 0}, {160, 160}, Color::White());
  Text* medalNumber = AddText(rt, &medal->transform(), "Number", {0, -14}, {100, 90}, "1", 64, {0.35f, 0.22f, 0.05f, 1}, false);
  // Shares the medal's centre at (-230, 0), so only one of the two should be visible at a time;
  // the choice for these words is made near the end.
  Text* noMedal = AddText(rt, C, "NoMedal", {-230, 0}, {260, 120}, "Better luck\nnext time!", 32, {1, 0.8f, 0.75f, 1}, false);
  AddText(rt, C, "RewardTitle", {110, 102}, {420, 50}, "REWARD", 30, {1, 0.85f, 0.35f, 1}, false);
  Row coinsRow = RewardRow(rt, C, "COINS", "coin", 30);
  Row gemsRow = RewardRow(rt, C, "GEMS", "gem", -65);

  // The two ways out.
  GameObject* buttons = Node(rt, "Buttons", R, {0.5f, 0.5f}, {0, -245}, {760, 120});
  Button* doubleBtn = AddButton(rt, &buttons->transform(), "DoubleReward", {-185, 0}, {340, 104}, kGreen, "2X REWARD", "play");
  // Only the caption depends on this; the button and its wiring are the same either way.
  const bool menu = rt.scenes().Has("MainMenu");
  Button* homeBtn = AddButton(rt, &buttons->transform(), "Home", {185, 0}, {340, 104}, kBlue, menu ? "HOME" : "CONTINUE", nullptr);

  // The top row: who played, then the balances, gems then coins as on every screen that shows
  // both. The whole row stays right of the character, whose raised arms reach the top.
  Text* coinsBalance = BalancePill(rt, R, "CoinsBalance", "coin", 315);
  Text* gemsBalance = BalancePill(rt, R, "GemsBalance", "gem", 50);
  Image* who = AddImage(rt, R, "PlayerName", {-240, -52}, {300, 72}, {0.06f, 0.1f, 0.22f, 0.55f}, nullptr, 36, {0.5f, 1});
  Image* portrait = AddImage(rt, &who->transform(), "Avatar", {-108, 0}, {60, 60}, Color::White(), "circle");
  portrait->gameObject().AddComponent<RoundMask>();
  auto* avatar = portrait->gameObject().AddComponent<AvatarData>();
  avatar->avatarImage = portrait;
  avatar->charactersData = assets.Get<CharactersData>("Characters");
  avatar->playerInventoryManager = profile;
  // The name is read once, while the popup is being built.
  Text* shownName = AddText(rt, &who->transform(), "Name", {28, 0}, {206, 60}, profile->GetName(), 34, Color::White());
  shownName->alignment = TextAnchor::MiddleLeft;
  shownName->bestFit = true;
  shownName->minSize = 18;
  // Without wrapping, a long name stays on one line and shrinks, down to size 18.
  shownName->wrap = false;

  // The toast line, over everything below the header.
  Text* toastText = AddText(rt, R, "Toast", {0, -165}, {900, 56}, "", 36, Color::White());
  // Starts fully transparent; the Toast component is given this text to show its line.
  toastText->color.a = 0;
  toastText->gameObject().AddComponent<Toast>()->NoAdsText = toastText;

  // Fly-in piles and the helpers they fly between.
  GameObject* coinPile = ui_build::CurrencyPile(rt, R, "CoinPile", "coin", 20, 7, 18, 60, 58);
  GameObject* gemPile = ui_build::CurrencyPile(rt, R, "GemPile", "gem", 12, 11, 18, 60, 58);
  GameObject* fx = rt.CreateObject("CurrencyAnimation");
  auto* anim = fx->AddComponent<CurrencyAnimationHandler>();
  anim->playerInventoryManager = profile;
  // Gathers what one currency needs for its fly-in. Each call makes its own Spawn and Target
  // nodes, so coins and gems never share a position. The nodes have equal names in both calls, so
  // use the pointers and not a search by name.
  auto settings = [&](CurrencyType type, GameObject* pile, Text* counter, const char* sound) {
    CurrencySettings s;
    s.currencyType = type;
    s.pileOfCurrency = pile;
    s.counter = counter;
    s.currencySound = SoundMetaData::Authored(assets, sound);
    s.SpawnTransform = GetRect(Node(rt, "Spawn", R, {0.5f, 0.5f}, {0, 0}, {10, 10}));
    s.targetTransform = GetRect(Node(rt, "Target", R, {0.5f, 0.5f}, {0, 0}, {10, 10}));
    return s;
  };
  anim->currencySettingsList = {settings(CurrencyType::Coins, coinPile, coinsBalance, "CoinTick"),
                                settings(CurrencyType::Gems, gemPile, gemsBalance, "GemTick")};

  auto* h = root->AddComponent<GameEndHandler>();
  // Also read below to decide on the "no medal" words, where a missing variable counts as rank 0.
  h->playerRank = assets.Get<BaseArchitecture::Variables::Int>("Variables/playerRank");
  h->currentLevel = assets.Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel");
  h->playerInventoryManager = profile;
  h->updateCurrency = profile->updateCurrency;
  // Two pairs of numbers are easily confused: these are the balances in the top row, while
  // CoinsShow and GemsShow are the amounts won, on the card.
  h->playerCoins = coinsBalance;
  h->playerGems = gemsBalance;
  h->CoinsShow = coinsRow.amount;
  h->GemsShow = gemsRow.amount;
  h->victoryUiHeader = victory;
  h->failedUiHeader = failed;
  h->containerHeader = banner;
  h->victoryBanner = kGold;
  h->failedBanner = kCoral;
  h->rank = medal;
  h->rankNumber = medalNumber;
  h->winner = MedalSprite("medal_gold", {1.f, 0.8f, 0.2f, 1}, {0.85f, 0.55f, 0.1f, 1});
  h->secondRunnerUp = MedalSprite("medal_silver", {0.86f, 0.89f, 0.95f, 1}, {0.58f, 0.63f, 0.72f, 1});
  h->thirdRunnerUp = MedalSprite("medal_bronze", {0.93f, 0.6f, 0.36f, 1}, {0.66f, 0.37f, 0.18f, 1});
  h->doubleReward = doubleBtn;
  h->homeButton = homeBtn;
  h->buttonsParent = buttons;
  h->levelWinSfx = SoundMetaData::Authored(assets, "Win");
  h->levelFailSfx = SoundMetaData::Authored(assets, "Fail");
  h->ButtonClickSound = SoundMetaData::Authored(assets, "ButtonClick");
  // The flight runs from the icon in the reward row to the icon in the matching balance pill.
  h->spawnCoinsAnimationPosition = GetRect(&coinsRow.icon->gameObject());
  h->spawnGemsAnimationPosition = GetRect(&gemsRow.icon->gameObject());
  h->targetCoinsAnimationPosition = GetRect(&coinsBalance->transform().parent()->GetChild(0)->gameObject());
  h->targetGemsAnimationPosition = GetRect(&gemsBalance->transform().parent()->GetChild(0)->gameObject());
  h->Type = CurrencyAnimationType::Original;
  // Nobody presses a button in an autoplay demo: take the reward and play on.
  if (rt.GetSystem<AutoPlayer>()) h->autoHomeAfter = 4;
  auto* entrance = container->AddComponent<GameEndUiAnimation>();
  entrance->rewardContainer = container;
  entrance->coinLabel = GetRect(&coinsRow.label->gameObject());
  entrance->gemLabel = GetRect(&gemsRow.label->gameObject());
  entrance->coinAmount = GetRect(&coinsRow.amount->gameObject());
  entrance->gemAmount = GetRect(&gemsRow.amount->gameObject());
  entrance->coinIcon = &coinsRow.icon->gameObject();
  entrance->gemIcon = &gemsRow.icon->gameObject();
  entrance->buttonsParent = GetRect(buttons);
  // At 520 the 170-wide amount begins at 435, beyond the card's edge at 380, so the mask hides it
  // completely. The end values 60 and 330 repeat the places set in RewardRow.
  entrance->labelStartX = -420;
  entrance->labelEndX = 60;
  entrance->amountStartX = 520;
  entrance->amountEndX = 330;
  // At -560 the 120-high row has its top at -500, below the canvas's lower edge at -360. The end
  // value repeats the y given to the Buttons node.
  entrance->buttonsStartY = -560;
  entrance->buttonsEndY = -245;

  // The "no medal" words stand in the medal's place on a failure.
  noMedal->gameObject().SetActive(!RewardForRank(h->playerRank ? h->playerRank->Value : 0).victory);

  // The match ended under a dark curtain; the result lifts it rather than cutting to bright.
  GameObject* curtainGo = ui_build::Stretch(rt, "Curtain", &root->transform());
  // The curtain is a child of the root, not of the shifted content, so it covers the full screen,
  // and being added last it lies over everything else there.
  auto* curtain = curtainGo->AddComponent<Image>();
  curtain->color = {0, 0, 0, 0.8f};
  // Lets taps through, so the buttons already work during the half-second fade.
  curtain->raycastTarget = false;
  auto* lift = curtainGo->AddComponent<FadeOutPanel>();
  lift->targetImage = curtain;
  // False selects fading out: the curtain goes from its 0.8 alpha towards clear.
  lift->isFadingIn = false;
  lift->startDelay = 0;
  lift->fadeDuration = 0.5f;
  return root;
}

}  // namespace

// Passes the build function itself, not a finished popup, so registering creates no objects from
// this template.
void RegisterLevelEndPopup() { Templates::Register(level_end_paths::LevelEnd, LevelEndPopup); }

}  // namespace scenes
