/*
 * Builds the splash scene and the main menu in code: cameras, light, stage, canvases, widgets and
 * the handlers behind them. RegisterFrontEndScenes stores the two builders under their scene
 * names, and the menu's popup goes into Templates as a factory of its own. Both builders begin
 * with EnsureServices, then make a canvas and fill it. The helpers for pills and side buttons also
 * enter their buttons into MainMenuHandler's lists, which later steps of MainMenuPopup read back,
 * so the order of calls there matters.
 */
#include "scenes/FrontEndScenes.h"

#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/animation/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "frontend/CharacterRewardUiHandler.h"
#include "frontend/DailyGiftBadge.h"
#include "frontend/GDPRHandler.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/MainMenuManager.h"
#include "frontend/PopupsManager.h"
#include "frontend/TournamentTutorial.h"
#include "frontend/TutorialHand.h"
#include "input/AutoPlayer.h"
#include "match/LevelData.h"
#include "progression/AvatarData.h"
#include "progression/CharactersData.h"
#include "progression/DailyGiftLadder.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/CustomizationPopup.h"
#include "scenes/templates/Popups.h"
#include "scenes/templates/LowMemoryWarningPanel.h"
#include "scenes/templates/RateUsPopup.h"
#include "scenes/templates/UiBuild.h"
#include "services/AdService.h"
#include "services/AnalyticsHandler.h"
#include "services/AnalyticsPaidEvents.h"
#include "services/MediationAdsManager.h"
#include "services/MediationConsent.h"
#include "services/MediationHandler.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Events::GameEventWithBool;
using BaseArchitecture::Variables::DBInt;
using BaseArchitecture::Variables::Int;

namespace {

using namespace ui_build::palette;
using ui_build::Box;
using ui_build::Icon;
using ui_build::Label;
using ui_build::Panel;
using ui_build::PillButton;

Canvas* ScreenCanvas(Runtime& rt, const std::string& name) {
  GameObject* root = CreateUiObject(rt, name);
  auto* canvas = root->AddComponent<Canvas>();
  // Laid out for landscape: the height is what stays put from a phone to a monitor.
  canvas->referenceResolution = {1280, 720};
  // A match of 1 scales by height alone: a 2400 by 1080 phone gets a factor of 1080 / 720 = 1.5
  // and so a canvas 1600 units wide, the extra width going to the sides.
  canvas->matchWidthOrHeight = 1.f;
  GetRect(root)->Stretch();
  return canvas;
}

void SkyCamera(Runtime& rt, Vec3 position, Vec3 lookAt) {
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  // The position goes first, since LookAt turns the camera from where it stands.
  cam->transform().SetPosition(position);
  cam->transform().LookAt(lookAt);
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  c->backgroundColor = kSky;
  c->fieldOfView = 40.f;
}

// Called by both scene builders, so either scene can be the first to load; a sound manager that
// already exists is kept.
void EnsureServices(Runtime& rt) {
  EnsurePlatformSystems(rt);
  if (!SoundManager::Instance) SoundManager::Create(rt);
  PopupsManager::Ensure(rt);
}

// Soft white discs drifting across the sky behind the title.
void Clouds(Runtime& rt, Transform* parent) {
  // Anchors are fractions of the parent, so the discs keep their places near the edges at
  // different widths. The size is the height and the width is 1.8 times that: 216 by 120 for the
  // first.
  const struct { Vec2 anchor, pos; float size; } clouds[] = {
      {{0.08f, 0.82f}, {0, 0}, 120}, {{0.2f, 0.9f}, {0, 0}, 80}, {{0.9f, 0.8f}, {0, 0}, 140},
      {{0.78f, 0.9f}, {0, 0}, 70}, {{0.12f, 0.14f}, {0, 0}, 100}, {{0.88f, 0.2f}, {0, 0}, 120}};
  int i = 0;
  for (auto& c : clouds) {
    Image* img = Icon(rt, "Cloud", parent, "circle", c.anchor, c.pos, {c.size * 1.8f, c.size}, {1, 1, 1, 0.14f});
    // The round sprite is meant to stretch into an ellipse, which a kept aspect would prevent.
    img->preserveAspect = false;
    RectTransform* rect = GetRect(&img->gameObject());
    // Even entries set off to the left and odd ones to the right, 30 units in 4 seconds, so
    // neighbours in the list do not move in step; -1 loops with Yoyo carry them back and forth
    // without end.
    DOAnchorPosX(*rect, rect->anchoredPosition.x + (i++ % 2 ? 30.f : -30.f), 4.f)
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetEase(tween::Ease::InOutSine);
  }
}

// --- splash ------------------------------------------------------------------------------------

void BuildSplash(Runtime& rt) {
  EnsureServices(rt);
  GameObject* analytics = rt.CreateObject("Analytics");
  analytics->AddComponent<AnalyticsHandler>();
  // Ad revenue is paid in every scene: its reporter lives on an object that survives scene loads.
  if (!AnalyticsPaidEvents::Instance) rt.CreateObject("AdRevenueAnalytics")->AddComponent<AnalyticsPaidEvents>();
  if (!MediationHandler::Instance) MediationAdsManager::Create(rt);
  SkyCamera(rt, {0, 0, -10}, {0, 0, 0});

  Canvas* canvas = ScreenCanvas(rt, "SplashCanvas");
  Transform* r = &canvas->transform();
  // Comes before the title and the loader, which share this parent, so that they draw over the
  // discs.
  Clouds(rt, r);

  // Revealed once the ad service is up and the start-up has waited its half second.
  GameObject* title = Box(rt, "Title", r, {0.5f, 0.5f}, {0, 90}, {1000, 380});
  Image* glow = Icon(rt, "Glow", &title->transform(), "circle", {0.5f, 1}, {0, 0}, {140, 140}, {1, 1, 1, 0.3f});
  // A child of the glow, so the pulse below scales the bomb together with its halo: at 1.08 the
  // 112 units become about 121.
  Icon(rt, "Bomb", &glow->transform(), "bomb", {0.5f, 0.5f}, {0, 0}, {112, 112});
  tween::DOScale(glow->transform(), 1.08f, 0.7f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
  Text* name = Label(rt, "Name", &title->transform(), "BLASTARA", 150, {0.5f, 0}, {0, 62}, {1000, 170}, Color::White(), 5);
  name->GetComponent<Outline>()->effectColor = {0.06f, 0.16f, 0.36f, 0.85f};
  Label(rt, "Tagline", &title->transform(), "Throw. Dodge. Be the last one standing!", 34, {0.5f, 0}, {0, 6}, {1000, 50},
        {1, 0.95f, 0.8f, 1}, 2);
  // Starts hidden, as the loader does; both are handed to GDPRHandler as splashItems below.
  title->SetActive(false);

  GameObject* loader = Box(rt, "Loader", r, {0.5f, 0}, {0, 130}, {640, 90});
  Panel(rt, "Track", &loader->transform(), {0.5f, 1}, {0, -10}, {640, 44}, kShade, 22);
  Image* fill = Panel(rt, "Fill", &loader->transform(), {0.5f, 1}, {0, -16}, {628, 32}, kGreen, 16);
  // Filled draws a share of the image instead of resizing it: a fillAmount of 0.25 shows 157 of
  // the 628 units. It starts at 0, and GDPRHandler receives the image as its loading bar.
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillOrigin = 0;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  Label(rt, "Caption", &loader->transform(), "LOADING...", 30, {0.5f, 0}, {0, 0}, {640, 40}, Color::White(), 2);
  loader->SetActive(false);

  GameObject* gdpr = rt.CreateObject("GDPR");
  gdpr->SetActive(false);  // the consent component switches it on once the ad service is up
  // Added while its object is off, so that splashItems and loadingBarImage are set before the
  // handler is enabled.
  auto* splash = gdpr->AddComponent<GDPRHandler>();
  splash->splashItems = {title, loader};
  splash->loadingBarImage = fill;
  rt.CreateObject("MediationConsent")->AddComponent<MediationConsent>()->gdpr = gdpr;
  // Without an ad service, or with one already up, no start-up notice will come: go on at once.
  if (auto* ads = services::Ads(); !ads || ads->IsInitialized()) gdpr->SetActive(true);
}

// --- main menu ----------------------------------------------------------------------------------

// Hides the menu's character while a screen covers the stage (the lobby), shows it again after.
class MenuCharacterToggle : public Component {
 public:
  std::shared_ptr<GameEventWithBool> toggle;
  // Show tests this handle before use, so a character that has been destroyed is skipped.
  Ref<GameObject> character;

  void OnEnable() override {
    if (toggle && !subscribed_) toggle->Handler.Subscribe(Handler());
    // With no event the flag stays false and OnDisable leaves the null pointer alone; with one, it
    // stops a repeated enable from subscribing again.
    subscribed_ = bool(toggle);
  }
  void OnDisable() override {
    if (subscribed_) toggle->Handler.Unsubscribe(Handler());
    subscribed_ = false;
  }

 private:
  // Used for both subscribing and unsubscribing, so the same object and method are bound each time
  // and the removal matches what was added.
  BaseArchitecture::Events::EventHandler<void(bool)> Handler() {
    return BaseArchitecture::Events::EventHandler<void(bool)>::Bind(this, &MenuCharacterToggle::Show);
  }
  void Show(bool shown) {
    if (auto* c = character.get()) c->SetActive(shown);
  }
  bool subscribed_ = false;
};

// The player's character on a small grassy platform, turning slowly.
void MenuStage(Runtime& rt) {
  // The reset has to come before this scene's ambient light is set, or it would wipe it.
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.5f, 0.54f, 0.62f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({45, -30, 0});
  sun->AddComponent<Light>()->intensity = 1.05f;
  // Must come before the character is built: the camera search below looks for the one made here.
  SkyCamera(rt, {0, 2.1f, -6.2f}, {0, 1.05f, 0});

  GameObject* stage = rt.CreateObject("Stage");
  Material stone;
  stone.color = {0.62f, 0.6f, 0.68f, 1};
  Material grass;
  grass.color = {0.36f, 0.76f, 0.36f, 1};
  GameObject* base = rt.CreateObject("Base", &stage->transform());
  // With the cylinders centred on their positions, the stone spans -0.4 to 0 and the grass -0.01
  // to 0.07. The grass thus sinks slightly into the stone, and its top is the height at which the
  // character is placed. The radii, 1.35 and 1.3, leave a stone rim of 0.05.
  base->transform().SetLocalPosition({0, -0.2f, 0});
  base->AddComponent<MeshRenderer>(MeshShape::Cylinder(1.35f, 0.4f), stone);
  GameObject* top = rt.CreateObject("Grass", &stage->transform());
  top->transform().SetLocalPosition({0, 0.03f, 0});
  top->AddComponent<MeshRenderer>(MeshShape::Cylinder(1.3f, 0.08f), grass);

  // The character follows the selection and the character screen's viewing.
  Camera* menuCamera = rt.FindObjectOfType<Camera>();
  GameObject* model = BuildMenuCharacter(rt, &stage->transform(), menuCamera ? &menuCamera->gameObject() : nullptr);
  // Sits on the stage and not on the character: hiding the character would otherwise disable this
  // listener too, and it would unsubscribe before it could hear the call to show the character
  // again.
  auto* toggle = stage->AddComponent<MenuCharacterToggle>();
  toggle->toggle = rt.assets().Get<GameEventWithBool>("Events/menuCharacterToggle");
  toggle->character = model;
  model->transform().SetLocalPosition({0, 0.07f, 0});
  // Also the starting angle of the tween below, which swings to 160 and back, 20 degrees to either
  // side of 180.
  model->transform().SetLocalEulerAngles({0, 200, 0});  // facing the camera, a little turned
  // A slow look from side to side, so the menu does not feel frozen.
  tween::DOLocalRotate(model->transform(), {0, 160, 0}, 3.f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
}

// The stage and its camera are made first and the canvas after them. The popup's template is
// registered before MainMenuManager is added, so it is in place by the time the manager exists.
void BuildMainMenu(Runtime& rt) {
  EnsureServices(rt);
  RegisterMainMenuPopup();
  MenuStage(rt);
  Canvas* canvas = ScreenCanvas(rt, "MainMenuCanvas");
  auto* manager = canvas->gameObject().AddComponent<MainMenuManager>();
  manager->MainMenuCanvas = canvas;
  CharacterRewardTrigger::AddTo(rt);
  // Nobody taps during an autoplay demo: the menu goes on into the match by itself.
  if (rt.GetSystem<AutoPlayer>()) manager->autoPlayAfter = kAutoPlayMenuDelay;
  else AddRateUsPrompt(rt, &canvas->gameObject());  // after the manager: the menu's canvas is set by then
  AddLowMemoryWarning(rt, &canvas->transform());
}

// A currency pill: icon, balance and, when the shop exists, a "+" into it.
Text* CurrencyPill(Runtime& rt, MainMenuHandler* menu, Transform* parent, const char* name, const char* sprite,
                   Vec2 pos, CurrencyType currency) {
  Image* pill = Panel(rt, name, parent, {1, 1}, pos, {230, 70}, kShade, 35);
  // With the pivot on the anchored corner, pos is the gap from the parent's top right corner to
  // the pill's. Coins at -24 spans -254 to -24, and gems at -270 ends 16 units to the left of it.
  GetRect(&pill->gameObject())->pivot = {1, 1};
  Icon(rt, "Icon", &pill->transform(), sprite, {0, 0.5f}, {8, 0}, {64, 64});
  Text* amount = Label(rt, "Amount", &pill->transform(), "0", 40, {0, 0.5f}, {80, 0}, {110, 60});
  amount->alignment = TextAnchor::MiddleLeft;
  Button* plus = PillButton(rt, "Add", &pill->transform(), {1, 0.5f}, {-6, 0}, {54, 54}, kGreen);
  GetRect(&plus->gameObject())->pivot = {1, 0.5f};
  Label(rt, "Plus", &plus->transform(), "+", 46, {0.5f, 0.5f}, {0, 3}, {54, 54});
  // The click handler captures this handle instead of the raw pointer, so a click after the menu
  // handler is gone finds null and does nothing.
  Ref<MainMenuHandler> self(menu);
  plus->onClick.AddListener([self, currency] {
    if (auto* h = self.get()) h->Shop(currency);
  });
  menu->menuButtons.push_back(plus);
  // Both currency pills enter under PopupName::Shop, so that name occurs twice in the list; a
  // search by popup name must allow for it.
  menu->screenButtons.push_back({&plus->gameObject(), PopupName::Shop});
  return amount;
}

// A round side button with an icon and a caption under it.
Button* SideButton(Runtime& rt, MainMenuHandler* menu, Transform* parent, const char* name, const char* sprite,
                   const char* caption, Vec2 anchor, Vec2 pos, Color c, PopupName screen) {
  Button* b = PillButton(rt, name, parent, anchor, pos, {110, 110}, c);
  Icon(rt, "Icon", &b->transform(), sprite, {0.5f, 0.5f}, {0, 6}, {64, 64});
  Label(rt, "Caption", &b->transform(), caption, 24, {0.5f, 0}, {0, -30}, {160, 34});
  menu->menuButtons.push_back(b);
  // The pair lets later steps find a button by the popup it opens, as the tutorial wiring does for
  // the heroes and the daily gift.
  menu->screenButtons.push_back({&b->gameObject(), screen});
  return b;
}

// Template factory: builds the whole popup under one stretched root and returns that root. The
// handler is made and its assets are set first, because the widgets below copy from it, store
// their labels in it and add to its button lists.
GameObject* MainMenuPopup(Runtime& rt) {
  auto& assets = rt.assets();
  GameObject* root = CreateUiObject(rt, "MainMenu");
  GetRect(root)->Stretch();
  Transform* r = &root->transform();
  auto* menu = root->AddComponent<MainMenuHandler>();
  menu->currentLevel = assets.Get<DBInt>("PersistedVariables/currentLevel");
  menu->currencyToOpen = assets.Get<Int>("Variables/currencyToOpen");
  menu->levelData = assets.Get<LevelData>("Levels");
  menu->playerInventoryManager = assets.Get<PlayerInventoryManager>("StartingProfile");
  menu->onMenuActive = assets.Get<GameEventWithBool>("Events/onMainMenuActive");
  menu->onPlayerNameShow = assets.Get<GameEvent>("Events/onPlayerNameShow");
  menu->menuPanelDestroy = assets.Get<GameEvent>("Events/menuPanelDestroy");
  menu->updateCurrency = assets.Get<GameEvent>("Events/updateCurrency");
  Ref<MainMenuHandler> self(menu);

  // Top left: the player's name, and the level under it.
  Image* namePill = Panel(rt, "PlayerName", r, {0, 1}, {24, -24}, {400, 80}, kShade, 40);
  GetRect(&namePill->gameObject())->pivot = {0, 1};
  Image* avatar = Icon(rt, "Avatar", &namePill->transform(), "circle", {0, 0.5f}, {8, 0}, {64, 64}, kOrange);
  // At 50 units inside the 64 unit disc, the portrait leaves an orange rim 7 units wide.
  Image* portrait = Icon(rt, "Portrait", &avatar->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {50, 50});
  portrait->gameObject().AddComponent<RoundMask>();
  auto* avatarData = portrait->gameObject().AddComponent<AvatarData>();
  avatarData->avatarImage = portrait;
  avatarData->charactersData = assets.Get<CharactersData>("Characters");
  avatarData->playerInventoryManager = menu->playerInventoryManager;
  avatarData->updateCurrentCharacter = assets.Get<BaseArchitecture::Events::GameEventWithInt>("Events/updateCurrentCharacter");
  // The whole pill opens the name popup, not only its EDIT button.
  auto* pillButton = namePill->gameObject().AddComponent<Button>();
  pillButton->targetGraphic = namePill;
  pillButton->onClick.AddListener([self] {
    // The pill is not entered in screenButtons as EDIT is, so it asks ScreenAvailable itself
    // before it opens the popup.
    if (auto* h = self.get(); h && h->ScreenAvailable(PopupName::EditName)) h->EditName();
  });
  menu->menuButtons.push_back(pillButton);
  menu->playerName = Label(rt, "Name", &namePill->transform(), "", 38, {0, 0.5f}, {84, 0}, {226, 64});  // clear of EDIT
  menu->playerName->alignment = TextAnchor::MiddleLeft;
  // A long name shrinks to fit its box, down to size 18, instead of running under EDIT.
  menu->playerName->bestFit = true;
  menu->playerName->minSize = 18;
  Button* edit = PillButton(rt, "EditName", &namePill->transform(), {1, 0.5f}, {-8, 0}, {74, 56}, kBlue);
  // Pivoted on its right edge, 8 in from the end of the 400 unit pill, the 74 unit button covers
  // 318 to 392; widening it means narrowing the name's box.
  GetRect(&edit->gameObject())->pivot = {1, 0.5f};
  Label(rt, "Caption", &edit->transform(), "EDIT", 22, {0.5f, 0.5f}, {0, 0}, {74, 56});
  edit->onClick.AddListener([self] {
    if (auto* h = self.get()) h->EditName();
  });
  menu->menuButtons.push_back(edit);
  menu->screenButtons.push_back({&edit->gameObject(), PopupName::EditName});

  Image* level = Panel(rt, "Level", r, {0, 1}, {24, -118}, {240, 64}, kShade, 32);
  // Same top left pivot as the name pill, whose lower edge lies at -104 (24 + 80), so the top at
  // -118 leaves a gap of 14.
  GetRect(&level->gameObject())->pivot = {0, 1};
  Text* caption = Label(rt, "Caption", &level->transform(), "LEVEL", 30, {0, 0.5f}, {24, 0}, {110, 50},
                        {0.85f, 0.88f, 0.95f, 1});
  caption->alignment = TextAnchor::MiddleLeft;
  menu->showLevel = Label(rt, "Number", &level->transform(), "1", 44, {1, 0.5f}, {-24, 2}, {100, 56}, kGold);
  menu->showLevel->alignment = TextAnchor::MiddleRight;

  // The level stepper beside it.
  GameObject* stepper = CreateUiObject(rt, "LevelStepper", r);
  GetRect(stepper)->Stretch();
  // Down is built first, at 276, which is 12 units past the level pill's right edge at 264; up
  // follows at 346.
  for (bool up : {false, true}) {
    Button* b = PillButton(rt, up ? "LevelUp" : "LevelDown", &stepper->transform(), {0, 1}, {up ? 346.f : 276.f, -122}, {56, 56},
                           kBlue);
    // From a top at -122, the 56 unit button has its middle at -150, level with the middle of the
    // 64 unit pill that starts at -118.
    GetRect(&b->gameObject())->pivot = {0, 1};
    // One arrow sprite serves both directions: it is left as it is for up and turned by 180
    // degrees for down.
    Icon(rt, "Arrow", &b->transform(), "arrow", {0.5f, 0.5f}, {0, 0}, {34, 34})
        ->transform()
        .SetLocalEulerAngles({0, 0, up ? 0.f : 180.f});
    // The direction is captured by value, so each button keeps its own after the loop has moved
    // on.
    b->onClick.AddListener([self, up] {
      if (auto* h = self.get()) h->IncLevel(up);
    });
  }

  // Top right: the balances.
  menu->coins = CurrencyPill(rt, menu, r, "Coins", "coin", {-24, -24}, CurrencyType::Coins);
  menu->gems = CurrencyPill(rt, menu, r, "Gems", "gem", {-270, -24}, CurrencyType::Gems);

  // The buttons that belong to the bare menu: other screens hide them.
  GameObject* specific = CreateUiObject(rt, "MenuSpecificButtons", r);
  GetRect(specific)->Stretch();
  Transform* s = &specific->transform();
  // One parent for the three side buttons, so that a single switch hides them together. Play, the
  // name and level pills and the balances hang on the root and are not affected by it.
  menu->menuSpecificBtns = specific;
  SideButton(rt, menu, s, "Settings", "gear", "SETTINGS", {1, 1}, {-85, -170}, kPurple, PopupName::Settings)
      ->onClick.AddListener([self] {
        if (auto* h = self.get()) h->Settings();
      });
  SideButton(rt, menu, s, "Heroes", "star", "HEROES", {0, 0.5f}, {85, -10}, kOrange, PopupName::CharacterCustomization)
      ->onClick.AddListener([self] {
        if (auto* h = self.get()) h->Heros();
      });
  // Has to stay the last call that adds to screenButtons before the dot is made: the code below
  // takes the gift button from the back of that list.
  SideButton(rt, menu, s, "DailyReward", "trophy", "DAILY", {0, 0.5f}, {85, -170}, kBlue, PopupName::DailyReward)
      ->onClick.AddListener([self] {
        if (auto* h = self.get()) h->DailyReward();
      });
  // A dot on the gift button while today's gift waits.
  if (GameObject* gift = menu->screenButtons.back().button.get()) {
    Image* dot = Icon(rt, "Dot", &gift->transform(), "circle", {1, 1}, {-2, -2}, {30, 30}, {0.9f, 0.27f, 0.22f, 1});
    dot->gameObject().SetActive(false);
    auto* badge = gift->AddComponent<DailyGiftBadge>();
    badge->dot = &dot->gameObject();
    // A missing asset is reported by a thrown AssetError. Caught here, it costs the badge its
    // rewards while the rest of the menu is still built.
    try {
      badge->rewards = assets.Get<DailyGiftRewards>("DailyGiftRewards");
    } catch (const AssetError& e) {
      Log::Errorf("[MainMenu] {}", e.what());
    }
  }

  // Bottom right: into the match.
  Button* play = PillButton(rt, "Play", r, {1, 0}, {-40, 40}, {360, 130}, kGreen);
  // The bottom right pivot makes the position a plain margin: 40 units from the right edge and 40
  // from the bottom.
  GetRect(&play->gameObject())->pivot = {1, 0};
  Icon(rt, "Icon", &play->transform(), "play", {0, 0.5f}, {40, 0}, {70, 70});
  Label(rt, "Caption", &play->transform(), "PLAY", 72, {0.5f, 0.5f}, {30, 2}, {240, 110}, Color::White(), 3);
  play->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Play();
  });
  menu->menuButtons.push_back(play);
  // Scaling works about the pivot, so the button swells up and to the left, from 360 to 378 units
  // wide at 1.05, and its margins to the screen edges stay the same.
  tween::DOScale(play->transform(), 1.05f, 0.6f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);

  // First-visit hints; their hands come last so they draw over every button.
  auto* tutorial = root->AddComponent<TournamentTutorial>();
  tutorial->tournamentPlayButton = play;
  // Targets are looked up by popup name, not by place in the list, so side buttons can be added or
  // moved without touching this loop. A popup with no button leaves its reference empty.
  for (auto& b : menu->screenButtons) {
    Button* button = b.button.get() ? b.button->GetComponent<Button>() : nullptr;
    if (b.popup == PopupName::CharacterCustomization) tutorial->heros = button;
    if (b.popup == PopupName::DailyReward) tutorial->dailyGift = button;
  }
  // Walks the tree instead of copying menuButtons, which does not hold the two level stepper
  // buttons. Passing true takes in inactive buttons as well. A button created after this line
  // would be missed.
  for (Button* b : root->GetComponentsInChildren<Button>(true)) tutorial->allButtons.push_back(b);
  // Gives null when the target is empty, so the matching hand field stays empty too. The hands are
  // parented to the popup's root and not to their buttons, which keeps them last in drawing order.
  auto hand = [&](const char* name, const Ref<Button>& target) -> GameObject* {
    Button* b = target.get();
    return b ? &TutorialHand::Create(rt, name, r, GetRect(&b->gameObject()))->gameObject() : nullptr;
  };
  tutorial->tournamentPlayButtonTutorialHand = hand("PlayHand", tutorial->tournamentPlayButton);
  tutorial->powerupTutorialHand = hand("HeroesHand", tutorial->heros);
  tutorial->dailyGiftTutorialHand = hand("DailyGiftHand", tutorial->dailyGift);
  tutorial->onMenuTutorial = assets.Get<GameEvent>("Events/onMenuTutorial");
  return root;
}

}  // namespace

// Hands over the function itself, so no menu is built at this point.
void RegisterMainMenuPopup() { Templates::Register(frontend_paths::MainMenuPopup, MainMenuPopup); }

// Has to run before either scene is loaded by name. It stores builders and creates no objects;
// BuildMainMenu repeats the popup's registration for itself.
void RegisterFrontEndScenes(Runtime& rt) {
  RegisterMainMenuPopup();
  rt.scenes().Register("Splash", {BuildSplash, {}});
  rt.scenes().Register("MainMenu", {BuildMainMenu, {}});
}

}  // namespace scenes
