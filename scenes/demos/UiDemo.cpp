/*
 * Builds a self-contained interface scene: a lit stage with a posed character, and over it a
 * canvas whose controls play sounds, run tweens and drive the character's animator. BuildUiDemo
 * creates the systems first, then the stage, the character and one DemoSounds component, and hands
 * the sounds and the animator to BuildCanvas. BuildCanvas lays out the widgets with the small
 * helpers above it and connects most of them in a block of listeners at its end. Those listeners
 * keep raw pointers to scene objects, so the objects have to live as long as the controls do.
 */
#include "scenes/demos/UiDemo.h"

#include "scenes/PlatformSystems.h"

#include <fmt/format.h>

#include "engine/animation/CharacterRig.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
namespace tw = engine::tween;

namespace {

// Shifts each byte of 0xRRGGBB down and divides it by 255: 0x3FA34D gives 63, 163 and 77, or about
// 0.25, 0.64 and 0.30. Alpha is not part of the number and comes in separately.
Color Hex(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}

// A few sources to play effects on, round robin, plus one for the music.
class DemoSounds : public Component {
 public:
  // Sources are made on first use: scene builds run before Awake.
  void Ensure() {
    // The music source is made last, so a non-null pointer also means that the six effect sources
    // exist and must not be added again.
    if (music_) return;
    for (int i = 0; i < 6; ++i) {
      auto* go = runtime().CreateObject("Sfx", &transform());
      sfx_.push_back(go->AddComponent<audio::AudioSource>());
    }
    music_ = runtime().CreateObject("Music", &transform())->AddComponent<audio::AudioSource>();
    music_->loop = true;
    music_->volume = 0.5f;
  }
  // Takes the next source in turn, so up to six effects can overlap and a seventh reuses the first
  // source. With no audio system it returns before any source is made.
  void Play(const std::string& clip, float volume = 1, float pitch = 1) {
    if (!audio::AudioSystem::Current()) return;
    Ensure();
    // Ensure has to run first, because the remainder by an empty list's size is undefined. The
    // counter only grows: calls 0 to 5 use sources 0 to 5, and call 6 is back at source 0.
    auto* s = sfx_[next_++ % sfx_.size()];
    s->clip = audio::AudioClips::Get(clip);
    // The effects level is applied when a sound starts, so moving the slider affects the next
    // sound and not one already playing. A clip asked for at 0.8 with effects at 0.6 plays at
    // 0.48.
    s->volume = volume * effects;
    s->pitch = pitch;
    s->Play();
  }
  // Ensure runs for the off case too, so Stop has a source to act on even if the music was never
  // started.
  void Music(bool on) {
    if (!audio::AudioSystem::Current()) return;
    Ensure();
    if (on) {
      music_->clip = audio::AudioClips::Get("music_menu");
      music_->Play();
    } else {
      music_->Stop();
    }
  }
  // Does not ask for an audio system: the level is stored on the source and waits there until the
  // music starts. The slider's first notification calls this during the build, which makes it the
  // first caller of Ensure.
  void SetMusicVolume(float v) {
    Ensure();
    music_->volume = v;
  }
  // Multiplier that Play puts on each effect. The slider listener keeps it at 0.1 or more.
  float effects = 1;

 private:
  std::vector<audio::AudioSource*> sfx_;
  audio::AudioSource* music_ = nullptr;
  size_t next_ = 0;
};

// Panels keep the image's default tap handling, so callers that lay one over a control, such as
// the slider's fill, switch it off themselves. Callers also change the pivot afterwards where they
// need another one.
GameObject* Panel(Runtime& rt, const char* name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size, Color c,
                  float radius = 0) {
  GameObject* go = CreateUiObject(rt, name, parent);
  GetRect(go)->Place(anchor, pos, size);
  auto* img = go->AddComponent<Image>();
  img->color = c;
  img->cornerRadius = radius;
  return go;
}

// The text fills its parent and the alignment decides where the words sit. A caller that wants a
// fixed box calls Place on the result, which replaces the stretch.
Text* Label(Runtime& rt, Transform* parent, const std::string& text, float size, Color c = Color::White(),
            TextAnchor align = TextAnchor::MiddleCenter, bool bold = true) {
  GameObject* go = CreateUiObject(rt, "Label", parent);
  GetRect(go)->Stretch();
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  t->bold = bold;
  return t;
}

// The sprite name also becomes the object name. Taps pass through the icon, so one lying on a
// button does not swallow the button's clicks.
GameObject* Icon(Runtime& rt, Transform* parent, const char* sprite, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* go = CreateUiObject(rt, sprite, parent);
  GetRect(go)->Place(anchor, pos, size);
  GetRect(go)->pivot = {0.5f, 0.5f};  // icons are placed by their centre
  auto* img = go->AddComponent<Image>();
  img->SetSprite(sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return go;
}

// The position is the button's centre, measured from the parent's top left corner with y going up,
// hence the negative values. At x 110 and width 170 a button spans 25 to 195; the next one, at
// 300, starts at 215 and leaves a gap of 20.
Button* MakeButton(Runtime& rt, Transform* parent, const char* text, Vec2 pos, Vec2 size, Color c) {
  GameObject* go = Panel(rt, text, parent, {0, 1}, pos, size, c, 18);
  GetRect(go)->pivot = {0.5f, 0.5f};
  auto* shadow = go->AddComponent<Outline>();
  shadow->effectColor = {0, 0, 0, 0.35f};
  shadow->effectDistance = {0, -4};
  auto* b = go->AddComponent<Button>();
  auto* l = Label(rt, &go->transform(), text, 28);
  l->gameObject().AddComponent<Outline>()->effectDistance = {1.5f, -1.5f};
  return b;
}

// The hero may be null and each listener that uses it checks; sounds is used without a check and
// must be valid. Widgets come before the listeners because the captures copy their pointers.
void BuildCanvas(Runtime& rt, DemoSounds* sounds, animation::Animator* hero) {
  GameObject* root = CreateUiObject(rt, "Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  // The positions and sizes below are in units of this layout. The panel starts at 20 and is 800
  // wide, so it ends at 820 and leaves 460 units on the right for the character.
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  Transform* R = &root->transform();

  // Left panel holding the controls; the character stands on the right.
  GameObject* panel = Panel(rt, "Panel", R, {0, 0.5f}, {20, 0}, {800, 690}, Hex(0x151A2E, 0.92f), 28);
  GetRect(panel)->pivot = {0, 0.5f};
  Transform* P = &panel->transform();
  GameObject* titleGo = CreateUiObject(rt, "Title", P);
  GetRect(titleGo)->Place({0, 1}, {30, -22}, {600, 56});
  GetRect(titleGo)->pivot = {0, 1};
  auto* title = titleGo->AddComponent<Text>();
  title->text = "<color=#FFD23F>Blastara</color> interface ★ ♥ ●";
  title->fontSize = 40;
  title->bold = true;
  title->alignment = TextAnchor::MiddleLeft;
  titleGo->AddComponent<Outline>()->effectDistance = {2, -2};

  // Coin counter, top right of the panel.
  GameObject* counter = Panel(rt, "Coins", P, {1, 1}, {-30, -24}, {170, 54}, Hex(0x0B0E1A, 0.8f), 27);
  GetRect(counter)->pivot = {1, 1};
  GameObject* coinIcon = Icon(rt, &counter->transform(), "coin", {0, 0.5f}, {30, 0}, {46, 46});
  auto* coinText = Label(rt, &counter->transform(), "0", 30, Hex(0xFFE066), TextAnchor::MiddleRight);
  GetRect(&coinText->gameObject())->Stretch(14);
  // Shared by the Play listener and the completion callback of each flying coin, so the total
  // outlives this function.
  auto coins = std::make_shared<int>(0);

  // Buttons.
  Button* play = MakeButton(rt, P, "Play", {110, -130}, {170, 70}, Hex(0x3FA34D));
  Button* shake = MakeButton(rt, P, "Shake", {300, -130}, {170, 70}, Hex(0xF08A24));
  Button* boom = MakeButton(rt, P, "Boom", {490, -130}, {170, 70}, Hex(0xD9381E));
  Button* overlayBtn = MakeButton(rt, P, "Overlay", {680, -130}, {170, 70}, Hex(0x2D7DD2));

  // Slider: volume.
  GameObject* sliderGo = CreateUiObject(rt, "Volume", P);
  GetRect(sliderGo)->Place({0, 1}, {230, -215}, {380, 34});
  GetRect(sliderGo)->pivot = {0, 0.5f};
  auto* track = sliderGo->AddComponent<Image>();
  track->color = Hex(0x2A3150);
  track->cornerRadius = 17;
  GameObject* fill = Panel(rt, "Fill", &sliderGo->transform(), {0, 0}, {0, 0}, {0, 0}, Hex(0x5BC0EB), 17);
  GetRect(fill)->Stretch();
  // The track object carries the Slider, so the fill and the handle let taps and drags through to
  // it.
  fill->GetComponent<Image>()->raycastTarget = false;
  GameObject* handle = Panel(rt, "Handle", &sliderGo->transform(), {0, 0}, {0, 0}, {44, 10}, Hex(0xFFFFFF), 22);
  handle->GetComponent<Image>()->raycastTarget = false;
  auto* slider = sliderGo->AddComponent<Slider>();
  slider->fillRect = GetRect(fill);
  slider->handleRect = GetRect(handle);
  // Set silently because the label and the volumes have no listener yet; the explicit Invoke
  // further down brings them in line with this value.
  slider->SetValueWithoutNotify(0.6f);
  GameObject* volLabelGo = CreateUiObject(rt, "VolumeLabel", P);
  GetRect(volLabelGo)->Place({0, 1}, {30, -215}, {190, 40});
  GetRect(volLabelGo)->pivot = {0, 0.5f};
  auto* volLabel = volLabelGo->AddComponent<Text>();
  volLabel->text = "Volume 60%";
  volLabel->fontSize = 26;
  volLabel->alignment = TextAnchor::MiddleLeft;

  // Toggle: music.
  GameObject* toggleGo = Panel(rt, "MusicToggle", P, {0, 1}, {650, -215}, {44, 44}, Hex(0x2A3150), 10);
  auto* toggle = toggleGo->AddComponent<Toggle>();
  GameObject* check = Icon(rt, &toggleGo->transform(), "check", {0.5f, 0.5f}, {0, 0}, {36, 36});
  check->GetComponent<Image>()->color = Hex(0x8BD17C);
  toggle->graphic = check->GetComponent<Image>();
  // Starts off without a notification, which matches the music source: nothing plays until the
  // toggle is switched on.
  toggle->SetIsOnWithoutNotify(false);
  auto* musicLabel = Label(rt, &toggleGo->transform(), "Music", 26, Color::White(), TextAnchor::MiddleLeft, false);
  GetRect(&musicLabel->gameObject())->Place({1, 0.5f}, {12, 0}, {110, 40});
  GetRect(&musicLabel->gameObject())->pivot = {0, 0.5f};

  // Number field.
  GameObject* fieldLabelGo = CreateUiObject(rt, "BombsLabel", P);
  GetRect(fieldLabelGo)->Place({0, 1}, {30, -285}, {190, 40});
  GetRect(fieldLabelGo)->pivot = {0, 0.5f};
  auto* fieldLabel = fieldLabelGo->AddComponent<Text>();
  fieldLabel->text = "Bombs";
  fieldLabel->fontSize = 26;
  fieldLabel->alignment = TextAnchor::MiddleLeft;
  GameObject* fieldGo = Panel(rt, "BombsField", P, {0, 1}, {230, -285}, {200, 48}, Hex(0x0B0E1A), 10);
  GetRect(fieldGo)->pivot = {0, 0.5f};
  fieldGo->AddComponent<Outline>()->effectColor = Hex(0x5BC0EB, 0.8f);
  auto* field = fieldGo->AddComponent<InputField>();
  field->contentType = ContentType::IntegerNumber;
  // Four characters cap the number at 9999, the range the placeholder shows.
  field->characterLimit = 4;
  auto* fieldText = Label(rt, &fieldGo->transform(), "", 26, Color::White(), TextAnchor::MiddleLeft, false);
  GetRect(&fieldText->gameObject())->Stretch(10);
  auto* ph = Label(rt, &fieldGo->transform(), "0-9999", 24, Color(1, 1, 1, 0.35f), TextAnchor::MiddleLeft, false);
  GetRect(&ph->gameObject())->Stretch(10);
  field->textComponent = fieldText;
  field->placeholder = ph;
  // No listener hears this first value, so the echo text below is written by hand to match it.
  field->SetTextWithoutNotify("3");
  auto* echo = Label(rt, P, "", 22, Hex(0xB0BEC5), TextAnchor::MiddleLeft, false);
  GetRect(&echo->gameObject())->Place({0, 1}, {450, -285}, {330, 40});
  GetRect(&echo->gameObject())->pivot = {0, 0.5f};
  echo->text = "carrying <color=#FFD23F>3</color> bombs";

  // Grid of ability cards.
  GameObject* gridGo = CreateUiObject(rt, "Abilities", P);
  GetRect(gridGo)->Place({0, 0}, {30, 30}, {430, 330});
  GetRect(gridGo)->pivot = {0, 0};
  auto* grid = gridGo->AddComponent<GridLayoutGroup>();
  grid->cellSize = {130, 150};
  grid->spacing = {20, 20};
  grid->padding = {5, 5, 5, 5};
  grid->constraint = GridConstraint::FixedColumnCount;
  // Six cards in three columns make two rows: 2 * 150 plus a gap of 20 and 5 of padding at both
  // ends is 330, the height of the box.
  grid->constraintCount = 3;
  const char* icons[] = {"ability_damage", "ability_carry", "ability_shield", "ability_regen", "ability_range", "ability_pull"};
  const char* names[] = {"Damage", "Carry", "Shield", "Regen", "Range", "Pull"};
  for (int i = 0; i < 6; ++i) {
    GameObject* card = Panel(rt, names[i], &gridGo->transform(), {0, 1}, {0, 0}, {130, 150}, Hex(0x242B48), 16);
    auto* b = card->AddComponent<Button>();
    Icon(rt, &card->transform(), icons[i], {0.5f, 1}, {0, -58}, {84, 84});
    auto* n = Label(rt, &card->transform(), names[i], 22, Color::White(), TextAnchor::LowerCenter);
    GetRect(&n->gameObject())->Stretch(10);
    Transform* ct = &card->transform();
    b->onClick.AddListener([ct, sounds] {
      // Completes a punch that is still running, so the scale is back at rest before the next one
      // starts. Without it, quick taps would punch from a swollen scale and the card could stay
      // the wrong size.
      tw::Tweens::Kill(*ct, true);
      tw::DOPunchScale(*ct, Vec3(0.15f), 0.35f, 8, 0.5f);
      sounds->Play("pickup", 0.8f);
    });
  }

  // Radial cooldown.
  GameObject* ringBg = Icon(rt, P, "circle", {1, 0}, {-160, 270}, {150, 150});
  ringBg->GetComponent<Image>()->color = Hex(0x0B0E1A);
  GameObject* ring = Icon(rt, &ringBg->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {150, 150});
  auto* ringImg = ring->GetComponent<Image>();
  ringImg->color = Hex(0xFFB020);
  ringImg->type = ImageType::Filled;
  ringImg->fillMethod = FillMethod::Radial360;
  ringImg->fillOrigin = 2;
  ringImg->fillAmount = 0.3f;
  GameObject* inner = Icon(rt, &ringBg->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {118, 118});
  inner->GetComponent<Image>()->color = Hex(0x151A2E);
  Icon(rt, &ringBg->transform(), "bomb", {0.5f, 0.5f}, {0, 0}, {80, 80});
  // Runs from the 0.3 set above to full in 2.5 seconds, then back, without end.
  tw::Tween cooldown = DOFillAmount(*ringImg, 1, 2.5f).SetEase(tw::Ease::InOutSine).SetLoops(-1, tw::LoopType::Yoyo);
  (void)cooldown;

  // Soft-masked card: a strip of rewards sliding by.
  GameObject* maskCard = Panel(rt, "Rewards", P, {1, 0}, {-160, 95}, {300, 120}, Hex(0x242B48), 16);
  GetRect(maskCard)->pivot = {0.5f, 0.5f};
  auto* mask = maskCard->AddComponent<RectMask2D>();
  // The fade works on the left and right edges only; the top and bottom cut sharply.
  mask->softness = {36, 0};
  GameObject* strip = CreateUiObject(rt, "Strip", &maskCard->transform());
  GetRect(strip)->Place({0, 0.5f}, {0, 0}, {900, 90});
  GetRect(strip)->pivot = {0, 0.5f};
  // The second five repeat the first five in the same order, which is what lets the strip loop
  // without a visible jump.
  const char* rewardIcons[] = {"coin", "gem", "star", "heart", "trophy", "coin", "gem", "star", "heart", "trophy"};
  for (int i = 0; i < 10; ++i) Icon(rt, &strip->transform(), rewardIcons[i], {0, 0.5f}, {45.f + 90.f * float(i), 0}, {72, 72});
  // Five icons at a pitch of 90 make 450, exactly the distance moved. When the loop restarts, the
  // sixth icon stands where the first one will reappear. Changing the pitch or the number of
  // repeated icons means changing this distance too.
  DOAnchorPosX(*GetRect(strip), -450, 6).SetEase(tw::Ease::Linear).SetLoops(-1, tw::LoopType::Restart);
  auto* maskTitle = Label(rt, &maskCard->transform(), "Rewards", 20, Hex(0xB0BEC5), TextAnchor::UpperLeft);
  GetRect(&maskTitle->gameObject())->Stretch(6);
  // On a stretched rect this is the difference from the parent's width: 300 - 80 leaves 220, or 40
  // free on both sides, just beyond the 36 units of fade.
  GetRect(&maskTitle->gameObject())->sizeDelta.x = -2 * 40;  // clear of the faded edges

  // Call-out button for the character.
  Button* call = MakeButton(rt, R, "Call", {1080, -640}, {160, 64}, Hex(0x7C4DFF));
  GetRect(&call->gameObject())->SetAnchors({0, 1}, {0, 1});

  // The overlay: blocks everything under it until closed.
  GameObject* overlay = Panel(rt, "OverlayPanel", R, {0, 0}, {0, 0}, {0, 0}, Color(0, 0, 0, 0.6f));
  GetRect(overlay)->Stretch();
  auto* group = overlay->AddComponent<CanvasGroup>();
  auto* popupCanvas = overlay->AddComponent<Canvas>();
  // With its own sorting order the overlay draws above the main canvas whatever the order of
  // siblings, and its full-screen image catches the taps.
  popupCanvas->overrideSorting = true;
  popupCanvas->sortingOrder = 10;
  GameObject* popup = Panel(rt, "Popup", &overlay->transform(), {0.5f, 0.5f}, {0, 0}, {520, 300}, Hex(0x242B48), 24);
  popup->AddComponent<Outline>()->effectColor = Hex(0xFFD23F, 0.9f);
  auto* ptxt = Label(rt, &popup->transform(), "An overlay\n<color=#B0BEC5>taps behind it do not get through</color>", 28);
  GetRect(&ptxt->gameObject())->Stretch(24);
  // Replaces the size set by Stretch: the text box becomes 472 by 180 inside the 520 by 300 popup,
  // and raising it by 40 leaves room for the Close button.
  GetRect(&ptxt->gameObject())->sizeDelta = {-48, -120};
  GetRect(&ptxt->gameObject())->anchoredPosition = {0, 40};
  Button* close = MakeButton(rt, &popup->transform(), "Close", {0, 0}, {180, 64}, Hex(0xD9381E));
  GetRect(&close->gameObject())->Place({0.5f, 0}, {0, 56}, {180, 64});
  overlay->SetActive(false);

  // --- reactions ---
  Transform* counterT = &counter->transform();
  Transform* coinIconT = &coinIcon->transform();
  // A tap starts the flights but does not change the total; each coin adds its own one when it
  // lands. Tapping again during a flight simply adds five more coins.
  play->onClick.AddListener([&rt, sounds, P, play, coinIconT, counterT, coinText, coins, hero] {
    sounds->Play("ui_click");
    Transform* bt = &play->transform();
    tw::Tweens::Kill(*bt, true);
    tw::DOPunchScale(*bt, Vec3(0.12f), 0.3f, 6, 0.6f);
    // Inverts the current flag, so a second tap ends the dance.
    if (hero) hero->SetBool("WinDance", !hero->GetBool("WinDance"));
    // Five coins fly from the button to the counter, each paying one.
    Vec2 from = GetRect(&play->gameObject())->ScreenCenter();
    for (int i = 0; i < 5; ++i) {
      GameObject* c = Icon(rt, P, "coin", {0, 0}, {0, 0}, {44, 44});
      RectTransform* crt = GetRect(c);
      crt->SetAnchors({0, 0}, {0, 0});
      // A handle that can be asked whether the coin still exists, since it may be gone by the time
      // the flight completes.
      Ref<GameObject> cref(c);
      auto flyStart = [crt, from, i] {
        // Spreads the coins around the button's centre: x offsets are -18, -9, 0, 9 and 18, and
        // the odd ones sit 10 higher.
        crt->SetScreenPosition(from + Vec2(float(i * 9 - 18), float((i % 2) * 10)));
      };
      // Placed at once, and again when its wait is over. The second call puts the coin back on its
      // screen point if the panel, its parent, moved in between, as it does when Boom shakes it.
      flyStart();
      // Zero scale keeps a waiting coin out of sight until its turn.
      c->transform().SetLocalScale(Vec3(0));
      tw::Sequence s = tw::NewSequence();
      // The waits are 0, 0.08, 0.16, 0.24 and 0.32 seconds. With 0.15 to pop up and 0.55 to fly,
      // the last coin lands about 1.02 seconds after the tap.
      s.AppendInterval(0.08f * float(i));
      s.AppendCallback(flyStart);
      s.Append(tw::DOScale(c->transform(), 1, 0.15f).SetEase(tw::Ease::OutBack));
      // The target is read while the sequence is being built, so the coin flies to where the
      // counter stood at the tap.
      s.Append(DOMove(*crt, GetRect(&coinIconT->gameObject())->ScreenCenter(), 0.55f).SetEase(tw::Ease::InCubic));
      s.OnComplete([&rt, cref, sounds, counterT, coinText, coins] {
        ++*coins;
        coinText->text = std::to_string(*coins);
        // The pitch climbs with the total and starts over after five: a total of 4 plays at 1.16,
        // a total of 5 at 1.00 again.
        sounds->Play("coin_tick", 0.7f, 1.f + 0.04f * float(*coins % 5));
        tw::Tweens::Kill(*counterT, true);
        tw::DOPunchScale(*counterT, Vec3(0.08f), 0.2f, 4, 0.5f);
        if (GameObject* g = cref.get()) rt.Destroy(g);
      });
      // Ties the sequence to the coin, so it does not go on animating an object that was destroyed
      // early.
      s.SetLink(c);
    }
  });
  shake->onClick.AddListener([sounds, gridGo] {
    sounds->Play("statue_turn");
    tw::Tweens::Kill(gridGo, true);
    DOShakeAnchorPos(*GetRect(gridGo), 0.6f, 14, 14, 90, false, true);
  });
  boom->onClick.AddListener([sounds, panel, hero] {
    sounds->Play("explosion");
    DOShakeAnchorPos(*GetRect(panel), 0.5f, 10, 18, 90, false, true);
    // A trigger plays the reaction once, unlike the two flags that other buttons switch on and
    // off.
    if (hero) hero->SetTrigger("Hit");
  });
  overlayBtn->onClick.AddListener([sounds, overlay, group] {
    sounds->Play("ui_click");
    overlay->SetActive(true);
    // Zeroed before the fade begins, so the overlay does not flash at full strength. The fade
    // ignores the time scale and so runs even when game time stands still.
    group->alpha = 0;
    DOFade(*group, 1, 0.25f).SetUpdate(true);
  });
  close->onClick.AddListener([sounds, overlay, group] {
    sounds->Play("ui_click");
    // The overlay stays active until the fade ends and goes on blocking taps meanwhile; only then
    // is it switched off.
    DOFade(*group, 0, 0.2f).SetUpdate(true).OnComplete([overlay] { overlay->SetActive(false); });
  });
  slider->onValueChanged.AddListener([volLabel, sounds](float v) {
    // Rounds instead of cutting off, so 0.456 reads 46% and not 45%.
    volLabel->text = fmt::format("Volume {}%", int(std::lround(v * 100)));
    sounds->SetMusicVolume(v);
    // At zero the music is silent, but effects keep a tenth of their level so that taps can still
    // be heard.
    sounds->effects = std::max(0.1f, v);
  });
  // Runs the listener once by hand. The label then reads 60%, the effects level is 0.6 and the
  // music volume goes from the 0.5 set in Ensure to 0.6.
  slider->onValueChanged.Invoke(slider->value());
  toggle->onValueChanged.AddListener([sounds](bool on) {
    // The click has a source of its own, so stopping the music right after does not cut it off.
    sounds->Play("ui_click");
    sounds->Music(on);
  });
  field->onValueChanged.AddListener([echo](const std::string& t) {
    // An emptied field reads "carrying no bombs" instead of leaving a gap.
    echo->text = fmt::format("carrying <color=#FFD23F>{}</color> bombs", t.empty() ? "no" : t);
  });
  call->onClick.AddListener([sounds, hero] {
    sounds->Play("countdown");
    if (hero) hero->SetBool("Callout", !hero->GetBool("Callout"));
  });
}

}  // namespace

void EnsureUiSystems(Runtime& rt) { EnsurePlatformSystems(rt); }

// The systems come first because the objects below rely on them, and the sounds come before the
// canvas because building the canvas already calls them.
void BuildUiDemo(Runtime& rt) {
  EnsureUiSystems(rt);
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  // Two units to the left of the character and looking straight ahead, which puts the character in
  // the right part of the picture, beside the panel.
  cam->transform().SetPosition({-1.6f, 1.5f, -5.2f});
  cam->transform().SetEulerAngles({8, 0, 0});
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  c->backgroundColor = {0.33f, 0.42f, 0.62f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  GameObject* ground = rt.CreateObject("Ground");
  auto* gmr = ground->AddComponent<MeshRenderer>(MeshShape::Plane(12, 12));
  gmr->material.color = {0.45f, 0.62f, 0.4f, 1};

  GameObject* hero = animation::BuildCharacterRig(rt, animation::PresetLook(1));
  hero->transform().SetPosition({0.4f, 0, -1.2f});
  // The camera lies in a direction of about 207 degrees from here, so a turn of 200 has the
  // character almost facing it.
  hero->transform().SetEulerAngles({0, 200, 0});
  auto* anim = hero->GetComponentInChildren<animation::Animator>();

  auto* sounds = rt.CreateObject("Sounds")->AddComponent<DemoSounds>();
  BuildCanvas(rt, sounds, anim);
}

void RegisterUiDemo(Runtime& rt) {
  SceneDefinition def;
  // Registering only stores the builder; nothing is created until the scene is loaded.
  def.build = [](Runtime& r) { BuildUiDemo(r); };
  rt.scenes().Register("UiDemo", std::move(def));
}

}  // namespace scenes
