#include "progression/ModelOutline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {
constexpr const char* kShellTag = "_OutlineShell";
}

void ModelOutline::OnEnable() { Refresh(); }
void ModelOutline::OnDisable() { Clear(); }
void ModelOutline::OnDestroy() { Clear(); }

void ModelOutline::Clear() {
  for (auto& s : shells_)
    if (auto* mr = s.get()) runtime().Destroy(mr);
  shells_.clear();
}

void ModelOutline::Refresh() {
  Clear();
  std::vector<MeshRenderer*> parts;
  for (auto* mr : gameObject().GetComponentsInChildren<MeshRenderer>(true))
    if (!mr->HasFloat(kShellTag) && mr->mesh.kind != MeshKind::Plane && mr->mesh.kind != MeshKind::Quad) parts.push_back(mr);
  const float grow = 1.f + outlineWidth * 0.01f * 2.f;
  for (auto* part : parts) {
    auto* shell = part->gameObject().AddComponent<MeshRenderer>(part->mesh);
    shell->SetFloat(kShellTag, 1);
    shell->material.color = outlineColor;
    shell->material.unlit = true;
    shell->castShadows = false;
    shell->receiveShadows = false;
    shell->renderLayer = part->renderLayer;
    shell->meshOffset = part->meshOffset;
    shell->meshRotation = part->meshRotation;
    // Mirrored on one axis: the winding turns inside out, so the back-face cull keeps only the
    // far side of the shell, which shows as a rim around the part.
    shell->meshScale = part->meshScale * Vec3(-grow, grow, grow);
    shells_.push_back(shell);
  }
}
