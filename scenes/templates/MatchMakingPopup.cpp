/*
 * Builds the matchmaking lobby and the card dealt into its grid, wiring their parts into
 * MatchMakingHandler and PlayerCardData for use at run time. The lobby knows the card by its
 * template path, not by pointer, so both are registered together. Timing and softness values come
 * from one shared settings asset. The board and the back button are laid out in larger units and
 * shrunk by the same factor, each through its own parent.
 */
#include "scenes/templates/MatchMakingPopup.h"

#include "abilities/BotAbilitiesSO.h"
#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventListener.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "bots/AiBrain.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/Ui.h"
#include "match/LevelData.h"
#include "progression/CharactersData.h"
#include "progression/MatchMakingHandler.h"
#include "progression/PlayerCardData.h"
#include "progression/PlayerCardsSO.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;

namespace {

const Color kNight{0.06f, 0.09f, 0.19f, 0.94f};
const Color kCardBack{0.09f, 0.1f, 0.16f, 1.f};

// The lobby is laid out on a 1920 x 1080 board (the grid table's units), shrunk onto the menu's
// 720-high canvas.
constexpr float kBoardW = 1920, kBoardH = 1080, kBoardScale = 720.f / 1080.f;
// Shared by the card's root and the lobby's grid, so a dealt card keeps the proportions it was
// laid out with.
const Vec2 kCell{280, 320};

using namespace ui_build::palette;
using ui_build::Box;
using ui_build::Icon;
using ui_build::Label;
using ui_build::Panel;
using ui_build::Stretch;

// Stacks the face, the dark back and a flash as siblings. Later siblings draw over earlier ones,
// so the order of creation is the order of the layers. The root has no parent yet.
GameObject* PlayerCardTemplate(Runtime& rt) {
  // Required here: a failed load is not caught, unlike the lobby's optional sound.
  auto settings = rt.assets().Get<MatchMakingSettings>("MatchMaking");
  GameObject* root = Box(rt, "PlayerCard", nullptr, {0, 1}, {0, 0}, kCell);
  Transform* r = &root->transform();
  auto* card = root->AddComponent<PlayerCardData>();
  card->rectMask = root->AddComponent<RectMask2D>();
  card->maxSoftness = settings->maxSoftness;
  card->minSoftness = settings->minSoftness;
  card->duration = settings->softnessDuration;

  // The face: background art, portrait in a ring, name, level and ability.
  Image* bg = Icon(rt, "CardImage", r, "white", {0.5f, 0.5f}, {0, 0}, kCell);
  // The art fills the whole cell even when its proportions differ.
  bg->preserveAspect = false;
  bg->color.a = 0;  // no art until the card turns over
  GetRect(&bg->gameObject())->Stretch();
  card->cardImage = bg;
  GameObject* face = Stretch(rt, "PlayerImages", r);
  Transform* f = &face->transform();
  Image* frame = Icon(rt, "Frame", f, "circle", {0.5f, 1}, {0, -16}, {160, 160}, {1, 1, 1, 0.9f});
  // The frame, well and portrait are nested with shrinking sizes: 160, 146 and 138. That leaves a
  // 7-unit ring, then a 4-unit gap around the picture.
  Image* well = Icon(rt, "Well", &frame->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {146, 146}, {0.93f, 0.95f, 1.f, 1});
  card->characterImage = Icon(rt, "Character", &well->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {138, 138});
  card->characterImage->gameObject().AddComponent<RoundMask>();  // the square portrait stays inside its ring
  card->ability = Icon(rt, "Ability", f, "ability_damage", {1, 1}, {-14, -14}, {76, 76});
  Text* name = Label(rt, "Name", f, "", 34, {0.5f, 0}, {0, 92}, {256, 48});
  // Long names shrink from 34 down to 20 at the smallest to stay within 256 units.
  name->bestFit = true;
  name->minSize = 20;
  card->characterName = name;
  Image* badge = Panel(rt, "Level", f, {0.5f, 0}, {0, 24}, {150, 54}, kShade, 27);
  Text* lv = Label(rt, "Caption", &badge->transform(), "LV", 26, {0, 0.5f}, {16, 0}, {60, 44}, {0.85f, 0.88f, 0.95f, 1});
  lv->alignment = TextAnchor::MiddleCenter;
  card->rank = Label(rt, "Rank", &badge->transform(), "1", 38, {1, 0.5f}, {-16, 1}, {70, 50}, kGold);

  // The back: dark, with the seconds left inside a ring that empties.
  Image* back = Panel(rt, "BlackCardBg", r, {0.5f, 0.5f}, {0, 0}, kCell, kCardBack, 26);
  GetRect(&back->gameObject())->Stretch();
  Transform* b = &back->transform();
  Icon(rt, "Track", b, "ring", {0.5f, 0.5f}, {0, 26}, {160, 160}, {1, 1, 1, 0.12f});
  // Lies exactly over the faint track of the same size, so the track shows through wherever this
  // ring has emptied.
  Image* fill = Icon(rt, "TimerFiller", b, "ring", {0.5f, 0.5f}, {0, 26}, {160, 160}, kBlue);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Radial360;
  fill->fillOrigin = 2;
  fill->fillAmount = 1;
  card->timerFiller = fill;
  card->timerText = Label(rt, "Timer", b, "", 64, {0.5f, 0.5f}, {0, 28}, {150, 90});
  Label(rt, "Caption", b, "CONNECTING...", 26, {0.5f, 0}, {0, 54}, {260, 40}, {0.7f, 0.76f, 0.9f, 1}, 0);
  // The opaque back is active and drawn over the face, so a newly built card shows its back. Both
  // sides are handed over as whole objects, so each can be switched in one step.
  card->blackCardBg = &back->gameObject();
  card->playerImagesParent = face;
  card->portraitFrame = &frame->gameObject();

  Image* flash = Panel(rt, "Flash", r, {0.5f, 0.5f}, {0, 0}, kCell, Color::White(), 26);
  GetRect(&flash->gameObject())->Stretch();
  // The flash covers the whole card, so it must not take taps, and it stays inactive until the
  // card needs it.
  flash->raycastTarget = false;
  flash->gameObject().SetActive(false);
  card->flash = flash;
  // One group on the root lets the whole card fade together.
  root->AddComponent<CanvasGroup>();
  return root;
}

// Attaches the handler first, fills in its data, then builds the visible parts and hands over
// those it has to update. The background, board and back button are separate children of the root,
// because only the board is scaled as a panel and animated.
GameObject* MatchMakingPopup(Runtime& rt) {
  auto& assets = rt.assets();
  GameObject* root = Stretch(rt, "MatchMaking", nullptr);
  auto* lobby = root->AddComponent<MatchMakingHandler>();
  auto settings = assets.Get<MatchMakingSettings>("MatchMaking");
  lobby->countDownTime = settings->countDownTime;
  lobby->totalCharacterNames = settings->totalCharacterNames;
  lobby->currentLevel = assets.Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel");
  lobby->levelData = assets.Get<LevelData>("Levels");
  lobby->playerInventoryManager = assets.Get<PlayerInventoryManager>("StartingProfile");
  lobby->charactersData = assets.Get<CharactersData>("Characters");
  lobby->playerCardsSo = assets.Get<PlayerCardsSO>("PlayerCards");
  lobby->botAbilitiesSo = assets.Get<BotAbilitiesSO>(BotAbilitiesSO::kPath);
  lobby->aiBrains = assets.Get<AiBrains>("AiBrains");
  lobby->cacheAbilityCurrency = assets.Get<BaseArchitecture::Variables::Int>("Variables/cacheAbilityCurrency");
  lobby->menuCharacterToggle = assets.Get<BaseArchitecture::Events::GameEventWithBool>("Events/menuCharacterToggle");
  lobby->onMenuTutorial = assets.Get<BaseArchitecture::Events::GameEvent>("Events/onMenuTutorial");
  // A path, not an object: it must match the name under which the card template is registered.
  lobby->playerCard = lobby_paths::PlayerCard;
  // The sound is optional. If its asset fails to load, the lobby is still built and only a warning
  // is logged.
  try {
    lobby->connectedPlayerSound = SoundMetaData::Authored(assets, "PlayerConnected");
  } catch (const AssetError& e) {
    Log::Warningf("[MatchMaking] connected sound: {}", e.what());
  }

  // The menu popup steps aside while the lobby is up; backing out opens a fresh one.
  root->AddComponent<BaseArchitecture::Events::GameEventRaiserOnEnable>()->GameEvent =
      assets.Get<BaseArchitecture::Events::GameEvent>("Events/menuPanelDestroy");

  // The first child, so it draws behind the rest. It hangs on the root, not on the board, and
  // therefore covers the screen at any shape and ignores the board's opening animation. Stretch
  // replaces the zero size.
  Image* shade = Panel(rt, "Backdrop", &root->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, kNight);
  GetRect(&shade->gameObject())->Stretch();

  GameObject* board = Box(rt, "Board", &root->transform(), {0.5f, 0.5f}, {0, 0}, {kBoardW, kBoardH});
  board->transform().SetLocalScale(Vec3(kBoardScale, kBoardScale, 1));
  Transform* s = &board->transform();
  // The opening pop: the board starts at 0.6 and grows to about 0.667, where 1920 by 1080 becomes
  // 1280 by 720. OutBack runs slightly past the target before settling.
  board->transform().SetLocalScale(Vec3(kBoardScale * 0.9f, kBoardScale * 0.9f, 1));
  tween::DOScale(board->transform(), kBoardScale, 0.25f).SetEase(tween::Ease::OutBack);
  Label(rt, "Title", s, "FINDING PLAYERS", 84, {0.5f, 1}, {0, -36}, {1100, 110}, kCream, 4);
  lobby->connectingPlayers = Label(rt, "ConnectingPlayers", s, "Connected Players... ", 40, {0.5f, 1}, {0, -146},
                                   {900, 52}, {0.8f, 0.86f, 1.f, 1});

  GameObject* gridGo = Box(rt, "PlayerList", s, {0.5f, 1}, {0, -180}, {kBoardW, 800});
  RectTransform* gridRect = GetRect(gridGo);
  // With the pivot on the top edge, the position below places the list's top 150 units under the
  // board's top.
  gridRect->pivot = {0.5f, 1};
  gridRect->anchoredPosition = {0, -150};
  auto* grid = gridGo->AddComponent<GridLayoutGroup>();
  grid->cellSize = kCell;
  grid->spacing = {150, 30};
  // Four cards take 4 x 280 plus 3 x 150, or 1570 units; with 165 on the left, 185 remain on the
  // right. A fifth would start at 1885 and run off the 1920-wide board, so a larger match needs
  // new spacing.
  grid->padding.left = 165;
  // Pushes the cards to between 360 and 680 units below the board's top, clear of the countdown,
  // which begins at 930.
  grid->padding.top = 210;
  grid->constraint = GridConstraint::FixedRowCount;
  // A single row, however many cards are dealt.
  grid->constraintCount = 1;
  lobby->playerListGridLayout = grid;

  // The countdown at the bottom.
  Image* clock = Panel(rt, "Countdown", s, {0.5f, 0}, {0, 40}, {460, 110}, kShade, 55);
  Label(rt, "Caption", &clock->transform(), "MATCH STARTS IN", 30, {0.5f, 1}, {0, -10}, {440, 34},
        {0.85f, 0.88f, 0.95f, 1}, 0);
  // Empty until the handler writes the time into it.
  lobby->countdownText = Label(rt, "Time", &clock->transform(), "", 56, {0.5f, 0}, {0, 4}, {300, 62}, kGold, 3);

  // Back, in the screen's top left corner however wide the screen is.
  GameObject* corner = Box(rt, "Corner", &root->transform(), {0, 1}, {0, 0}, {320, 180});
  // The corner is not under the board, so it needs the same scale of its own to keep the button in
  // proportion to the rest.
  corner->transform().SetLocalScale(Vec3(kBoardScale, kBoardScale, 1));
  Image* backBg = Panel(rt, "BackButton", &corner->transform(), {0, 1}, {40, -36}, {200, 96}, kBlue, 48);
  auto* lip = backBg->gameObject().AddComponent<Outline>();
  lip->effectColor = {0, 0, 0, 0.3f};
  // Shifted straight down, the dark outline reads as a lower lip that gives the button some depth.
  lip->effectDistance = {0, -6};
  auto* back = backBg->gameObject().AddComponent<Button>();
  back->targetGraphic = backBg;
  Image* arrow = Icon(rt, "Arrow", &backBg->transform(), "arrow", {0, 0.5f}, {46, 0}, {48, 48});
  GetRect(&arrow->gameObject())->pivot = {0.5f, 0.5f};  // turned about its centre to point back
  arrow->transform().SetLocalEulerAngles({0, 0, 180});
  Label(rt, "Caption", &backBg->transform(), "BACK", 38, {0.5f, 0.5f}, {30, 0}, {120, 60});
  // No click listener is added here; the handler receives the button itself.
  lobby->backButton = back;
  return root;
}

}  // namespace

// The lobby refers to the card by path, so registering only one of the two would leave it without
// cards to deal.
void RegisterMatchMakingPopup() {
  Templates::Register(lobby_paths::PlayerCard, PlayerCardTemplate);
  Templates::Register(lobby_paths::MatchMaking, MatchMakingPopup);
}

}  // namespace scenes
