#pragma once
#include <string>

#include "preferences/ChoicePreference.h"

// The player's text size, normal or large, for every screen (engine::ui::TextScale). Kept in the
// preference "TextSize" (0 normal, 1 large); takes effect on the next frame.
enum class TextSizeChoice { Normal = 0, Large = 1 };

class TextSizeSetting {
 public:
  static constexpr ChoicePreference Preference{"TextSize", 0, {0, 1}};

  static TextSizeChoice Current();
  // Applies and stores the choice (flushed).
  static void Choose(TextSizeChoice choice);
  // Applies the stored choice; the start of a run calls it once the store is open.
  static void ApplyStored();
  // For this run only, without storing it (a command-line choice).
  static void Apply(TextSizeChoice choice);
  static float Scale(TextSizeChoice choice);
};
