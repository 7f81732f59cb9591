/*
 * Passes persisted values on to the preference store, which is looked up on each call, so this
 * class holds no state of its own. Booleans travel through the integer pair and so share its
 * immediate flush.
 */
#include "architecture/db/Database.h"

#include "engine/storage/Prefs.h"

namespace BaseArchitecture::Variables {
using engine::Prefs;

bool Database::HasKey(const std::string& key) { return Prefs::Store().HasKey(key); }
void Database::Save() { Prefs::Store().Flush(); }

void Database::SetInt(const std::string& key, int value) {
  Prefs::Store().SetInt(key, value);
  // The flush covers the whole store, so float and text writes still waiting reach the disk with
  // this integer.
  Save();
}
int Database::GetInt(const std::string& key) { return Prefs::Store().GetInt(key); }

void Database::SetFloat(const std::string& key, float value) { Prefs::Store().SetFloat(key, value); }
float Database::GetFloat(const std::string& key) { return Prefs::Store().GetFloat(key); }

// SetInt is virtual, so a subclass that overrides the integer pair redirects booleans as well.
void Database::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }
bool Database::GetBool(const std::string& key) { return GetInt(key) == 1; }

void Database::SetString(const std::string& key, const std::string& value) { Prefs::Store().SetString(key, value); }
std::string Database::GetString(const std::string& key) { return Prefs::Store().GetString(key); }

}  // namespace BaseArchitecture::Variables
