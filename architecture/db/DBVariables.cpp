/*
 * Carries each change to a persisted variable through to storage: the setters let the plain base
 * variable take the value, then Save hands the resulting Value to DBManager under Key. Load goes
 * the other way and falls back to a start value when there is no key or no stored entry; the
 * numeric types also check the stored number against Min and Max. Update accepts a std::any and
 * ends in SetValue, so loosely typed input takes the same path to the store. The event variants
 * wrap the DB setters and raise ValueChanged last, when the value has already been handed over.
 */
#include <stdexcept>

#include "architecture/db/DBBool.h"
#include "architecture/db/DBBoolWithEvent.h"
#include "architecture/db/DBConvert.h"
#include "architecture/db/DBFloat.h"
#include "architecture/db/DBInt.h"
#include "architecture/db/DBIntWithEvent.h"
#include "architecture/db/DBManager.h"
#include "architecture/db/DBString.h"
#include "engine/core/Log.h"

namespace BaseArchitecture::Variables {
namespace {

// A variable without a key has nowhere to go; writing it under "" would tie every such variable
// to one shared value.
bool HasSaveKey(const std::string& key, bool& warned, const std::string& name) {
  if (!key.empty()) return true;
  // The flag lives in the calling variable, so each keyless variable warns once and later saves
  // are skipped silently.
  if (!warned) {
    warned = true;
    engine::Log::Warningf("[DBM] '{}' has no Key, so its value is not saved", name);
  }
  return false;
}

template <typename T>
void ReportOutOfRange(const std::string& key, T stored, T min, T max, T defaultValue) {
  engine::Log::Warningf("[DBM] \"{}\" held {}, outside its range {} to {}; it was replaced by its default {}", key, stored,
                        min, max, defaultValue);
}

Events::GameEvent& RequireEvent(const std::shared_ptr<Events::GameEvent>& e, const std::string& name) {
  if (!e) throw std::logic_error("'" + name + "' has no ValueChanged event");
  return *e;
}

}  // namespace

// --- DBInt ---------------------------------------------------------------------------------
void DBInt::SetValue(int value) {
  Int::SetValue(value);
  // Save reads the Value member, not the argument, so what is stored is what the base class kept.
  Save();
}
void DBInt::SetValue(const Int& other) {
  Int::SetValue(other);
  Save();
}
void DBInt::ApplyChange(int amount) {
  Int::ApplyChange(amount);
  Save();
}
// The qualified name switches off virtual dispatch, so this stays with DBInt's own version even
// when the object is a derived type.
void DBInt::ApplyChange(const Int& other) { DBInt::ApplyChange(other.Value); }

// When no integer can be read from the input, the current value is set again, which still triggers
// a save. The float and string versions do nothing in that case.
void DBInt::Update(const std::any& value) {
  if (auto i = db_detail::AnyInteger(value))
    SetValue(db_detail::ToInt32(*i));
  else
    SetValue(Value);
}

void DBInt::Save() {
  if (HasSaveKey(Key, warnedEmptyKey_, name)) DBManager::SetInt(this, Key, Value);
}

void DBInt::Load() {
  // A missing entry is not created here: Value gets its start value in memory, and the store first
  // sees the key at the next Save.
  if (Key.empty() || !DBManager::HasKey(this, Key)) {
    Value = ResetToDefaultOnPlay ? DefaultValue : 0;
    return;
  }
  Value = DBManager::GetInt(this, Key);
  if (Value < Min || Value > Max) {
    // Report before Value is overwritten, because the message needs the rejected number. With a
    // range of 0 to 10 and a default of 5, a stored 42 is logged, replaced by 5 and saved, so the
    // next load reads 5 and passes the check.
    ReportOutOfRange(Key, Value, Min, Max, DefaultValue);
    Value = DefaultValue;
    Save();
  }
}

void DBInt::Deserialize(const engine::AssetReader& r) {
  Int::Deserialize(r);
  r.Read("Key", Key);
  r.Read("Min", Min);
  r.Read("Max", Max);
}

// --- DBIntWithEvent --------------------------------------------------------------------------
void DBIntWithEvent::SetValue(int value) {
  DBInt::SetValue(value);
  // Raised on each call, even if the value is the one already held, since nothing compares old and
  // new. If no event is wired, the exception comes after the value was set and saved.
  Changed().Invoke();
}
void DBIntWithEvent::SetValue(const Int& other) {
  DBInt::SetValue(other);
  Changed().Invoke();
}
void DBIntWithEvent::ApplyChange(int amount) {
  DBInt::ApplyChange(amount);
  Changed().Invoke();
}
// This overload is needed because DBInt's version calls DBInt::ApplyChange by its qualified name
// and would save without raising the event.
void DBIntWithEvent::ApplyChange(const Int& other) { DBIntWithEvent::ApplyChange(other.Value); }

// The handler is kept by the event asset, not by the variable. Variables wired to the same asset
// therefore share listeners, and loading that asset clears them.
void DBIntWithEvent::AddListener(const Events::GameEventHandler& callback) { Changed().Handler += callback; }
void DBIntWithEvent::RemoveListener(const Events::GameEventHandler& callback) { Changed().Handler -= callback; }

void DBIntWithEvent::Deserialize(const engine::AssetReader& r) {
  DBInt::Deserialize(r);
  ValueChanged = r.Ref<Events::GameEvent>("ValueChanged");
}

Events::GameEvent& DBIntWithEvent::Changed() { return RequireEvent(ValueChanged, name); }

// --- DBFloat ---------------------------------------------------------------------------------
void DBFloat::SetValue(float value) {
  Float::SetValue(value);
  Save();
}
void DBFloat::SetValue(const Float& other) {
  Float::SetValue(other);
  Save();
}
void DBFloat::ApplyChange(float amount) {
  Float::ApplyChange(amount);
  Save();
}
void DBFloat::ApplyChange(const Float& other) { DBFloat::ApplyChange(other.Value); }

// any_cast matches the exact type, so only a float or a double gets through; an int 3 leaves both
// Value and the store untouched.
void DBFloat::Update(const std::any& value) {
  if (auto* f = std::any_cast<float>(&value))
    SetValue(*f);
  else if (auto* d = std::any_cast<double>(&value))
    SetValue(db_detail::ToFloat(*d));
}

void DBFloat::Save() {
  if (HasSaveKey(Key, warnedEmptyKey_, name)) DBManager::SetFloat(this, Key, Value);
}

void DBFloat::Load() {
  if (Key.empty() || !DBManager::HasKey(this, Key)) {
    Value = ResetToDefaultOnPlay ? DefaultValue : 0.f;
    return;
  }
  Value = DBManager::GetFloat(this, Key);
  // The test is negated so that NaN fails it too: comparisons with NaN are false, so a stored NaN
  // is replaced by the default, while the form used in DBInt::Load would let it pass.
  if (!(Value >= Min && Value <= Max)) {
    ReportOutOfRange(Key, Value, Min, Max, DefaultValue);
    Value = DefaultValue;
    Save();
  }
}

void DBFloat::Deserialize(const engine::AssetReader& r) {
  Float::Deserialize(r);
  r.Read("Key", Key);
  r.Read("Min", Min);
  r.Read("Max", Max);
}

// --- DBBool ----------------------------------------------------------------------------------
void DBBool::SetValue(bool value) {
  Bool::SetValue(value);
  Save();
}
void DBBool::SetValue(const Bool& other) {
  Bool::SetValue(other);
  Save();
}

void DBBool::Update(const std::any& value) {
  // Only the integer 1 means true, so 2 or -1 sets false, the same rule Database::GetBool applies
  // to stored integers.
  if (auto i = db_detail::AnyInteger(value))
    SetValue(*i == 1);
  else if (auto* b = std::any_cast<bool>(&value))
    SetValue(*b);
  else
    SetValue(Value);
}

void DBBool::Save() {
  if (HasSaveKey(Key, warnedEmptyKey_, name)) DBManager::SetBool(this, Key, Value);
}

void DBBool::Load() {
  if (Key.empty() || !DBManager::HasKey(this, Key))
    Value = ResetToDefaultOnPlay ? DefaultValue : false;
  else
    Value = DBManager::GetBool(this, Key);
}

void DBBool::Deserialize(const engine::AssetReader& r) {
  Bool::Deserialize(r);
  r.Read("Key", Key);
}

// --- DBBoolWithEvent -------------------------------------------------------------------------
void DBBoolWithEvent::SetValue(bool value) {
  DBBool::SetValue(value);
  Changed().Invoke();
}
void DBBoolWithEvent::SetValue(const Bool& other) {
  DBBool::SetValue(other);
  Changed().Invoke();
}

void DBBoolWithEvent::AddListener(const Events::GameEventHandler& callback) { Changed().Handler += callback; }
void DBBoolWithEvent::RemoveListener(const Events::GameEventHandler& callback) { Changed().Handler -= callback; }

void DBBoolWithEvent::Deserialize(const engine::AssetReader& r) {
  DBBool::Deserialize(r);
  ValueChanged = r.Ref<Events::GameEvent>("ValueChanged");
}

Events::GameEvent& DBBoolWithEvent::Changed() { return RequireEvent(ValueChanged, name); }

// --- DBString --------------------------------------------------------------------------------
void DBString::SetValue(std::string value) {
  // The argument is given up by the move, so nothing after this may read it; Save works from the
  // Value member.
  String::SetValue(std::move(value));
  Save();
}
void DBString::SetValue(const String& other) {
  String::SetValue(other);
  Save();
}

void DBString::Update(const std::any& value) {
  if (auto* s = db_detail::AnyText(value)) SetValue(*s);
}

void DBString::Save() {
  if (HasSaveKey(Key, warnedEmptyKey_, name)) DBManager::SetString(this, Key, Value);
}

void DBString::Load() {
  // Only the absence of an entry brings in DefaultValue; an entry that exists is taken with
  // whatever text it holds.
  if (Key.empty() || !DBManager::HasKey(this, Key))
    Value = ResetToDefaultOnPlay ? DefaultValue : std::string();
  else
    Value = DBManager::GetString(this, Key);
}

void DBString::Deserialize(const engine::AssetReader& r) {
  String::Deserialize(r);
  r.Read("Key", Key);
}

}  // namespace BaseArchitecture::Variables
