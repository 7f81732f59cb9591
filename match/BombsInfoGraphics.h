#pragma once
#include <string>
#include <vector>

#include "bombs/BombTypes.h"
#include "engine/core/Assets.h"
#include "match/BombSpawningData.h"

// One bomb kind that is introduced by an info graphic before its first match.
struct NewBombInLevel {
  BombTypes bombType = BombTypes::Stinger;
  bool isUnlocked = false;       // the graphic has been shown
  std::string bombInfoGraphics;  // the template to show ("Popups/StingerInfoGraphic")
};

// What the preference "NewBombsInLevel" holds, as JSON.
struct NewBombsInLevelWrapper {
  std::vector<NewBombInLevel> bombs;
};

// Which new bomb kinds the player has been shown, remembered across runs in the preference
// "NewBombsInLevel". A shown flag is written to the store as soon as it is set, so a run that
// ends right after the graphic does not show it again.
class BombsInfoGraphics : public engine::DataAsset {
 public:
  static constexpr const char* kUnreadableCopyKey = "NewBombsInLevel.unreadable";

  std::vector<NewBombInLevel> levelBombs;

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { LoadLevelBombsData(); }

  // Takes the stored record, or on the first run clears every shown flag and stores that. A
  // stored text that cannot be read is copied to kUnreadableCopyKey, reported, and replaced by
  // the first-run record.
  void LoadLevelBombsData();
  void SaveProgress();
  // The info graphic to show before a level with these bombs, or empty. At most one per match:
  // the first Stinger or Ice entry whose kind has not been shown yet.
  std::string CheckAndShowInfoGraphics(const std::vector<BombSpawningData>& bombSpawningDatas);

  static std::string ToJson(const NewBombsInLevelWrapper& w);
  // False (with the reason) when the text is not such a record.
  static bool FromJson(const std::string& text, NewBombsInLevelWrapper& out, std::string& error);

 private:
  // A stored template that no longer exists resolves to the authored one of the same kind.
  std::string Resolve(const NewBombInLevel& entry) const;
  std::vector<NewBombInLevel> authored_;
};
