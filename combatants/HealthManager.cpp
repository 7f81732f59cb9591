/*
 * Keeps a combatant's health and shows it on a world-space bar. Damage, healing and regeneration
 * change PlayerHealth first, then recolour the bar and start a tween of its fill toward the new
 * ratio. HealthBarFill turns that fill into a sprite's size and position in LateUpdate. The health
 * value changes at once while the bar catches up, so game logic should read PlayerHealth and not
 * the fill. The class also spawns healing kits.
 */
#include "combatants/HealthManager.h"

#include "combatants/Controller.h"
#include "match/MatchStats.h"

#include <algorithm>
#include <cstdlib>

#include "architecture/db/DBInt.h"
#include "combatants/HealingCollectableItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "match/GameManager.h"

using namespace engine;

namespace {
// Shared by the fill tween and the bar shake, so both end together after a hit.
constexpr float kFillSeconds = 0.75f;
}  // namespace

void HealthBarFill::LateUpdate() {
  if (unseen_.skipped(runtime())) return;  // the strip is only drawn; the health is the manager's
  if (!sprite) sprite = GetComponent<SpriteRenderer>();
  if (!sprite) return;
  // ApplyDamage can take health below zero, which makes the ratio negative; the clamp keeps the
  // strip's width valid.
  float f = std::clamp(fillAmount, 0.f, 1.f);
  // An empty bar hides its frame too, and the frame is only touched when its visibility has to
  // change.
  if (frameSprite && frameSprite->enabled() != (f > 0)) frameSprite->SetEnabled(f > 0);
  sprite->size = {width * f, height};
  sprite->color = color;
  // Left-anchored: shift the strip along the camera's right by the missing part, and a touch
  // toward the camera so it sorts in front of the frame.
  Transform* frame = transform().parent();
  Vec3 base = frame ? frame->position() : transform().position();
  Vec3 right(1, 0, 0), toCam(0, 0, -1);
  if (Camera* cam = Camera::main()) {
    right = cam->transform().right();
    toCam = -cam->transform().forward();
  }
  float scale = transform().lossyScale().x;
  // With width 100, fill 0.4 and scale 1, the strip is 40 wide and its centre moves 30 left, so it
  // spans -50 to -10 and its left edge stays put.
  transform().SetPosition(base - right * (width * (1 - f) * 0.5f * scale) + toCam * (2.f * scale));
}

// Reads RRGGBB with optional AA: "FF3621" gives 255, 54, 33 and the default alpha 220. A missing
// or malformed colour pair becomes 0, and a malformed alpha pair 220.
Color HealthManager::HexToColor(const std::string& hex) {
  auto byte = [&](size_t at, int fallback) {
    if (hex.size() < at + 2) return fallback;
    std::string part = hex.substr(at, 2);
    char* end = nullptr;
    long v = std::strtol(part.c_str(), &end, 16);
    // strtol stops at the first character that is not a hex digit, so a pair such as "3G" is
    // rejected whole instead of being read as 3.
    return (end && *end == 0) ? int(v) : fallback;
  };
  int r = byte(0, 0), g = byte(2, 0), b = byte(4, 0);
  int a = hex.size() >= 8 ? byte(6, 220) : 220;
  return Color(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
}

// Sets the three colours again on every enable, replacing any values held before, and puts the
// fill at the current ratio without a tween.
void HealthManager::OnEnable() {
  red = "FF3621";
  green = "24FF1F";
  yellow = "F9FF1E";
  ChangeColorOFHealthBar();
  if (HealthFillImage) HealthFillImage->fillAmount = PlayerHealth / defaultHealth;
}

void HealthManager::ChangeColorOFHealthBar() {
  // The limits are health points, not percentages, and belong to the lower band: exactly 70 is
  // yellow and exactly 40 is red.
  if (PlayerHealth > 70) barColor = HexToColor(green);
  else if (PlayerHealth > 40) barColor = HexToColor(yellow);
  else barColor = HexToColor(red);
  if (HealthFillImage) HealthFillImage->color = barColor;
}

void HealthManager::TweenFill() {
  if (!HealthFillImage) return;
  // Stops the running tween so that two of them do not write the same fill; the new one starts
  // from wherever the bar stands now.
  fillTween_.Kill();
  // The callbacks run long after this function returns, so they hold a Ref and test it on each
  // call.
  Ref<HealthBarFill> fill(HealthFillImage);
  fillTween_ = tween::To([fill] { return fill ? fill->fillAmount : 0.f; },
                         [fill](float v) { if (fill) fill->fillAmount = v; }, PlayerHealth / defaultHealth, kFillSeconds)
                   .SetTarget(HealthFillImage);
}

void HealthManager::ApplyDamage(float damage, const BaseArchitecture::Variables::DBInt* level) {
  // The first levels forgive: once low, the human takes no more damage.
  if (level && level->Value <= 3 && PlayerHealth <= 20) return;
  lastHitTime = Time::time();
  PlayerHealth -= damage;
  // Credits lastHitBy, so whoever delivers the hit must call NoteHit before the damage is applied.
  if (auto* c = GetComponent<Controller>()) MatchStats::RecordDamage(c->lastHitBy.get(), damage);
  ChangeColorOFHealthBar();
  TweenFill();
  if (HealthBarContainer) {
    shakeTween_.Kill(true);  // back to rest before the next shake measures from it
    tween::ShakeParams p;
    p.duration = kFillSeconds;
    p.strength = Vec3(10.f);  // bar pixels: the frame lives in the bar's pixel space
    p.vibrato = 10;
    p.randomness = 90;
    p.snapping = false;
    p.fadeOut = true;
    shakeTween_ = tween::DOShakePosition(*HealthBarContainer, p);
  }
}

// Each hit that lands moves lastHitTime, so the wait starts over and is complete only after
// coolDownTime without damage.
bool HealthManager::CheckIfCoolDownTimeComplete() const { return Time::time() > lastHitTime + coolDownTime; }

void HealthManager::HealPlayer(int healAMount) {
  PlayerHealth = std::min(PlayerHealth + float(healAMount), defaultHealth);
  ChangeColorOFHealthBar();
  TweenFill();
}

// The effect is switched off after two seconds even if the percentage was 0 and it was not
// switched on here.
Routine HealthManager::ManageRegenerateParticle(int percentage) {
  if (percentage > 0)
    if (auto* p = regenerateHealthParticle.get()) p->SetActive(true);
  co_await WaitForSeconds{2.f};
  if (auto* p = regenerateHealthParticle.get()) p->SetActive(false);
}

void HealthManager::RegenerateHealthAbility(int percentage) {
  // The coroutine is started only on an active object; the health gain below applies either way.
  if (gameObject().activeInHierarchy()) regenerate_ = StartCoroutine(ManageRegenerateParticle(percentage));
  // The percentage is of current health, not of the maximum: 40 health at 25 percent becomes 50,
  // then the cap applies.
  PlayerHealth = PlayerHealth + PlayerHealth / 100.f * float(percentage);
  PlayerHealth = std::min(PlayerHealth, defaultHealth);
  ChangeColorOFHealthBar();
  TweenFill();
}

// Sets the maximum and the current health together. The bar is not redrawn here; it follows on the
// next enable, hit or heal.
void HealthManager::SetPlayerHealth(int health) { defaultHealth = PlayerHealth = float(health); }

// Drops a kit one unit above this object. Returns null when the template does not exist, so
// callers must check.
GameObject* HealthManager::SetupHealingKit() {
  if (!Templates::Has(healingKit)) {
    Log::Warning("HealthManager: no healing kit template '" + healingKit + "'");
    return nullptr;
  }
  GameObject* kit = Templates::Instantiate(healingKit);
  kit->transform().SetPosition(transform().position() + Vec3(0, 1, 0));
  // During onboarding the kit is not offered to the bots.
  if (onBoardingLevel && onBoardingLevel->Value >= 4)
    if (auto gm = GameManager::Instance) gm->healingKits.push_back(kit);
  return kit;
}

std::vector<GameObject*> HealthManager::OnBoardingHealingKit(const std::vector<Vec3>& positions) {
  std::vector<GameObject*> out;
  if (!Templates::Has(healingKit)) return out;
  for (const Vec3& p : positions) {
    GameObject* kit = Templates::Instantiate(healingKit);
    // Only x and z come from the given position; the height is taken from this object, one unit
    // up.
    kit->transform().SetPosition({p.x, transform().position().y + 1, p.z});
    if (auto* item = kit->GetComponent<HealingCollectableItem>()) item->OnTutorialArrowEnable();
    out.push_back(kit);
  }
  return out;
}
