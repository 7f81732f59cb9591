/*
 * Builds the tutorial's pieces: its bot, the popup that ends it, the gesture hints on the HUD and
 * the arrow over a pickup. The bot and popup are templates created by path, while hints and pickup
 * arrows are built on request onto live objects and stay hidden until switched on. Results travel
 * through component fields. Most assets load through a helper that logs and returns null, so a
 * missing one leaves its field empty instead of stopping the build.
 */
#include "scenes/templates/OnBoardingTemplates.h"

#include <cmath>

#include "architecture/db/DBInt.h"
#include "architecture/variables/Int.h"
#include "audio/SoundMetaData.h"
#include "bombs/WeaponController.h"
#include "bots/AiBrain.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "combatants/AnimatorController.h"
#include "combatants/HealthManager.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "onboarding/NPCTutorialController.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingLayout.h"
#include "onboarding/OnBoardingUiManager.h"
#include "onboarding/OnboardingEndUiHandler.h"
#include "progression/CharactersData.h"
#include "progression/ModelSetter.h"
#include "progression/PlayerCardsSO.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/BotsTemplates.h"
#include "scenes/templates/CombatTemplates.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
namespace BV = BaseArchitecture::Variables;
using ui_build::Box;
using ui_build::Icon;
using ui_build::Label;
using ui_build::Panel;
using ui_build::Stretch;

namespace {

// Turns a failed load into a logged error and a null pointer. Callers that read from the result
// must check it; the others pass it on as it is.
template <class T>
std::shared_ptr<T> Asset(Runtime& rt, const std::string& path) {
  try {
    return rt.assets().Get<T>(path);
  } catch (const std::exception& e) {
    Log::Errorf("[OnBoarding] {}", e.what());
    return nullptr;
  }
}

const Color kHint{1.f, 0.86f, 0.25f, 1};
const Color kHintPanel{0.05f, 0.07f, 0.12f, 0.78f};

// --- the tutorial bot ------------------------------------------------------------------------------

GameObject* DownArrow(Runtime& rt, Transform* parent, float height, Color c) {
  // An empty holder carries the tip and the shaft, so one tween moves both and one SetActive hides
  // both.
  GameObject* arrow = rt.CreateObject("PlayerArrow", parent);
  arrow->transform().SetLocalPosition({0, height, 0});
  GameObject* tip = rt.CreateObject("Tip", &arrow->transform());
  tip->transform().SetLocalEulerAngles({180, 0, 0});  // the cone's point downwards
  Material m;
  m.color = c;
  m.unlit = true;
  tip->AddComponent<MeshRenderer>(MeshShape::Cone(0.35f, 0.6f), m)->castShadows = false;
  GameObject* shaft = rt.CreateObject("Shaft", &arrow->transform());
  shaft->transform().SetLocalPosition({0, 0.5f, 0});
  shaft->AddComponent<MeshRenderer>(MeshShape::Cylinder(0.12f, 0.6f), m)->castShadows = false;
  // Bobs between `height` and 0.35 above it, in the parent's space. The loop never ends by itself,
  // so it is linked to the arrow. Unlike the hints' tweens, it is not put on real time.
  tween::DOLocalMoveY(arrow->transform(), height + 0.35f, 0.55f)
      .SetEase(tween::Ease::InOutSine)
      .SetLoops(-1, tween::LoopType::Yoyo)
      .SetLink(arrow);
  return arrow;
}

GameObject* TutorialBot(Runtime& rt) {
  auto layout = Asset<OnBoardingLayout>(rt, OnBoardingLayout::kPath);
  // Without the layout asset the bot is still built, from the struct's default values.
  const TutorialBotValues values = layout ? layout->tutorialBot : TutorialBotValues{};
  GameObject* root = rt.CreateObject("TutorialBot");
  // The look is chosen first, so the bot's own start finds its character.
  GameObject* base = rt.CreateObject("Base", &root->transform());
  auto* looks = root->AddComponent<ModelSetter>();
  auto* npc = root->AddComponent<NPCTutorialController>();
  CombatantRig rig = AttachCombatantRig(*root, {0.85f, 0.35f, 0.3f}, false);
  // The rig's parts can be null, so health is written only if there is some. The default and the
  // current value are set together, so the bot starts at full health.
  if (rig.health) {
    rig.health->defaultHealth = float(values.health);
    rig.health->PlayerHealth = float(values.health);
  }

  auto* ac = AttachCharacterAnimator(rt, *root);
  auto catalogue = Asset<CharactersData>(rt, "Characters");

  auto* move = AttachBotMovement(*root);
  // Replaces the movement helper's own speed with the tutorial's.
  move->defaultNavAgentSpeed = values.speed;

  // No difficulty profile: the tutorial's own percentages and chase time.
  auto* brain = root->AddComponent<NPCBrain>();
  brain->myBrainValues.myBrain = "Tutorial";
  brain->myBrainValues.cannonBallPickup = values.pickWeapon;
  brain->myBrainValues.hit = values.hitPlayer;
  brain->myBrainValues.chaseTime = values.chaseTime;

  npc->myAnimatorController = ac;
  npc->myAiBrain = brain;
  npc->npcMovement = move;
  // The same variable goes to the ModelSetter below, so both follow one level value.
  npc->onBoardingLevel = Asset<BV::DBInt>(rt, "PersistedVariables/onBoardingLevel");
  npc->deathVfx = combat_paths::Explosion;
  try {
    // The bot works without its death sound, so a failure here is only a debug message.
    npc->deathSound = SoundMetaData::Authored(rt.assets(), "Death");
  } catch (const std::exception& e) {
    Log::Debugf("[OnBoarding] tutorial bot death sound: {}", e.what());
  }
  npc->playerArrow = DownArrow(rt, &root->transform(), 2.9f, {1.f, 0.3f, 0.2f, 1});

  looks->baseTransform = base;
  looks->charactersData = catalogue;
  looks->playerCardsSo = Asset<PlayerCardsSO>(rt, "PlayerCards");
  looks->onBoardingLevel = npc->onBoardingLevel;
  // Looks the manager up on each call instead of capturing it, because it may not exist yet when
  // the bot is built and may be gone later. Without one the step counts as 0.
  looks->onboardingStep = [] {
    auto* m = OnBoardingManager::Instance.get();
    return m ? m->Steps() : 0;
  };
  // Searches direct children by name. Renaming \"Hand\" would leave bombsInHand unset without an
  // error; the visor below is found the same way.
  for (Transform* c : root->transform().children())
    if (c->gameObject().name() == "Hand") looks->bombsInHand = &c->gameObject();
  // The root's own mesh and the visor belong to the undressed body and are listed so they can be
  // hidden once a character model is on.
  if (auto* bare = root->GetComponent<MeshRenderer>()) looks->hideWhenDressed.push_back(bare);
  for (Transform* c : root->transform().children())
    if (c->gameObject().name() == "Visor")
      if (auto* mr = c->gameObject().GetComponent<MeshRenderer>()) looks->hideWhenDressed.push_back(mr);
  npc->myModelSetter = looks;

  // Detection sits on a child so that it can have a layer of its own, apart from the bot's body.
  // Its centre is 1 unit up, so a sphere of radius 6 reaches about 5.9 units at the root's height.
  GameObject* det = rt.CreateObject("Detection", &root->transform());
  det->transform().SetLocalPosition({0, 1.f, 0});
  det->SetLayer(layers::BotDetection);
  det->AddComponent<SphereCollider>(6.f, true);
  auto* dp = det->AddComponent<OnBoardingDetectPlayers>();
  dp->bot = root;
  dp->npcTutorialController = npc;
  dp->weaponController = rig.weapon;
  // The aim cursor is optional too, and null is passed on when the rig has none.
  dp->aimCursor = rig.aimCursor ? &rig.aimCursor->transform() : nullptr;
  return root;
}

// --- the end popup -----------------------------------------------------------------------------------

GameObject* OnboardingEndPopup(Runtime& rt) {
  // Children are added back to front: text, button, then the loading cover. The handler collects
  // the parts it has to fill in, show or hide.
  GameObject* root = Stretch(rt, "OnboardingEnd", nullptr);
  auto* handler = root->AddComponent<OnboardingEndUiHandler>();
  auto* backdrop = root->AddComponent<Image>();
  backdrop->color = {0.02f, 0.03f, 0.06f, 0.7f};
  handler->background = backdrop;
  handler->onBoardingLevel = Asset<BV::DBInt>(rt, "PersistedVariables/onBoardingLevel");
  handler->playerRank = Asset<BV::Int>(rt, "Variables/playerRank");
  Transform* r = &root->transform();

  Text* text = Label(rt, "GoodJob", r, "", 84, {0.5f, 0.5f}, {0, 120}, {1600, 140}, ui_build::palette::kGold, 4);
  tween::DOScale(text->transform(), 1.06f, 0.6f).SetEase(tween::Ease::InOutSine).SetLoops(-1, tween::LoopType::Yoyo);
  handler->goodJobText = text;

  // Holds the button and its key hint together, so hiding the container takes both away.
  GameObject* container = Box(rt, "ContinueContainer", r, {0.5f, 0.5f}, {0, -120}, {560, 150});
  Button* next = ui_build::PillButton(rt, "Continue", &container->transform(), {0.5f, 0.5f}, {0, 0}, {520, 140},
                                      ui_build::palette::kGreen);
  Label(rt, "Text", &next->transform(), "CONTINUE", 62, {0.5f, 0.5f}, {0, 0}, {500, 120});
  Label(rt, "Keys", &container->transform(), "Key: Enter or Space", 30, {0.5f, 0.f}, {0, -40}, {500, 40},
        {0.9f, 0.92f, 1.f, 1}, 2);
  // The listener holds a handle, not a raw pointer: if the handler is gone when a click arrives,
  // get() returns null and nothing happens.
  Ref<OnboardingEndUiHandler> self(handler);
  next->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Next();
  });
  // Read back at registration, where the keyboard and gamepad shortcut is attached to this button.
  handler->continueButton = next;
  handler->continueContainer = container;

  // The hand-over's loading screen.
  GameObject* loading = Stretch(rt, "Loading", r);
  // Opaque and the last child, so once active it hides the text and the button beneath it.
  loading->AddComponent<Image>()->color = {0.32f, 0.58f, 0.9f, 1};
  Label(rt, "Caption", &loading->transform(), "LOADING...", 48, {0.5f, 0.f}, {0, 200}, {800, 60});
  Panel(rt, "Track", &loading->transform(), {0.5f, 0.f}, {0, 140}, {900, 44}, ui_build::palette::kShade, 22);
  // 12 units smaller than the track each way, which leaves an even 6-unit border around the bar.
  Image* fill = Panel(rt, "Fill", &loading->transform(), {0.5f, 0.f}, {0, 140}, {888, 32}, ui_build::palette::kGreen, 16);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillOrigin = 0;
  // Starts empty; the handler gets the image to advance it while loading.
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  loading->SetActive(false);
  handler->loading = loading;
  handler->loadingBarImage = fill;
  return root;
}

// The continue button takes the keyboard's Enter and the throw button (a gamepad has no Enter).
class SubmitPresses : public Component {
 public:
  // Set right after the component is added; while it is empty, Update does nothing.
  Ref<Button> button;
  void Update() override;
};

}  // namespace

// --- hints ---------------------------------------------------------------------------------------

namespace {

// A hint's caption: the gesture, and under it the keys that do the same.
void Caption(Runtime& rt, Transform* hint, Vec2 at, const char* gesture, const char* keys, float width = 620) {
  Image* panel = Panel(rt, "Panel", hint, {0.5f, 0.5f}, at, {width, 130}, kHintPanel, 26);
  // Captions lie over the play area, so they must let touches through to the controls.
  panel->raycastTarget = false;
  // The gesture sits 24 units above the panel's middle and the keys 34 below it. Both are 20 units
  // narrower than the panel, which keeps 10 free on each side.
  Label(rt, "Gesture", &panel->transform(), gesture, 50, {0.5f, 0.5f}, {0, 24}, {width - 20, 60}, kHint, 3);
  Label(rt, "Keys", &panel->transform(), keys, 32, {0.5f, 0.5f}, {0, -34}, {width - 20, 44}, Color::White(), 2);
}

// An arrow that points (along its local +x) at the hint's origin from `from`, nudging towards it.
void PointingArrow(Runtime& rt, Transform* hint, Vec2 from) {
  Image* a = Icon(rt, "Arrow", hint, "arrow", {0.5f, 0.5f}, from, {120, 120}, kHint);
  // A centred pivot makes the arrow turn on the spot; otherwise the rotation would shift it away
  // from `from`.
  GetRect(&a->gameObject())->pivot = {0.5f, 0.5f};
  Vec2 d = -from;
  // Converts radians to degrees. From {230, 120} the direction is {-230, -120}, which gives about
  // -152 degrees: down and to the left. atan2 keeps the quadrant, which a plain division would
  // lose.
  float deg = std::atan2(d.y, d.x) * 57.2957795f;
  a->transform().SetLocalEulerAngles({0, 0, deg});
  // An arrow placed on the origin has no direction; the check avoids dividing by zero and leaves
  // it still.
  Vec2 n = glm::length(d) > 0 ? d / glm::length(d) : Vec2(0);
  // Nudges 30 units towards the origin: from {230, 120} to about {203, 106} and back. It runs on
  // real time so the hint keeps moving while the game is paused.
  tween::DOLocalMove(a->transform(), Vec3(from + n * 30.f, 0), 0.45f)
      .SetEase(tween::Ease::InOutSine)
      .SetLoops(-1, tween::LoopType::Yoyo)
      .SetUpdate(true)
      .SetLink(&a->gameObject());
}

// With the pivot near the top, `at` is where the finger touches, and a scale tween shrinks the
// hand towards that point.
Image* Hand(Runtime& rt, Transform* hint, Vec2 at) {
  Image* h = Icon(rt, "Hand", hint, "hand", {0.5f, 0.5f}, at, {150, 150});
  GetRect(&h->gameObject())->pivot = {0.5f, 0.9f};  // the fingertip
  return h;
}

// A hint object centred on `control`, drawn above it and never catching a touch.
GameObject* HintOn(Runtime& rt, GameObject* control, const char* name) {
  GameObject* hint = Box(rt, name, &control->transform(), {0.5f, 0.5f}, {0, 0}, {10, 10});
  // Children are placed from the pivot, so centring it makes their offsets count from the
  // control's middle.
  GetRect(hint)->pivot = {0.5f, 0.5f};
  hint->SetActive(false);
  return hint;
}

}  // namespace

// Each control is optional: a missing one skips its hint and leaves that field of `ui` untouched.
// Inside a hint, parts added later draw on top, so the hand follows the caption and the arrow.
void BuildOnBoardingHints(Runtime& rt, const OnBoardingControls& c, OnBoardingUiManager& ui) {
  if (c.joystick) {
    GameObject* hint = HintOn(rt, c.joystick, "JoystickTutorial");
    Transform* h = &hint->transform();
    // The key line depends on whether the stick steers on both axes or only forward.
    Caption(rt, h, {420, 260}, hint_text::Joystick,
            c.stickBothAxes ? hint_text::JoystickKeys : hint_text::JoystickKeysForward);
    PointingArrow(rt, h, {230, 120});
    Image* hand = Hand(rt, h, {10, -20});
    // Slides from -20 up to 110, then jumps back to the start: a repeated push of the stick. Yoyo
    // would show a pull back as well.
    tween::DOLocalMoveY(hand->transform(), 110, 0.8f)
        .SetEase(tween::Ease::InOutSine)
        .SetLoops(-1, tween::LoopType::Restart)
        .SetUpdate(true)
        .SetLink(&hand->gameObject());
    ui.joyStickTutorial = hint;
  }
  if (c.fireButton) {
    // On the button's own parent: the button hides while no bomb is in hand, the hint must not.
    GameObject* hint = Box(rt, "FireTutorial", c.fireButton->transform().parent(), {1, 0}, {-215, 235}, {10, 10});
    // The hint's place is a fixed offset from the parent's bottom right corner, not read from the
    // button, so moving the button means changing it here too.
    GetRect(hint)->pivot = {0.5f, 0.5f};
    hint->SetActive(false);
    Transform* h = &hint->transform();
    Caption(rt, h, {-200, 330}, hint_text::Fire, hint_text::FireKeys, 560);
    PointingArrow(rt, h, {-250, 100});
    Image* hand = Hand(rt, h, {40, -40});
    // The hand shrinks to 0.85 and grows back, which reads as a tap.
    tween::DOScale(hand->transform(), 0.85f, 0.35f)
        .SetEase(tween::Ease::InOutSine)
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetUpdate(true)
        .SetLink(&hand->gameObject());
    ui.fireTutorial = hint;
  }
  if (c.sprintButton) {
    // A child of the sprint button itself, so this hint moves and hides with it, unlike the throw
    // hint.
    GameObject* hint = HintOn(rt, c.sprintButton, "BoosterTutorial");
    Transform* h = &hint->transform();
    Caption(rt, h, {-420, 140}, hint_text::Booster, hint_text::BoosterKeys, 560);
    PointingArrow(rt, h, {-190, 30});
    Image* hand = Hand(rt, h, {30, -30});
    tween::DOScale(hand->transform(), 0.85f, 0.35f)
        .SetEase(tween::Ease::InOutSine)
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetUpdate(true)
        .SetLink(&hand->gameObject());
    ui.boosterTutorial = hint;
  }
  if (c.lookPad) {
    GameObject* hint = HintOn(rt, c.lookPad, "TouchPadTutorial");
    Transform* h = &hint->transform();
    Caption(rt, h, {0, 250}, hint_text::Look, hint_text::LookKeys, 760);
    Image* hand = Hand(rt, h, {-160, 40});
    // Swings from -160 to 160 and back, a 320-unit swipe; the arrow above it is stretched to 340
    // to span the same path.
    tween::DOLocalMoveX(hand->transform(), 160, 1.0f)
        .SetEase(tween::Ease::InOutSine)
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetUpdate(true)
        .SetLink(&hand->gameObject());
    Icon(rt, "Swipe", h, "arrow", {0.5f, 0.5f}, {0, 120}, {340, 90}, {1, 1, 1, 0.6f});
    ui.touchPadTutorial = hint;
  }
  if (c.hudRoot) {
    GameObject* panel = Stretch(rt, "CountDownPanel", c.hudRoot);
    // The order matters: the list is filled as 3, 2, 1, GO!, so an index into it is also the step
    // of the countdown.
    for (const char* step : {"3", "2", "1", "GO!"}) {
      Text* t = Label(rt, std::string("CountDown_") + step, &panel->transform(), step, 150, {0.5f, 0.5f}, {0, 60},
                      {600, 240}, Color::White(), 4);
      // Scaled to nothing instead of deactivated, so switching the panel on shows no number until
      // one is scaled up.
      t->transform().SetLocalScale(Vec3(0));
      ui.countDownImages.push_back(&t->gameObject());
    }
    panel->SetActive(false);
    ui.countDownPanel = panel;
    // A missing sound leaves a silent countdown, with a warning in the log.
    try {
      ui.countDownSfx = SoundMetaData::Authored(rt.assets(), "Countdown");
    } catch (const AssetError& e) {
      Log::Warningf("[OnBoarding] countdown sound: {}", e.what());
    }
  }
}

// Reuses the bot's arrow, lower and in the hint colour. It is renamed because the builder calls
// every arrow PlayerArrow, and it stays hidden until the caller shows it.
GameObject* BuildBombArrow(Runtime& rt, Transform* pickup) {
  GameObject* arrow = DownArrow(rt, pickup, 2.2f, kHint);
  arrow->SetName("BombDetectArrow");
  arrow->SetActive(false);
  return arrow;
}

void SubmitPresses::Update() {
  auto* b = button.get();
  const Input& in = Input::Get();
  // Invoking onClick directly bypasses the button's own handling, so the checks are made here: a
  // disabled or hidden button ignores the keys. Pressing both in one frame still invokes it once.
  if (b && b->IsInteractable() && b->gameObject().activeInHierarchy() &&
      (in.GetButtonDown("Submit") || in.GetButtonDown("Fire")))
    b->onClick.Invoke();
}

// Registers the combat and character templates first, because the tutorial bot is built from their
// parts and names the explosion by path.
void RegisterOnBoardingTemplates() {
  RegisterCombatTemplates();
  RegisterCharacterTemplates();
  Templates::Register(onboarding_paths::TutorialBot, TutorialBot);
  Templates::Register(onboarding_paths::OnboardingEnd, [](Runtime& rt) {
    GameObject* popup = OnboardingEndPopup(rt);
    auto* h = popup->GetComponent<OnboardingEndUiHandler>();
    // Must come after the popup is built, since that is what sets continueButton. The component
    // sits on the root and keeps updating while the button's container is hidden, hence its own
    // visibility check.
    popup->AddComponent<SubmitPresses>()->button = h->continueButton;
    return popup;
  });
}

}  // namespace scenes
