#pragma once
#include <string>
#include <vector>

#include "bombs/BombTypes.h"
#include "engine/core/Assets.h"

// One bomb kind: the pad template that offers it and the thrown template.
struct Bomb {
  BombTypes bombType = BombTypes::Regular;
  std::string collectableMesh;  // BombCollection template path
  std::string throwableMesh;    // BombExecution template path
};

// The catalogue of bomb kinds (assets/data/Bombs.json). Loading rejects a catalogue that lacks a
// kind, names an unknown kind or leaves a template path empty.
class BombData : public engine::DataAsset {
 public:
  std::vector<Bomb> allbombs;

  void Deserialize(const engine::AssetReader& r) override;
  // The first entry of that kind, or null.
  const Bomb* Find(BombTypes kind) const;
  // Throws engine::AssetError naming `file` when a kind is missing.
  void Validate(const std::string& file) const;

  static const char* KindName(BombTypes kind);
  static bool ParseKind(const nlohmann::json& j, BombTypes& out);
};
