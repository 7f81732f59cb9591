#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Draws one procedural mesh with one material at its object's transform. Per-renderer float
// properties override the shared look without copying the material:
//   "_Opacity"          multiplies the material opacity (0..1)
//   "_DissolveAmount"   0 = solid, 1 = fully dissolved (noise cut-out with a glowing edge)
//   "_EmissionStrength" multiplies the emission
// Any other name is stored and readable, so game code may keep its own values here.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MeshShape shape, Material mat = {}) : mesh(shape), material(std::move(mat)) {}

  MeshShape mesh;
  Material material;
  bool castShadows = true;
  bool receiveShadows = true;
  // Render layer for camera culling masks; -1 uses the object's layer.
  int renderLayer = -1;
  // Placement of the mesh relative to its object (so a rig need not add child objects).
  Vec3 meshOffset{0};
  Quat meshRotation{1, 0, 0, 0};
  Vec3 meshScale{1};
  // Drawn again in this colour where something nearer hides the mesh (alpha 0: never), so a
  // character behind a wall still shows where it is.
  Color seeThroughColor{0, 0, 0, 0};

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name, float fallback = 0.f) const;
  bool HasFloat(const std::string& name) const { return floats_.count(name) > 0; }
  void ClearFloat(const std::string& name) { floats_.erase(name); }
  void SetColor(Color c) { material.color = c; }

  int layer() const;
  // Opacity after "_Opacity"; the draw pass follows from it.
  float effectiveOpacity() const;
  float dissolveAmount() const;
  bool isTransparent() const;
  // Object matrix times the mesh placement.
  Mat4 worldMatrix() const;

  // Every enabled renderer in an active object, in enable order.
  static const std::vector<MeshRenderer*>& All();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unordered_map<std::string, float> floats_;
};

}  // namespace engine
