#pragma once
// The player's advertising consent, kept in <data dir>/ads_consent.json.
#include <filesystem>
#include <optional>

namespace services {

struct ConsentRecord {
  bool hasUserConsent = false;
  bool doNotSell = false;
  std::optional<bool> answer;  // what the player chose in the consent dialog, if ever

  // A missing file gives the defaults; an unreadable one is reported, copied aside (".bad")
  // so that a later save loses nothing, and gives the defaults.
  static ConsentRecord Load(const std::filesystem::path& file);
  // False (reported) when the file cannot be written.
  bool Save(const std::filesystem::path& file) const;
};

}  // namespace services
