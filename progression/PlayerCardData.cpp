/*
 * Drives one lobby card from its timer to its face. SetPlayerCardData stores the values and starts
 * Reveal, which counts the delay down frame by frame and then calls TurnOver. TurnOver fills in
 * the widgets, swaps the card back for the portrait group and raises ConnectedPlayers. The widget
 * references and the flourishes are optional, so a card lacking some of them still turns over and
 * is counted.
 */
#include "progression/PlayerCardData.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/Ui.h"

using namespace engine;
using namespace engine::ui;

BaseArchitecture::Events::InvocationList<void()> MatchMakingEvents::ConnectedPlayers;

namespace {

// A tall card with rounded corners, its colour deepening towards the bottom and a pale rim.
ImageData PaintCard(Color top, Color bottom, Color rim) {
  constexpr int W = 112, H = 136, R = 14;
  ImageData img;
  img.width = W;
  img.height = H;
  // Starts fully transparent; pixels outside the rounded shape are skipped below and stay that
  // way.
  img.rgba.assign(size_t(W * H * 4), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Distance outside the rounded rectangle, for a smooth edge.
      float cx = std::clamp(float(x) + 0.5f, float(R), float(W - R));
      float cy = std::clamp(float(y) + 0.5f, float(R), float(H - R));
      float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - float(R);
      // Turns the distance into coverage across one pixel. The middle of the left edge has d =
      // -0.5 and is fully opaque; the corner pixel has d of about 5.1 and gets nothing.
      float inside = std::clamp(0.5f - d, 0.f, 1.f);
      if (inside <= 0) continue;
      float t = float(y) / float(H - 1);
      Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t, 1};
      if (d > -3.f) c = rim;  // the rim, three pixels in from the edge
      uint8_t* p = &img.rgba[size_t((y * W + x) * 4)];
      p[0] = uint8_t(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
      p[1] = uint8_t(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
      p[2] = uint8_t(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
      p[3] = uint8_t(inside * 255.f + 0.5f);
    }
  return img;
}

}  // namespace

// The two painted cards are made once per name and provider. Other names return before the cache
// is written.
SpritePtr PlayerCardData::CardArt(const std::string& name) {
  // Keyed on the texture provider too: a renderer installed later needs its own upload.
  static std::map<std::pair<std::string, TextureProvider*>, SpritePtr> painted;
  auto key = std::make_pair(name, &TextureProvider::Get());
  if (auto it = painted.find(key); it != painted.end()) return it->second;
  SpritePtr s;
  if (name == "PlayerCard")
    s = Sprites::FromImage(name, PaintCard({1.f, 0.78f, 0.3f, 1}, {0.93f, 0.45f, 0.12f, 1}, {1.f, 0.93f, 0.7f, 1}));
  else if (name == "BotCard")
    s = Sprites::FromImage(name, PaintCard({0.36f, 0.62f, 0.98f, 1}, {0.2f, 0.3f, 0.72f, 1}, {0.75f, 0.87f, 1.f, 1}));
  else
    return Sprites::Get(name);  // an icon of the game's set, or the checker that shows it is missing
  painted[key] = s;
  return s;
}

// With 40 to 0, t = 0.1875 gives 32.5, which becomes 32, while t = 0.0625 gives 37.5, which
// becomes 38.
Vec2 PlayerCardData::SoftnessAt(Vec2 from, Vec2 to, float t) {
  t = std::clamp(t, 0.f, 1.f);
  // nearbyint rounds halves to even under the default rounding mode.
  return {std::nearbyint(from.x + t * (to.x - from.x)), std::nearbyint(from.y + t * (to.y - from.y))};
}

void PlayerCardData::SetPlayerCardData(SpritePtr charImg, const std::string& charName, SpritePtr charAbility,
                                       SpritePtr cardBg, int charRank, float delay) {
  portrait_ = std::move(charImg);
  name_ = charName;
  ability_ = std::move(charAbility);
  background_ = std::move(cardBg);
  rank_ = charRank;
  delay_ = delay;
  revealed_ = false;
  // A card given new values while still counting must drop the old countdown, or it would turn
  // over twice and be counted twice.
  StopCoroutine(reveal_);
  reveal_ = StartCoroutine(Reveal());
}

void PlayerCardData::ShowPlayerData(bool toggle) {
  if (auto* g = playerImagesParent.get()) g->SetActive(toggle);
  if (auto* g = blackCardBg.get()) g->SetActive(!toggle);
  // Reveal and TurnOver both come through here, for the player's card in direct succession;
  // stopping the earlier run keeps two from writing the same mask.
  StopCoroutine(soften_);
  soften_ = StartCoroutine(Soften());
}

Routine PlayerCardData::Reveal() {
  ShowPlayerData(false);
  if (auto* t = timerText.get()) t->text = std::to_string(int(delay_));
  float elapsed = 0;
  int shownSecond = 0;
  while (elapsed < delay_) {
    elapsed += Time::deltaTime();
    // The text changes when a whole second has passed. A delay of 3.7 starts at 3 and shows 2, 1
    // and 0 after one, two and three seconds.
    if (int(elapsed) != shownSecond) {
      shownSecond = int(elapsed);
      if (auto* t = timerText.get()) {
        t->text = std::to_string(std::max(0, int(delay_ - elapsed)));
        if (animate) tween::DOPunchScale(t->transform(), Vec3(0.25f, 0.25f, 0), 0.3f, 6, 0.5f);
      }
    }
    // The division needs a delay above 0, which the loop condition ensures; a delay of 0 skips the
    // loop and turns the card over at once.
    if (auto* f = timerFiller.get()) f->fillAmount = std::clamp(1.f - elapsed / delay_, 0.f, 1.f);
    co_await NextFrame{};
  }
  TurnOver();
}

void PlayerCardData::TurnOver() {
  if (auto* t = timerText.get()) t->text.assign(1, '0');
  if (auto* f = timerFiller.get()) f->fillAmount = 0;
  if (auto* img = characterImage.get()) img->sprite = portrait_;
  if (auto* t = characterName.get()) t->text = name_;
  if (auto* img = cardImage.get()) {
    img->sprite = background_;
    img->color.a = 1;
  }
  if (auto* t = rank.get()) t->text = std::to_string(rank_);
  if (auto* img = ability.get()) {
    img->gameObject().SetActive(bool(ability_));
    img->sprite = ability_;
  }
  ShowPlayerData(true);
  if (animate) PlayTurnOver();
  // Set before the handlers run, so that they already see this card as revealed.
  revealed_ = true;
  // Walks a snapshot, so a handler that subscribes or unsubscribes during the call does not
  // disturb the loop.
  auto list = MatchMakingEvents::ConnectedPlayers.Snapshot();
  for (auto& h : *list) h();
}

void PlayerCardData::DealIn(float delay) {
  if (!animate) return;
  auto* group = GetComponent<ui::CanvasGroup>();
  if (!group) return;
  // Hidden at once, since the fade itself waits for the delay. Without animation or a CanvasGroup
  // the card keeps its current alpha.
  group->alpha = 0;
  ui::DOFade(*group, 1.f, 0.3f).SetDelay(delay).SetEase(tween::Ease::OutQuad);
}

// The card swings open from edge-on, a flash fades off its face and the portrait pops.
void PlayerCardData::PlayTurnOver() {
  Transform& t = transform();
  // An unfinished swing would go on writing the same scale.
  flip_.Kill();
  t.SetLocalScale(Vec3(0.1f, 1.f, 1.f));
  flip_ = tween::DOScaleX(t, 1.f, 0.35f).SetEase(tween::Ease::OutBack);
  if (auto* f = flash.get()) {
    f->gameObject().SetActive(true);
    f->color.a = 0.9f;
    ui::DOFade(*f, 0.f, 0.45f).SetEase(tween::Ease::OutQuad);
  }
  if (auto* frame = portraitFrame.get()) {
    frame->transform().SetLocalScale(Vec3(1));
    tween::DOPunchScale(frame->transform(), Vec3(0.22f, 0.22f, 0), 0.45f, 5, 0.6f).SetDelay(0.12f);
  }
}

Routine PlayerCardData::Soften() {
  float elapsed = 0;
  while (elapsed < duration) {
    if (auto* m = rectMask.get()) m->softness = SoftnessAt(maxSoftness, minSoftness, elapsed / duration);
    co_await NextFrame{};
    elapsed += Time::deltaTime();
  }
  // Lands exactly on the end value, which the last frame of the loop may fall short of. A duration
  // of 0 comes straight here without dividing by it.
  if (auto* m = rectMask.get()) m->softness = minSoftness;
}
