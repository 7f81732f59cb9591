/*
 * Gathers the match's statistics in one shared object that the static Record methods write to
 * through Current. Damage, throws and pickups count for the human alone, recognised by the
 * "Player" tag. Call Reset between matches, or the totals carry over.
 */
#include "match/MatchStats.h"

#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "progression/CharacterModelData.h"
#include "progression/ModelInfo.h"

namespace {
// Null counts as not human, so damage without an attacker adds nothing.
bool IsHuman(const Controller* c) { return c && c->gameObject().CompareTag("Player"); }

// Bots all share one object name; the character each wears tells them apart in a report.
std::string DisplayName(const Controller& c) {
  if (!IsHuman(&c))
    if (auto* looks = c.GetComponent<CharacterModelData>())
      if (engine::GameObject* model = looks->modelInstance.get())
        if (auto* info = model->GetComponent<ModelInfo>(); info && !info->characterName.empty()) return info->characterName;
  return c.name();
}
}  // namespace

MatchStats& MatchStats::Current() {
  static MatchStats s;
  return s;
}

void MatchStats::Reset() { Current() = MatchStats{}; }

void MatchStats::RecordElimination(const Controller& victim) {
  Elimination e;
  auto* rt = engine::Runtime::TryCurrent();
  // Without a running engine the elimination is still recorded, at time 0.
  e.t = rt ? rt->time().time : 0;
  e.victim = DisplayName(victim);
  if (const Controller* by = victim.lastHitBy.get()) e.by = DisplayName(*by);
  e.with = victim.lastHitWith;
  Current().eliminations.push_back(std::move(e));
}

void MatchStats::RecordDamage(const Controller* by, float amount) {
  if (IsHuman(by)) Current().damageDealt += amount;
}

void MatchStats::RecordThrow(const Controller& by) {
  if (IsHuman(&by)) Current().bombsThrown++;
}

void MatchStats::RecordPickup(const Controller& by) {
  if (IsHuman(&by)) Current().bombsPicked++;
}

void MatchStats::RecordBotStand(double seconds, double outsideView) {
  auto& s = Current();
  // The two maxima are kept separately and may come from different stands: (5, 1) followed by (3,
  // 2) leaves 5 and 2.
  if (seconds > s.longestBotStand) s.longestBotStand = seconds;
  if (outsideView > s.longestBotStandOutsideView) s.longestBotStandOutsideView = outsideView;
}
