#include "match/MatchStats.h"

#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {
bool IsHuman(const Controller* c) { return c && c->gameObject().CompareTag("Player"); }
}  // namespace

MatchStats& MatchStats::Current() {
  static MatchStats s;
  return s;
}

void MatchStats::Reset() { Current() = MatchStats{}; }

void MatchStats::RecordElimination(const Controller& victim) {
  Elimination e;
  auto* rt = engine::Runtime::TryCurrent();
  e.t = rt ? rt->time().time : 0;
  e.victim = victim.name();
  if (const Controller* by = victim.lastHitBy.get()) e.by = by->name();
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
