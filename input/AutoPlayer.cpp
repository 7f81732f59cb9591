#include "input/AutoPlayer.h"

#include <algorithm>

#include "bombs/BombCollection.h"
#include "bombs/BombExecution.h"
#include "combatants/Controller.h"
#include "combatants/HealthManager.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/navigation/Navigation.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "match/GameManager.h"
#include "match/OnBombClaim.h"
#include "bots/FieldView.h"
#include "combatants/HealingCollectableItem.h"
#include "combatants/PlayerController.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingUiManager.h"
#include "onboarding/OnboardingEndUiHandler.h"

using namespace engine;

namespace {
Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

AutoPlayer::AutoPlayer(float skill, uint64_t seed) : skill_(std::clamp(skill, 0.f, 1.f)), rng_(seed) {}

void AutoPlayer::OnSceneLoaded() {
  goal_ = Goal::Idle;
  target_.reset();
  path_.clear();
  nextThink_ = nextPath_ = dodgeUntil_ = lastProgress_ = 0;
  aimSince_ = -1;
  readingSince_ = -1;
  bestDistance_ = 1e9f;
}

void AutoPlayer::Write(Vec2 stick, bool fire, bool sprint) {
  Input& in = Input::Get();
  in.SetAxis("Horizontal", stick.x);
  in.SetAxis("Vertical", stick.y);
  // A tap, not a held button: down on one frame, up on the next.
  bool press = fire && !firedLastFrame_;
  in.SetButton("Fire", press);
  if (press) ++fires_;
  firedLastFrame_ = press;
  in.SetButton("Sprint", sprint);
}

void AutoPlayer::BeginFrame() {
  Runtime* rt = Runtime::TryCurrent();
  if (!rt) return;
  GameObject* me = rt->FindWithTag("Player");
  Controller* self = me ? me->GetComponent<Controller>() : nullptr;
  GameManager* gm = GameManager::Instance.get();
  // A new bomb kind's info graphic holds the countdown back until it is tapped away: read it a
  // moment, then tap on, as a person does.
  bool infoGraphic = rt->FindObjectOfType<OnBombClaim>() != nullptr;
  // The tutorial's end popup: read it, then tap its continue button once it takes taps.
  if (auto* end = rt->FindObjectOfType<OnboardingEndUiHandler>())
    if (auto* b = end->continueButton.get(); b && b->gameObject().activeInHierarchy() && b->IsInteractable())
      infoGraphic = true;
  const double now = rt->time().time;
  if (!infoGraphic) readingSince_ = -1;
  else if (readingSince_ < 0) readingSince_ = now;
  const bool tap = infoGraphic && now - readingSince_ >= kReadSeconds && !submittedLastFrame_;
  Input::Get().SetButton("Submit", tap);
  submittedLastFrame_ = tap;
  if (infoGraphic || !me || !self || self->isKilled || (gm && gm->HasGameEnded())) {
    Write(Vec2(0), false, false);
    return;
  }
  Think(*me, *self);
}

Vec3 AutoPlayer::IncomingBomb(GameObject& me) const {
  // A bomb thrown by someone else that is close and closing in: the direction to step away.
  Runtime& rt = Runtime::Current();
  Vec3 mine = me.transform().position();
  Vec3 away(0);
  for (BombExecution* b : rt.FindObjectsOfType<BombExecution>()) {
    if (b->exploded() || b->owner.get() == me.GetComponent<Controller>()) continue;
    Vec3 d = Flat(mine - b->transform().position());
    float dist = glm::length(d);
    if (dist < 4.5f && dist > 0.01f) away += d / (dist * dist);
  }
  return away;
}

void AutoPlayer::Think(GameObject& me, Controller& self) {
  Runtime& rt = Runtime::Current();
  const double now = rt.time().time;
  const Vec3 pos = me.transform().position();

  // The tutorial: do what its hints ask, through the same controls, the moment they show.
  OnBoardingManager* tutorial = OnBoardingManager::Instance.get();
  if (OnBoardingUiManager* hints = tutorial ? tutorial->onBoardingUiManager.get() : nullptr) {
    auto shown = [](const Ref<GameObject>& g) { return g && g->activeInHierarchy(); };
    // A new hint is read a moment before it is followed, as a person does.
    GameObject* hint = shown(hints->boosterTutorial) ? hints->boosterTutorial.get()
                       : shown(hints->touchPadTutorial) ? hints->touchPadTutorial.get()
                                                         : nullptr;
    if (hint != hintSeen_.get()) {
      hintSeen_ = hint;
      hintSince_ = now;
    }
    const bool read = hint && now - hintSince_ >= kHintReadSeconds;
    if (hint && !read) {
      Write(Vec2(0), false, false);
      return;
    }
    if (hint == hints->boosterTutorial.get() && hint) {
      Write(Vec2(0), false, !sprintedLastFrame_);
      sprintedLastFrame_ = !sprintedLastFrame_;
      return;
    }
    if (hint == hints->touchPadTutorial.get() && hint) {
      Input::Get().SetAxis("LookX", 0.6f);
      Write(Vec2(0), false, false);
      return;
    }
    Input::Get().SetAxis("LookX", 0);
    // "Tap to throw": the prompt comes up with a bot in range and the stick taken away.
    // The aim is on a bot once one stands in the player's range.
    auto* player = dynamic_cast<PlayerController*>(&self);
    auto* range = player ? dynamic_cast<PlayerFieldOfView*>(player->playerFov.get()) : nullptr;
    const bool botInRange = range && range->currentTarget();
    if (shown(hints->fireTutorial) && self.IsWeaponEquiped() && botInRange) {
      if (aimSince_ < 0) aimSince_ = now;
      const bool tap = now - aimSince_ >= 0.9 - 0.6 * skill_;
      Write(Vec2(0), tap, false);
      if (tap) aimSince_ = -1;
      return;
    }
  }

  // Dodging: the better the player, the more often it sees the bomb coming.
  if (now < dodgeUntil_) {
    Write(dodgeStick_, false, true);
    return;
  }
  Vec3 away = IncomingBomb(me);
  if (math::SqrMagnitude(away) > 0 && rng_.Value() < 0.02f + 0.12f * skill_) {
    Vec3 side = glm::normalize(glm::cross(glm::normalize(away), math::Up()));
    if (rng_.Value() < 0.5f) side = -side;
    Vec3 dir = glm::normalize(glm::normalize(away) + side * 0.6f);
    Camera* cam = Camera::main();
    Vec3 f = cam ? Flat(cam->transform().forward()) : math::Forward();
    f = math::SqrMagnitude(f) > 1e-6f ? glm::normalize(f) : math::Forward();
    Vec3 r = glm::cross(math::Up(), f);
    dodgeStick_ = Vec2(glm::dot(dir, r), glm::dot(dir, f));
    dodgeUntil_ = now + 0.5;
    goal_ = Goal::Dodge;
    Write(dodgeStick_, false, true);
    return;
  }

  // Re-plan at a human pace: slower players take longer to change their mind.
  if (now >= nextThink_ || !target_) {
    nextThink_ = now + (0.9 - 0.6 * skill_) + rng_.Range(0.f, 0.3f);
    GameObject* best = nullptr;
    float bestD = 1e9f;
    auto consider = [&](GameObject* go) {
      if (!go || !go->activeInHierarchy()) return;
      float d = math::Distance(go->transform().position(), pos);
      if (d < bestD) {
        bestD = d;
        best = go;
      }
    };
    HealthManager* hm = self.myHealthManager;
    GameManager* gm = GameManager::Instance.get();
    // The tutorial lists no kits with a match controller: the kits on the ground are the list.
    std::vector<GameObject*> kits;
    if (gm)
      for (auto& k : gm->healingKits) kits.push_back(k.get());
    else if (tutorial)
      for (auto* k : rt.FindObjectsOfType<HealingCollectableItem>()) kits.push_back(&k->gameObject());
    bool wantHeal = hm && hm->PlayerHealth < (tutorial ? 60 : 40) && !kits.empty();
    if (wantHeal) {
      goal_ = Goal::Heal;
      for (auto* k : kits) consider(k);
    } else if (!self.IsWeaponEquiped()) {
      goal_ = Goal::FetchBomb;
      for (BombCollection* pad : rt.FindObjectsOfType<BombCollection>())
        if (pad->IsFull()) consider(&pad->gameObject());
    } else {
      goal_ = Goal::Attack;
      for (GameObject* bot : rt.FindGameObjectsWithTag("Bot")) {
        auto* c = bot->GetComponent<Controller>();
        if (c && !c->isKilled) consider(bot);
      }
    }
    if (best != target_.get()) {
      target_ = best;
      path_.clear();
      aimSince_ = -1;
      bestDistance_ = 1e9f;
      lastProgress_ = now;
    }
    if (!best) goal_ = Goal::Hold;
  }

  GameObject* t = target_.get();
  if (!t) {
    Write(Vec2(0), false, false);
    return;
  }
  targetPoint_ = t->transform().position();
  float dist = math::Distance(Flat(targetPoint_), Flat(pos));

  if (goal_ == Goal::Attack) {
    // In range: stop, let the aim settle on the target, then throw. Patience comes with skill.
    // In the tutorial a throw aims only at a bot inside the player's range.
    const float throwRange = tutorial ? 5.f : 11.f;
    if (dist < throwRange) {
      if (aimSince_ < 0) aimSince_ = now;
      double settle = 0.9 - 0.6 * skill_;
      Write(Vec2(0), now - aimSince_ >= settle, false);
      if (now - aimSince_ >= settle) aimSince_ = now + 0.4;  // a pause before the next burst throw
      return;
    }
    aimSince_ = -1;
  }
  bool arrived = Steer(me, targetPoint_, goal_ == Goal::Attack ? (tutorial ? 4.f : 8.f) : 0.4f);
  if (arrived) Write(Vec2(0), false, false);
}

bool AutoPlayer::Steer(GameObject& me, const Vec3& target, float arriveRadius) {
  Runtime& rt = Runtime::Current();
  const double now = rt.time().time;
  Vec3 pos = me.transform().position();
  float dist = math::Distance(Flat(target), Flat(pos));
  if (dist <= arriveRadius) return true;

  // Follow the navigation mesh around cover, as a person walks around a wall.
  if (path_.empty() || now >= nextPath_) {
    path_.clear();
    pathIndex_ = 0;
    if (!NavMesh::CalculatePath(pos, target, path_)) path_ = {target};
    nextPath_ = now + 0.5;
  }
  while (pathIndex_ + 1 < path_.size() && math::Distance(Flat(path_[pathIndex_]), Flat(pos)) < 0.6f) ++pathIndex_;
  Vec3 aim = path_.empty() ? target : path_[pathIndex_];
  Vec3 dir = Flat(aim - pos);
  if (math::SqrMagnitude(dir) < 1e-6f) dir = Flat(target - pos);
  dir = math::Normalized(dir);

  // Stuck against something: try a different way for a moment.
  if (dist < bestDistance_ - 0.3f) {
    bestDistance_ = dist;
    lastProgress_ = now;
  } else if (now - lastProgress_ > 2.0) {
    float a = rng_.Range(0.f, 6.2831853f);
    dir = Vec3(std::cos(a), 0, std::sin(a));
    dodgeStick_ = Vec2(0);
    lastProgress_ = now;
    bestDistance_ = dist;
    path_.clear();
  }

  // The stick is camera-relative, as on screen.
  Camera* cam = Camera::main();
  Vec3 f = cam ? Flat(cam->transform().forward()) : math::Forward();
  f = math::SqrMagnitude(f) > 1e-6f ? glm::normalize(f) : math::Forward();
  Vec3 r = glm::cross(math::Up(), f);
  Vec2 stick(glm::dot(dir, r), glm::dot(dir, f));
  // Hands are not perfect: a little wobble, less for better players.
  float wobble = (1.f - skill_) * 0.25f;
  stick += Vec2(rng_.Range(-wobble, wobble), rng_.Range(-wobble, wobble));
  if (glm::length(stick) > 1.f) stick = glm::normalize(stick);
  bool sprint = dist > 10.f && rng_.Value() < 0.3f + 0.6f * skill_;
  Write(stick, false, sprint);
  return false;
}
