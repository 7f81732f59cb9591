/*
 * Plays the entrance of the result card and its contents. Start puts the labels, amounts, icons
 * and buttons into their starting poses and hides them, then scales the card up with a bounce. A
 * tenth of a second after that, Reveal shows the parts and brings them in one after another,
 * setting finished_ at the end. Parts that are not assigned are skipped.
 */
#include "progression/GameEndUiAnimation.h"

#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"

using namespace engine;
using engine::tween::Ease;

namespace {
void Show(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
// Lets one list mix Refs to components with Refs to game objects. The branch is chosen at compile
// time, and an empty Ref gives null, which Show ignores.
template <class T>
GameObject* ObjectOf(const Ref<T>& r) {
  T* p = r.get();
  if constexpr (std::is_same_v<T, GameObject>) return p;
  else return p ? &p->gameObject() : nullptr;
}
}  // namespace

void GameEndUiAnimation::Start() {
  for (auto* r : {coinLabel.get(), gemLabel.get()})
    if (r) r->anchoredPosition.x = labelStartX;
  for (auto* r : {coinAmount.get(), gemAmount.get()})
    if (r) r->anchoredPosition.x = amountStartX;
  for (auto* g : {coinIcon.get(), gemIcon.get()})
    if (g) g->transform().SetLocalScale(Vec3(iconStartScale, iconStartScale, 1));
  if (auto* b = buttonsParent.get()) b->anchoredPosition.y = buttonsStartY;
  for (GameObject* go : {ObjectOf(coinLabel), ObjectOf(gemLabel), ObjectOf(coinAmount), ObjectOf(gemAmount),
                         ObjectOf(coinIcon), ObjectOf(gemIcon), ObjectOf(buttonsParent)})
    Show(go, false);
  GameObject* cardObject = rewardContainer.get();
  // Reveal is started only by the card's tween, so without a card the parts stay hidden.
  if (!cardObject) return;
  Transform* card = &cardObject->transform();
  card->SetLocalScale(Vec3(containerStartScale, containerStartScale, 1));
  card->gameObject().SetActive(true);
  Ref<GameEndUiAnimation> self(this);
  tween::DOScale(*card, Vec3(containerEndScale, containerEndScale, 1), 0.25f).SetEase(Ease::OutBounce).OnComplete([self] {
    if (auto* a = self.get()) tween::DelayedCall(0.1f, [self] {
      if (auto* b = self.get()) b->Reveal();
    }).SetTarget(a);
  });
}

void GameEndUiAnimation::Reveal() {
  // All parts appear at once in their starting poses, and each then waits for its turn to move.
  for (GameObject* go : {ObjectOf(coinLabel), ObjectOf(gemLabel), ObjectOf(coinAmount), ObjectOf(gemAmount),
                         ObjectOf(coinIcon), ObjectOf(gemIcon), ObjectOf(buttonsParent)})
    Show(go, true);
  tween::Sequence seq = tween::NewSequence();
  seq.SetTarget(this);
  // Append puts each step after the one before. With every part present the steps take 0.8
  // seconds, then come a 0.5 pause and 0.5 for the buttons, so finished_ is set after about 1.8
  // seconds.
  auto step = [&](tween::Tween t) { seq.Append(t.SetEase(Ease::OutBounce)); };
  if (auto* r = coinLabel.get()) step(ui::DOAnchorPosX(*r, labelEndX, 0.15f));
  if (auto* r = gemLabel.get()) step(ui::DOAnchorPosX(*r, labelEndX, 0.15f));
  if (auto* g = coinIcon.get()) step(tween::DOScale(g->transform(), Vec3(1), 0.1f));
  if (auto* g = gemIcon.get()) step(tween::DOScale(g->transform(), Vec3(1), 0.1f));
  if (auto* r = coinAmount.get()) step(ui::DOAnchorPosX(*r, amountEndX, 0.15f));
  if (auto* r = gemAmount.get()) step(ui::DOAnchorPosX(*r, amountEndX, 0.15f));
  Ref<GameEndUiAnimation> self(this);
  seq.AppendInterval(0.5f);
  if (auto* b = buttonsParent.get()) seq.Append(ui::DOAnchorPosY(*b, buttonsEndY, 0.5f).SetEase(Ease::OutBounce));
  seq.AppendCallback([self] {
    if (auto* a = self.get()) a->finished_ = true;
  });
}
