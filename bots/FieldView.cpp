/*
 * Keeps lists of the combatants inside range and zone triggers, and recolours the drawn shapes
 * while someone is in them. Entering adds an object once, leaving removes it, and disabling
 * empties the list and restores the normal colour. The player's range also turns its list into an
 * aim point, which it sends to the FovEvents subscribers on changes from triggers and again from
 * LateUpdate as the target moves. The player's zone can press fire after a short delay when a live
 * bot enters.
 */
#include "bots/FieldView.h"

#include <algorithm>

#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

namespace {
bool Listed(const std::vector<Ref<GameObject>>& l, const GameObject* go) {
  return std::any_of(l.begin(), l.end(), [&](const Ref<GameObject>& r) { return r.get() == go; });
}
void Unlist(std::vector<Ref<GameObject>>& l, const GameObject* go) {
  // Empty references go too, so objects destroyed inside a volume cannot keep the list from
  // becoming empty and the colour from returning to normal.
  std::erase_if(l, [&](const Ref<GameObject>& r) { return !r || r.get() == go; });
}
bool LiveBot(const GameObject& go) {
  if (!go.CompareTag("Bot")) return false;
  auto* c = go.GetComponent<Controller>();
  return c && !c->isKilled;
}
// A combatant that has died; its body may lie in a volume a while before it is cleared away.
bool Fallen(const GameObject& go) {
  auto* c = go.GetComponent<Controller>();
  return c && c->isKilled;
}
}  // namespace

void FieldView::IncreaseFieldOfView(float percentage) {
  // The growth compounds on the current scale: 10 percent applied twice gives 1.21 times the size,
  // not 1.2.
  transform().SetLocalScale(transform().localScale() * (1.f + percentage / 100.f));
}

// --- a bot's range ---------------------------------------------------------------------------------

void BotFieldOfView::Show(bool dangerous) {
  if (dangerous == targetDetected) return;
  targetDetected = dangerous;
  if (spriteRenderer) spriteRenderer->color = dangerous ? playerDanger : playerNormal;
}

void BotFieldOfView::OnEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if ((!go.CompareTag("Bot") && !go.CompareTag("Player")) || Fallen(go)) return;
  if (!Listed(enemiesInFov, &go)) enemiesInFov.push_back(Ref<GameObject>(&go));
  Show(true);
}

void BotFieldOfView::OnLeave(Collider& other) {
  GameObject& go = other.gameObject();
  // A fallen combatant is not filtered out here as it is in OnEnter, because one that died inside
  // must still be removed.
  if (!go.CompareTag("Bot") && !go.CompareTag("Player")) return;
  Unlist(enemiesInFov, &go);
  if (enemiesInFov.empty()) Show(false);
}

void BotFieldOfView::OnDisable() {
  Show(false);
  enemiesInFov.clear();
}

// --- the player's range ----------------------------------------------------------------------------

Vec3 PlayerFieldOfView::DefaultTarget() const {
  return defaultTargetAnchor ? defaultTargetAnchor->position() : defaultTargetPos;
}

void PlayerFieldOfView::Announce(Vec3 p) {
  targetToFireAt = p;
  // The loop runs over a copy, so a handler may add or remove subscribers without invalidating the
  // iteration.
  auto handlers = FovEvents;
  for (auto& h : handlers)
    if (h) h(p);
}

void PlayerFieldOfView::Colour(bool dangerous) {
  if (spriteRenderer) spriteRenderer->color = dangerous ? playerDanger : playerNormal;
}

bool PlayerFieldOfView::InFireTutorial() const {
  return onBoardingLevel && onBoardingLevel->Value == 1 && onboardingStep && onboardingStep() <= 4;
}

void PlayerFieldOfView::Start() {
  Colour(false);
  aimingDefault_ = true;
  Announce(DefaultTarget());
}

GameObject* PlayerFieldOfView::currentTarget() const {
  // Entry order decides, so the aim stays with one bot while others come in. The filters matter
  // between two LateUpdate passes, when a bot that has just fallen may still be listed.
  for (const auto& r : enemiesInFov)
    if (GameObject* go = r.get(); go && go->activeInHierarchy() && !Fallen(*go)) return go;
  return nullptr;
}

// The aim follows the bot in range as it moves; with nobody in range it rests on the default.
// A bot that dies or vanishes inside the range never reports leaving: it drops out here, in the
// frame it falls, and the aim moves on to the next bot in range.
void PlayerFieldOfView::LateUpdate() {
  // Read before the clean-up, so that the frame in which the last bot drops out can be told from
  // later frames with nobody in range. That frame resets the aim and colour; later ones announce
  // again only when an anchored default has moved.
  const bool hadTargets = !enemiesInFov.empty();
  std::erase_if(enemiesInFov, [](const Ref<GameObject>& r) { return !r || !r->activeInHierarchy() || Fallen(*r); });
  if (GameObject* t = currentTarget()) {
    Vec3 p = t->transform().position();
    if (p != targetToFireAt) Announce(p);
  } else if (hadTargets) {
    aimingDefault_ = true;
    Announce(DefaultTarget());
    Colour(false);
  } else if (aimingDefault_ && defaultTargetAnchor && DefaultTarget() != targetToFireAt) {
    Announce(DefaultTarget());
  }
}

void PlayerFieldOfView::OnEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag("Bot") || Fallen(go)) return;
  if (InFireTutorial() && showFirePrompt) showFirePrompt();
  if (!Listed(enemiesInFov, &go)) {
    enemiesInFov.push_back(Ref<GameObject>(&go));
    // Only the bot that ends the default aim is announced at once. If a second one enters while
    // the first is alive, currentTarget still returns the first.
    if (aimingDefault_) {
      aimingDefault_ = false;
      Announce(go.transform().position());
    }
  }
  Colour(true);
}

void PlayerFieldOfView::OnLeave(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag("Bot")) return;
  if (InFireTutorial() && hideFirePrompt) hideFirePrompt();
  Unlist(enemiesInFov, &go);
  if (GameObject* t = currentTarget()) {
    Announce(t->transform().position());
  } else {
    aimingDefault_ = true;
    Announce(DefaultTarget());
    Colour(false);
  }
}

void PlayerFieldOfView::OnDisable() {
  aimingDefault_ = true;
  Announce(DefaultTarget());
  Colour(false);
  enemiesInFov.clear();
}

// --- zones -----------------------------------------------------------------------------------------

void DetectZone::Awake() {
  meshRenderer = GetComponent<MeshRenderer>();
  // Apply returns early when the state does not change, so starting from the opposite value forces
  // the normal colour to be painted once.
  isDanger = true;
  Apply(false);
}

void DetectZone::Apply(bool dangerous) {
  if (dangerous == isDanger) return;
  isDanger = dangerous;
  Color c = dangerous ? danger : normal;
  if (auto* mr = static_cast<MeshRenderer*>(meshRenderer)) {
    mr->material.color = c;
    mr->material.opacity = c.a;
  }
  if (marker) marker->color = c;
}

void DetectZone::OnEnable() { Apply(false); }

void DetectZone::OnDisable() {
  Apply(false);
  objectsInZone.clear();
}

void DetectZone::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (!LiveBot(go) && !go.CompareTag("Player")) return;
  if (!Listed(objectsInZone, &go)) objectsInZone.push_back(Ref<GameObject>(&go));
  Apply(true);
}

void DetectZone::OnTriggerExit(Collider& other) {
  GameObject& go = other.gameObject();
  // Membership is tested instead of LiveBot, so a bot that was killed after entering can still be
  // taken off the list.
  if (!Listed(objectsInZone, &go)) return;
  Unlist(objectsInZone, &go);
  if (objectsInZone.empty()) Apply(false);
}

PlayerDetectZone::PlayerDetectZone() {
  // Invoke and CancelInvoke find the method by this text, so the name must be the same in all
  // three places.
  RegisterInvokable("PressFire", [this] { PressFire(); });
}

bool PlayerDetectZone::InFireTutorial() const {
  return onBoardingLevel && onBoardingLevel->Value == 1 && onboardingStep && onboardingStep() <= 4;
}

void PlayerDetectZone::Apply(bool dangerous) {
  if (marker) marker->color = dangerous ? danger : normal;
  if (auto* mr = GetComponent<MeshRenderer>()) {
    Color c = dangerous ? danger : normal;
    mr->material.color = c;
    mr->material.opacity = c.a;
  }
}

void PlayerDetectZone::OnEnable() { Apply(false); }

void PlayerDetectZone::OnDisable() {
  Apply(false);
  detectedBots.clear();
  // A press that was due never comes; fire is ready again when the zone comes back.
  CancelInvoke("PressFire");
  isFiring = true;
}

void PlayerDetectZone::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (!LiveBot(go)) return;
  if (!Listed(detectedBots, &go)) detectedBots.push_back(Ref<GameObject>(&go));
  Apply(true);
  if (InFireTutorial()) {
    if (stopPlayerMovement) stopPlayerMovement();
    if (showFirePrompt) showFirePrompt();
  }
  // isFiring means ready to fire, and is false while a press is pending. Bots entering at 0 s and
  // 0.1 s therefore share one press at 0.25 s, while one entering at 0.3 s starts another.
  // Entering is what triggers a press; a bot that merely stays inside causes no more.
  if (PrefKeys::AutoFire.Get() == "True" && !bot && isFiring) {
    isFiring = false;
    Invoke("PressFire", 0.25f);
  }
}

void PlayerDetectZone::PressFire() {
  ++firePresses;
  if (fire) fire();
  // Set after the handlers run, so an entry reported during the click cannot schedule a further
  // press.
  isFiring = true;
}

void PlayerDetectZone::OnTriggerExit(Collider& other) {
  GameObject& go = other.gameObject();
  if (!Listed(detectedBots, &go)) return;
  Unlist(detectedBots, &go);
  if (InFireTutorial() && hideFirePrompt) hideFirePrompt();
  if (detectedBots.empty()) Apply(false);
}
