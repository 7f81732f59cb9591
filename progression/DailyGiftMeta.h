#pragma once
// The six pictures of the daily gift's day tiles ("DailyGiftMeta"): a background and a name tag
// for a tile already taken, one open today, and one still locked. Each is drawn in code from the
// authored colours the first time it is shown.
#include <map>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Textures.h"
#include "engine/ui/Sprites.h"

struct DailyGiftImage {
  enum class Kind { Tile, Tag };
  Kind kind = Kind::Tile;
  engine::Color top = engine::Color::White();  // the gradient, top to bottom
  engine::Color bottom = engine::Color::White();
  engine::Color border = engine::Color::Clear();
};

class DailyGiftMeta : public engine::DataAsset {
 public:
  DailyGiftImage unlockedClaimedBg, unlockedClaimedTag, unlockedBg, lockedBg, unlockedTag, lockedTag;

  void Deserialize(const engine::AssetReader& r) override;

  // The picture of one of the six fields, drawn once per asset.
  engine::ui::SpritePtr Sprite(const std::string& field) const;
  const DailyGiftImage* Find(const std::string& field) const;
  static engine::ImageData Paint(const DailyGiftImage& image);

 private:
  mutable std::map<std::string, engine::ui::SpritePtr> drawn_;
};
