/*
 * Builds the countdown, the pause popup, the two new-bomb cards and the match HUD as trees of UI
 * objects, and registers them under their template paths. Each builder returns its root with a
 * handler component on it, wired to shared events and data loaded by path, so the UI and the match
 * meet through those assets. Button listeners reach their handler through a Ref that they test on
 * each click. In the HUD, the controls sit in one group that starts hidden and is handed to
 * UiManager, while level, counts and timer hang on the root.
 */
#include "scenes/templates/Popups.h"

#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventListener.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundMetaData.h"
#include "bombs/BombTypes.h"
#include "bombs/WeaponController.h"
#include "combatants/Controller.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "input/CustomTouchPad.h"
#include "input/FixedJoystick.h"
#include "input/JoystickOutput.h"
#include "input/TouchControls.h"
#include "match/BombsInfoGraphics.h"
#include "match/CountDownHandler.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/GameplayHandler.h"
#include "match/LevelData.h"
#include "match/OnBombClaim.h"
#include "match/PauseHandler.h"
#include "frontend/SafeAreaFit.h"
#include "match/UiManager.h"
#include "scenes/templates/AbilitiesPopup.h"
#include "scenes/templates/CharacterRewardPopup.h"
#include "scenes/templates/EditNamePopup.h"
#include "scenes/templates/CustomizationPopup.h"
#include "scenes/templates/DailyRewardPopup.h"
#include "engine/core/Application.h"
#include "scenes/templates/MatchLooks.h"
#include "scenes/templates/MatchMakingPopup.h"
#include "scenes/templates/SettingsPopup.h"
#include "scenes/templates/ShopPopup.h"
#include "scenes/templates/LevelEndPopup.h"
#include "scenes/templates/LoadingScreenPopup.h"
#include "scenes/templates/LowMemoryWarningPanel.h"
#include "scenes/templates/RateUsPopup.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Variables::DBInt;

namespace {

const Color kCream{1.f, 0.95f, 0.8f, 1.f};
const Color kShade{0.05f, 0.07f, 0.12f, 0.68f};
using ui_build::palette::kPanel;
const Color kOrange{0.98f, 0.55f, 0.16f, 1.f};
const Color kGreen{0.27f, 0.78f, 0.38f, 1.f};
using ui_build::palette::kRed;

using ui_build::Box;
using ui_build::Icon;
using ui_build::Panel;
using ui_build::Stretch;

// Forwards to ui_build with this file's defaults, cream text and an outline of 2; passing false
// for `outline` asks for a width of 0.
Text* Label(Runtime& rt, const std::string& name, Transform* parent, const std::string& text, float size, Vec2 anchor,
            Vec2 pos, Vec2 box, Color c = kCream, bool outline = true) {
  return ui_build::Label(rt, name, parent, text, size, anchor, pos, box, c, outline ? 2.f : 0.f);
}

// A dimmed backdrop that swallows taps so nothing underneath reacts.
Image* Backdrop(Runtime& rt, Transform* parent, float alpha = 0.6f) {
  GameObject* go = Stretch(rt, "Backdrop", parent);
  auto* img = go->AddComponent<Image>();
  img->color = {0.02f, 0.03f, 0.06f, alpha};
  return img;
}

Button* TextButton(Runtime& rt, const std::string& name, Transform* parent, const std::string& caption, Vec2 pos,
                   Vec2 size, Color c) {
  // The proportions follow the height: a button 120 high gets a 50.4 caption and 36 as the panel's
  // last argument. The Button is returned so that the caller can attach its own onClick.
  Image* bg = Panel(rt, name, parent, {0.5f, 0.5f}, pos, size, c, size.y * 0.3f);
  auto* o = bg->gameObject().AddComponent<Outline>();
  o->effectColor = {0, 0, 0, 0.35f};
  o->effectDistance = {0, -6};
  auto* b = bg->gameObject().AddComponent<Button>();
  b->targetGraphic = bg;
  Label(rt, "Text", &bg->transform(), caption, size.y * 0.42f, {0.5f, 0.5f}, {0, 0}, size, Color::White());
  return b;
}

// A new popup grows in from a little smaller, the way every panel of the game opens.
void PopIn(Transform& t) {
  // Starts at 80 percent in x and y; OutBack carries the scale slightly past 1 before it settles
  // there.
  t.SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  // On real time: the pause popup opens over a match that stands still.
  tween::DOScale(t, 1.f, 0.22f).SetEase(tween::Ease::OutBack).SetUpdate(true);
}

// A box of a panel's design size that keeps the panel in the free part of the screen.
GameObject* SafeBox(Runtime& rt, const std::string& name, Transform* parent, Vec2 size, float topBar) {
  // The box has the design size of the card that goes inside it. SafeAreaFit works on the box and
  // PopIn on the card, so the two do not write to the same transform.
  GameObject* box = Box(rt, name, parent, {0.5f, 0.5f}, {0, 0}, size);
  box->AddComponent<SafeAreaFit>()->topBar = topBar;
  return box;
}

// --- countdown ---------------------------------------------------------------------------------

GameObject* CountDownPopup(Runtime& rt) {
  GameObject* root = Stretch(rt, "CountDown", nullptr);
  auto* cd = root->AddComponent<CountDownHandler>();
  // Low on the screen: the camera ends the countdown on the player in the middle, and each step
  // grows to twice its size.
  for (const char* step : {"3", "2", "1", "GO!"}) {
    // At twice its size a step is 480 high around -270, so it spans -30 to -510: below the middle
    // of the screen, and still above the lower edge at -540 of a 1080 high layout.
    Text* t = Label(rt, std::string("CountDown_") + step, &root->transform(), step, 150, {0.5f, 0.5f}, {0, -270}, {600, 240});
    // Depends on Label's default outline. The component is used without a null test, so these
    // labels must keep their outline.
    t->GetComponent<Outline>()->effectDistance = {4, -4};
    t->transform().SetLocalScale(Vec3(0));  // each grows from nothing in its turn
    // The list is filled in the order of the loop, 3, 2, 1, GO!, and CountDownHandler receives it
    // in that order.
    cd->countDownImages.push_back(&t->transform());
  }
  auto& assets = rt.assets();
  cd->OnGameStart = assets.Get<GameEvent>("Events/OnGameStart");
  cd->OnCountDownStart = assets.Get<BaseArchitecture::Events::GameEventWithFloat>("Events/OnCountDownStart");
  // Only the sound is optional: if it is missing the countdown is built without it. The two events
  // above are loaded outside the try, so a failure there leaves the builder.
  try {
    cd->countdownSound = SoundMetaData::Authored(assets, "Countdown");
  } catch (const AssetError& e) {
    Log::Warningf("[Popups] countdown sound: {}", e.what());
  }
  return root;
}

// --- pause -------------------------------------------------------------------------------------

GameObject* PausePopup(Runtime& rt) {
  GameObject* root = Stretch(rt, "Pause", nullptr);
  auto* handler = root->AddComponent<PauseHandler>();
  Backdrop(rt, &root->transform());
  GameObject* safe = SafeBox(rt, "Safe", &root->transform(), {640, 620}, SafeAreaFit::kMatchTopBar);
  Image* card = Panel(rt, "Card", &safe->transform(), {0.5f, 0.5f}, {0, 0}, {640, 620}, kPanel, 40);
  Transform* c = &card->transform();
  Label(rt, "Title", c, "PAUSED", 84, {0.5f, 1.f}, {0, -95}, {560, 110});
  // Shared by the listeners below. Each copies the Ref and tests it, so a click that comes after
  // the handler is gone does nothing.
  Ref<PauseHandler> self(handler);
  TextButton(rt, "Resume", c, "RESUME", {0, 40}, {440, 120}, kGreen)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Resume();
  });
  // Does not leave the match by itself; it asks for the confirmation, whose LEAVE button calls
  // MainMenu.
  TextButton(rt, "MainMenu", c, "MAIN MENU", {0, -115}, {440, 120}, kOrange)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->ShowConfirmPopUp();
  });
  // Created blank and handed to PauseHandler, which holds the label for its text.
  handler->buildVersion = Label(rt, "Version", c, "", 30, {0.5f, 0.f}, {0, 45}, {400, 50}, {0.7f, 0.75f, 0.85f, 1}, false);
  Button* gear = ui_build::PillButton(rt, "Settings", c, {1, 1}, {-70, -70}, {96, 96}, ui_build::palette::kPurple);
  // Makes (-70, -70) the centre of the gear button: at 96 wide it keeps 22 units to the card's
  // right and top edges.
  GetRect(&gear->gameObject())->pivot = {0.5f, 0.5f};
  Icon(rt, "Icon", &gear->transform(), "gear", {0.5f, 0.5f}, {0, 0}, {60, 60});
  gear->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Settings();
  });

  // Leaving loses the match: ask first.
  GameObject* confirm = Stretch(rt, "Confirmation", &root->transform());
  // Lies over the pause popup's own backdrop of 0.6, so together they cover 1 - 0.4 * 0.5 = 80
  // percent of the match behind.
  Backdrop(rt, &confirm->transform(), 0.5f);
  // The question takes the pause card's place instead of covering part of it.
  confirm->AddComponent<HideWhileShown>()->target = safe;
  GameObject* askSafe = SafeBox(rt, "Safe", &confirm->transform(), {700, 440}, SafeAreaFit::kMatchTopBar);
  Image* ask = Panel(rt, "Card", &askSafe->transform(), {0.5f, 0.5f}, {0, 0}, {700, 440}, kPanel, 40);
  Label(rt, "Question", &ask->transform(), "Leave this match?", 56, {0.5f, 1.f}, {0, -90}, {640, 90});
  Label(rt, "Note", &ask->transform(), "Your progress in it will be lost.", 34, {0.5f, 1.f}, {0, -160}, {640, 60},
        {0.8f, 0.84f, 0.92f, 1}, false);
  TextButton(rt, "Yes", &ask->transform(), "LEAVE", {-150, -100}, {250, 110}, kRed)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->MainMenu();
  });
  // STAY switches off just the question; the pause popup stays open and the match is not resumed.
  Ref<GameObject> confirmRef(confirm);
  TextButton(rt, "No", &ask->transform(), "STAY", {150, -100}, {250, 110}, kGreen)->onClick.AddListener([confirmRef] {
    if (auto* g = confirmRef.get()) g->SetActive(false);
  });
  // Hidden after its content is built, then given to the handler, so the pause popup opens on its
  // card and not on the question.
  confirm->SetActive(false);
  handler->confirmationPopup = confirm;
  PopIn(card->transform());
  return root;
}

// --- new bomb info graphics ----------------------------------------------------------------------

GameObject* InfoGraphic(Runtime& rt, const std::string& name, const std::string& sprite, const std::string& title,
                        const std::string& body, Color accent) {
  // One layout serves both bombs; the sprite, the texts and the accent differ. The accent colours
  // the badge, the glow and the button, and its alpha is replaced by 0.25 for the glow.
  GameObject* root = Stretch(rt, name, nullptr);
  auto* claim = root->AddComponent<OnBombClaim>();
  Backdrop(rt, &root->transform(), 0.7f);
  // One column from the top, each piece in its own band: the pulsing glow never reaches the text.
  const Vec2 size{760, 760};
  GameObject* safe = SafeBox(rt, "Safe", &root->transform(), size, SafeAreaFit::kMatchTopBar);
  Image* card = Panel(rt, "Card", &safe->transform(), {0.5f, 0.5f}, {0, 0}, size, kPanel, 48);
  Transform* c = &card->transform();
  Label(rt, "Badge", c, "NEW BOMB!", 44, {0.5f, 1.f}, {0, -24}, {700, 64}, accent);
  Label(rt, "Title", c, title, 80, {0.5f, 1.f}, {0, -92}, {720, 100});
  // The glow's band is reserved at its largest size, 230 * 1.08 = 248.4. Its centre is at -205 -
  // 124.2 = -329.2, so at full pulse it reaches from -205 to -453.4, and the body text starts 20
  // lower, at -473.4. Both positions derive from these constants, so a larger glow moves the text
  // down with it.
  constexpr float kGlow = 230, kPulse = 1.08f;
  Image* glow = Icon(rt, "Glow", c, "circle", {0.5f, 1.f}, {0, -205 - kGlow * kPulse / 2}, {kGlow, kGlow},
                     {accent.r, accent.g, accent.b, 0.25f});
  // The pivot has to be the centre for the offset above to hold; with a pivot at the top the pulse
  // would push the glow downwards into the text.
  GetRect(&glow->gameObject())->pivot = {0.5f, 0.5f};  // pulses about its centre
  Icon(rt, "Bomb", &glow->transform(), sprite, {0.5f, 0.5f}, {0, 0}, {185, 185});
  Text* text = Label(rt, "Body", c, body, 36, {0.5f, 1.f}, {0, -205 - kGlow * kPulse - 20}, {720, 120},
                     {0.86f, 0.9f, 0.96f, 1}, false);
  // The body has a fixed band 120 high, from -473.4 to -593.4. Text wraps to the width first, and
  // bestFit may then take it from 36 down to 22, so a longer description has to fit at 22.
  text->wrap = true;
  text->bestFit = true;  // a larger text size shrinks back into its band
  text->minSize = 22;
  Ref<OnBombClaim> self(claim);
  // 55 is half of the button's height and 24 the margin under it. On a card 760 high the centre is
  // at -301 from the middle, so the button covers -246 to -356 and ends 24 above the card's edge
  // at -380.
  TextButton(rt, "Claim", c, "GOT IT!", {0, -size.y / 2 + 24 + 55}, {420, 110}, accent)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->OnCliam();
  });
  // Endless: 0.6 seconds up to 1.08 and 0.6 back, one pulse every 1.2 seconds. The bomb is a child
  // of the glow and pulses with it.
  tween::DOScale(glow->transform(), kPulse, 0.6f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
  PopIn(card->transform());
  return root;
}

// --- the match HUD -------------------------------------------------------------------------------

// The end-of-match curtain darkens over a second when it is switched on.
class FadeInOnEnable : public Component {
 public:
  float target = 0.8f;
  float seconds = 1.f;
  void OnEnable() override {
    if (auto* img = GetComponent<Image>()) {
      // Alpha is cleared on each enable, so the fade runs from clear to `target` again each time
      // the panel is switched on. Without an Image nothing happens.
      img->color.a = 0;
      DOFade(*img, target, seconds);
    }
  }
};

// The fire button wears the icon of the bomb in hand. The hand is armed just after the button is
// raised, so the kind is read a frame later.
class FireKindIcon : public Component {
 public:
  // Has to be set before OnEnable runs, since a null event means no subscription is made.
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> status;
  // A plain pointer to an image in the same HUD tree. It must not be destroyed on its own while
  // this component still runs.
  Image* icon = nullptr;

  void OnEnable() override {
    if (subscribed_ || !status) return;
    status->Handler.Subscribe(BaseArchitecture::Events::EventHandler<void(bool)>::Bind(this, &FireKindIcon::OnStatus));
    subscribed_ = true;
  }
  // subscribed_ is true only after a subscription through a non-null status, which is why status
  // needs no test here. The binding repeats the one from OnEnable so that it can be matched.
  void OnDisable() override {
    if (!subscribed_) return;
    status->Handler.Unsubscribe(BaseArchitecture::Events::EventHandler<void(bool)>::Bind(this, &FireKindIcon::OnStatus));
    subscribed_ = false;
  }

 private:
  void OnStatus(bool shown) {
    // Hiding the button needs no update: the icon is read afresh the next time the button is
    // raised.
    if (shown) StartCoroutine(Refresh());
  }
  Routine Refresh() {
    // The manager, player and weapon are looked up after the wait and not before, so the values
    // are those of the frame in which the icon is set. If one is missing the coroutine ends and
    // the icon stays as it was.
    co_await NextFrame{};
    GameManager* gm = GameManager::Instance.get();
    Controller* player = gm ? gm->mainPlayer.get() : nullptr;
    WeaponController* weapon = player ? player->myWeaponController : nullptr;
    if (!weapon || !icon) co_return;
    switch (weapon->playerFireType()) {
      case BombTypes::Ice: icon->SetSprite("bomb_ice"); break;
      case BombTypes::Stinger: icon->SetSprite("bomb_stinger"); break;
      // Bomb kinds without a case of their own show the plain bomb; a new kind with its own sprite
      // needs a case here.
      default: icon->SetSprite("bomb"); break;
    }
  }
  bool subscribed_ = false;
};

// Puts a shadow, a disc and a rim together and returns the disc, to which callers add their button
// component. The shadow is a sibling created first, so it lies beneath the disc; it is not a
// child, so hiding the returned image leaves the shadow in place.
Image* RoundButton(Runtime& rt, const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, float size, Color c) {
  // Placed by its centre.
  Image* shadow = Icon(rt, name + "Shadow", parent, "circle", anchor, pos + Vec2(0, -8), {size, size}, {0, 0, 0, 0.3f});
  GetRect(&shadow->gameObject())->pivot = {0.5f, 0.5f};
  Image* img = Panel(rt, name, parent, anchor, pos, {size, size}, c);
  GetRect(&img->gameObject())->pivot = {0.5f, 0.5f};
  // Panel sets up the placed, coloured image, and this swaps its sprite for the round one.
  img->SetSprite("circle");
  Image* rim = Icon(rt, "Rim", &img->transform(), "ring", {0.5f, 0.5f}, {0, 0}, {size * 1.02f, size * 1.02f}, {1, 1, 1, 0.4f});
  (void)rim;
  return img;
}

GameObject* GamePlayHud(Runtime& rt) {
  auto& assets = rt.assets();
  // The root carries the canvas and UiManager, and the pieces built below are handed to UiManager
  // as they are created. The assets here are loaded without a try, so a failed load ends the
  // building of the HUD.
  GameObject* root = CreateUiObject(rt, "GamePlayCanvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1920, 1080};
  GetRect(root)->Stretch();
  Transform* r = &root->transform();

  auto* ui = root->AddComponent<UiManager>();
  ui->gamePlayCanvas = canvas;
  ui->currentLevel = assets.Get<DBInt>("PersistedVariables/currentLevel");
  ui->levelData = assets.Get<LevelData>("Levels");
  ui->bombsInfoGraphics = assets.Get<BombsInfoGraphics>("BombsInfoGraphics");
  ui->OnGameStart = assets.Get<GameEvent>("Events/OnGameStart");

  // The in-match group: everything the player touches, shown when play starts.
  GameObject* play = Stretch(rt, "GamePlay", r);
  Transform* p = &play->transform();
  // Added before the pad, stick and jump button because its look, move and jump events are copied
  // into them below. It gets pointers to the pad and the stick in return.
  auto* controls = play->AddComponent<TouchControls>();

  // Look pad: the right part of the screen, under the buttons.
  GameObject* pad = Box(rt, "LookPad", p, {0, 0}, {0, 0}, {0, 0});
  // The anchors alone define the area, so size and offset are set to zero. On the 1920 by 1080
  // layout that is 62 percent of the width and 86 of the height, about 1190 by 929. Being the
  // group's first child, the pad lies under the controls added later.
  GetRect(pad)->SetAnchors({0.38f, 0.f}, {1.f, 0.86f});
  GetRect(pad)->sizeDelta = {0, 0};
  GetRect(pad)->anchoredPosition = {0, 0};
  // Fully transparent: the image gives the pad a surface to touch without showing anything.
  pad->AddComponent<Image>()->color = {0, 0, 0, 0};
  auto* touchPad = pad->AddComponent<CustomTouchPad>();
  touchPad->multiplier = 9000.f;  // a full-width swipe turns the view about 150 degrees
  touchPad->touchZoneOutputEvent = controls->lookEvent;
  controls->touchPad = touchPad;

  // Joystick, bottom left.
  Image* base = Icon(rt, "Joystick", p, "circle", {0, 0}, {250, 260}, {360, 360}, {0.05f, 0.07f, 0.12f, 0.35f});
  GetRect(&base->gameObject())->pivot = {0.5f, 0.5f};  // placed by its centre
  // The base has to take the touch itself, since FixedJoystick sits on this object.
  base->raycastTarget = true;
  Icon(rt, "Ring", &base->transform(), "ring", {0.5f, 0.5f}, {0, 0}, {360, 360}, {1, 1, 1, 0.6f});
  // Four ticks in the order right, left, up, down, each 140 from the centre. The base has a radius
  // of 180, so a tick 22 wide ends at 151, inside the ring.
  for (int i = 0; i < 4; ++i) {
    Image* tick = Icon(rt, "Tick", &base->transform(), "circle", {0.5f, 0.5f},
                       Vec2(i == 0 ? 140.f : i == 1 ? -140.f : 0.f, i == 2 ? 140.f : i == 3 ? -140.f : 0.f), {22, 22},
                       {1, 1, 1, 0.45f});
    (void)tick;
  }
  Image* knob = Icon(rt, "Handle", &base->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {160, 160}, {1, 1, 1, 0.92f});
  Icon(rt, "HandleDot", &knob->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {70, 70}, {0.8f, 0.84f, 0.92f, 1});
  auto* stick = base->gameObject().AddComponent<FixedJoystick>();
  stick->background = GetRect(&base->gameObject());
  stick->handle = GetRect(&knob->gameObject());
  stick->handleRange = 0.75f;
  // The stick's way to the player: JoystickOutput reads the FixedJoystick and passes it on through
  // the controls' moveEvent. UiManager gets the same output object.
  auto* output = base->gameObject().AddComponent<JoystickOutput>();
  output->joystick = stick;
  output->joystickOutput = controls->moveEvent;
  controls->joystick = stick;
  controls->joystickOutput = output;
  ui->joystickOutput = output;

  // Fire, bottom right; jump beside it.
  auto* gameplay = play->AddComponent<GameplayHandler>();
  gameplay->onPlayerFireBtnStatus = assets.Get<BaseArchitecture::Events::GameEventWithBool>("Events/onPlayerFireBtnStatus");
  gameplay->onBoardingLevel = assets.Get<DBInt>("PersistedVariables/onBoardingLevel");
  // Measured to the centre from the bottom right corner: with a radius of 130 the button stays 85
  // from the right edge and 105 from the bottom. The jump button's right edge is 370 from the side
  // and this one's left edge 345, which leaves 25 between them.
  Image* fire = RoundButton(rt, "FireButton", p, {1, 0}, {-215, 235}, 260, kRed);
  // While no bomb is in hand the button hides; a dim slot under it keeps its place and says why.
  Image* slot = Icon(rt, "FireSlot", p, "circle", {1, 0}, {-215, 235}, {260, 260}, {0.05f, 0.07f, 0.12f, 0.45f});
  GetRect(&slot->gameObject())->pivot = {0.5f, 0.5f};
  // Takes over the fire button's place among the siblings, which moves the button one step up. The
  // slot therefore lies over the shadow and under the button, and being equally large it is
  // covered whenever the button shows.
  slot->transform().SetSiblingIndex(fire->transform().GetSiblingIndex());
  Icon(rt, "Rim", &slot->transform(), "ring", {0.5f, 0.5f}, {0, 0}, {262, 262}, {1, 1, 1, 0.35f});
  Icon(rt, "Bomb", &slot->transform(), "bomb", {0.5f, 0.5f}, {0, 16}, {130, 130}, {1, 1, 1, 0.35f});
  Label(rt, "Caption", &slot->transform(), "NO BOMB", 30, {0.5f, 0.f}, {0, 56}, {220, 44}, {1, 1, 1, 0.8f});
  Image* fireIcon = Icon(rt, "Bomb", &fire->transform(), "bomb", {0.5f, 0.5f}, {0, 12}, {150, 150});
  Label(rt, "Caption", &fire->transform(), "FIRE", 40, {0.5f, 0.f}, {0, 52}, {200, 50}, Color::White());
  auto* fireButton = fire->gameObject().AddComponent<Button>();
  fireButton->targetGraphic = fire;
  gameplay->fireButton = fireButton;
  fire->gameObject().SetActive(false);  // nothing in hand yet
  // Sits on the group and not on the fire button. The button is switched off while the hand is
  // empty, and FireKindIcon drops its subscription when disabled, so on the button it would miss
  // the event that raises it.
  auto* kindIcon = play->AddComponent<FireKindIcon>();
  kindIcon->status = gameplay->onPlayerFireBtnStatus;
  kindIcon->icon = fireIcon;

  Image* jump = RoundButton(rt, "JumpButton", p, {1, 0}, {-445, 120}, 150, {0.2f, 0.56f, 0.95f, 1});
  Icon(rt, "Arrow", &jump->transform(), "arrow", {0.5f, 0.5f}, {0, 14}, {80, 80})->transform().SetLocalEulerAngles({0, 0, 90});
  Label(rt, "Caption", &jump->transform(), "JUMP", 30, {0.5f, 0.f}, {0, 34}, {150, 40}, Color::White());
  // Jump has no click listener: PressButton carries the controls' jumpEvent, the same route
  // through TouchControls that moving and looking take.
  jump->gameObject().AddComponent<PressButton>()->onPress = controls->jumpEvent;

  // Pause, top right.
  Image* pause = RoundButton(rt, "PauseButton", p, {1, 1}, {-95, -95}, 120, {0.05f, 0.07f, 0.12f, 0.55f});
  Icon(rt, "Icon", &pause->transform(), "pause", {0.5f, 0.5f}, {0, 0}, {60, 60});
  auto* pauseButton = pause->gameObject().AddComponent<Button>();
  pauseButton->targetGraphic = pause;
  // The pause click goes through GameplayHandler; the button does not open the popup itself.
  Ref<GameplayHandler> gh(gameplay);
  pauseButton->onClick.AddListener([gh] {
    if (auto* g = gh.get()) g->Pause();
  });

  // Remaining players, top centre under the timer.
  // Sized for a phone, where the canvas shrinks to about a third.
  Image* alive = Panel(rt, "AlivePlayers", p, {0.5f, 1}, {0, -152}, {480, 64}, kShade, 32);
  ui->alivePlayers = Label(rt, "Text", &alive->transform(), "", 36, {0.5f, 0.5f}, {0, 0}, {470, 60}, Color::White());
  // Hides the touch controls, the pause button and the count of remaining players. The level
  // badge, counts, timer and rank hang on the root and are not affected.
  play->SetActive(false);

  // Level badge, top left; the level and bot counts under it.
  Image* badge = Panel(rt, "LevelBadge", r, {0, 1}, {36, -30}, {270, 116}, kShade, 30);
  // Pins the badge by its top left corner, so it spans -30 to -146 from the top. The counts panel,
  // pinned the same way at -158, leaves a gap of 12.
  GetRect(&badge->gameObject())->pivot = {0, 1};
  Text* caption = Label(rt, "Caption", &badge->transform(), "LEVEL", 36, {0, 0.5f}, {28, 0}, {150, 50},
                        {0.85f, 0.88f, 0.95f, 1});
  caption->alignment = TextAnchor::MiddleLeft;
  ui->currentLevelText = Label(rt, "Level", &badge->transform(), "1", 76, {1, 0.5f}, {-28, 2}, {120, 100}, kOrange);
  ui->currentLevelText->alignment = TextAnchor::MiddleRight;
  Image* counts = Panel(rt, "Counts", r, {0, 1}, {36, -158}, {270, 56}, kShade, 28);
  GetRect(&counts->gameObject())->pivot = {0, 1};
  ui->showCurrentLevel = Label(rt, "L", &counts->transform(), "L : 1", 34, {0, 0.5f}, {28, 0}, {130, 44}, Color::White());
  ui->showCurrentLevel->alignment = TextAnchor::MiddleLeft;
  ui->showTotalPlayers = Label(rt, "P", &counts->transform(), "P : 0", 34, {1, 0.5f}, {-28, 0}, {130, 44}, Color::White());
  ui->showTotalPlayers->alignment = TextAnchor::MiddleRight;

  // Match timer, top centre.
  Image* timerPanel = Panel(rt, "TimerPanel", r, {0.5f, 1}, {0, -62}, {260, 90}, kShade, 45);
  Text* timerText = Label(rt, "Timer", &timerPanel->transform(), "00:00", 58, {0.5f, 0.5f}, {0, 0}, {250, 86});
  auto* timer = timerText->gameObject().AddComponent<GameTimer>();
  timer->timerText = timerText;
  // Ties the timer to the event that UiManager holds: OnGameStart reaches this listener, which
  // calls StartGameTimer. Until then the label shows 00:00.
  auto* timerStart = timerText->gameObject().AddComponent<BaseArchitecture::Events::GameEventListener>();
  timerStart->GameEvent = ui->OnGameStart;
  Ref<GameTimer> timerRef(timer);
  timerStart->OnGameEventEvent.AddListener([timerRef] {
    if (auto* t = timerRef.get()) t->StartGameTimer();
  });

  if (!Application::isHeadless) {  // the top pills step aside for the statue below them
    auto* avoid = root->AddComponent<PillsAvoidStatues>();
    avoid->pills = {Ref<ui::RectTransform>(GetRect(&timerPanel->gameObject())), Ref<ui::RectTransform>(GetRect(&alive->gameObject()))};
  }
  ui->showPlayerRank = Label(rt, "PlayerRank", r, "", 90, {0.5f, 0.5f}, {0, 180}, {900, 130});
  ui->gamePlay = play;

  Image* fade = Panel(rt, "FadeOut", r, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0.8f});
  // Replaces the zero size given above: the curtain fills the canvas. Created after the other HUD
  // pieces on the root, it covers them.
  GetRect(&fade->gameObject())->Stretch();
  fade->gameObject().AddComponent<FadeInOnEnable>();
  // Starts switched off because FadeInOnEnable works on enabling; whoever activates fadeOutPanel
  // starts the fade.
  fade->gameObject().SetActive(false);
  ui->fadeOutPanel = &fade->gameObject();
  AddLowMemoryWarning(rt, r);
  return root;
}

}  // namespace

// Call before a popup is requested by its path. The popups with builders of their own register
// themselves; the ones built here are passed as functions, so nothing is created until a template
// is instantiated.
void RegisterPopupTemplates() {
  RegisterAbilitiesPopup();
  RegisterMatchMakingPopup();
  RegisterSettingsPopup();
  RegisterEditNamePopup();
  RegisterCharacterRewardPopup();
  RegisterCustomizationPopup();
  RegisterShopPopup();
  RegisterDailyRewardPopup();
  RegisterRateUsPopup();
  RegisterLoadingScreenPopup();
  RegisterLevelEndPopup();
  Templates::Register(popup_paths::CountDown, CountDownPopup);
  Templates::Register(popup_paths::Pause, PausePopup);
  Templates::Register(popup_paths::GamePlay, GamePlayHud);
  // Wrapped in a lambda because a template builder takes just the Runtime, while InfoGraphic also
  // needs the sprite, texts and colour of one bomb. Another bomb card needs one more registration
  // like this.
  Templates::Register(popup_paths::StingerInfoGraphic, [](Runtime& rt) {
    return InfoGraphic(rt, "StingerInfoGraphic", "bomb_stinger", "STINGER",
                       "Lands, hovers and chases the first rival in reach, then stings everyone nearby.",
                       {0.98f, 0.78f, 0.15f, 1});
  });
  Templates::Register(popup_paths::IceInfoGraphic, [](Runtime& rt) {
    return InfoGraphic(rt, "IceInfoGraphic", "bomb_ice", "ICE BOMB",
                       "Its blast freezes whoever it hits: frozen rivals cannot move or throw for a while.",
                       {0.35f, 0.78f, 1.f, 1});
  });
}

}  // namespace scenes
