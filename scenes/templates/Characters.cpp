/*
 * Turns entries of the character catalogue into models on demand. Registration parses the
 * catalogue file once for its names and stores a factory for each; when a factory runs, it finds
 * the entry of that name in its runtime's catalogue and passes it to BuildCharacterModel. That
 * builds the shared rig, resizes part meshes by name, and adds a ModelInfo for gameplay code.
 * Unknown accessory or silhouette names are logged and the model is still built.
 */
#include "scenes/templates/Characters.h"

#include "engine/animation/CharacterRig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "progression/CharactersData.h"
#include "progression/ModelInfo.h"

using namespace engine;
using engine::animation::Accessory;

namespace scenes {
namespace {

// The match is exact and case-sensitive. A name outside the table costs the character its
// accessory, not its model; the character argument only serves the log line.
Accessory AccessoryNamed(const std::string& name, const std::string& character) {
  static const std::pair<const char*, Accessory> table[] = {
      {"None", Accessory::None}, {"Cap", Accessory::Cap},         {"Crown", Accessory::Crown},
      {"Horns", Accessory::Horns}, {"Halo", Accessory::Halo},     {"Antenna", Accessory::Antenna},
      {"Bow", Accessory::Bow},   {"TopHat", Accessory::TopHat}};
  for (auto& [n, a] : table)
    if (name == n) return a;
  Log::Errorf("character '{}': unknown accessory '{}', built without one", character, name);
  return Accessory::None;
}

// Walks the whole tree, root included, with an explicit stack and scales every renderer on every
// object of that name. The factor multiplies what is already there, so repeated calls compound,
// and a name that matches nothing is passed over silently.
void ScalePart(GameObject* root, const char* part, Vec3 k) {
  std::vector<Transform*> stack{&root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == part)
      for (auto* mr : t->gameObject().GetComponents<MeshRenderer>()) mr->meshScale *= k;
    for (auto* c : t->children()) stack.push_back(c);
  }
}

// Body shapes over the shared rig: the bones stay where the clips expect them, only the parts'
// meshes change size.
void ApplySilhouette(GameObject* root, const std::string& s, const std::string& character) {
  if (s == "Standard") return;
  if (s == "Stocky") {
    ScalePart(root, "Spine", {1.25f, 0.92f, 1.18f});
    ScalePart(root, "Hips", {1.2f, 1.f, 1.12f});
    for (auto* p : {"ArmL", "ArmR", "LegL", "LegR"}) ScalePart(root, p, {1.3f, 1.f, 1.3f});
    ScalePart(root, "Head", Vec3(0.92f));
  } else if (s == "Slim") {
    ScalePart(root, "Spine", {0.8f, 1.06f, 0.82f});
    ScalePart(root, "Hips", {0.82f, 1.f, 0.85f});
    for (auto* p : {"ArmL", "ArmR", "LegL", "LegR"}) ScalePart(root, p, {0.78f, 1.f, 0.78f});
  } else if (s == "BigHead") {
    ScalePart(root, "Head", Vec3(1.32f));
    for (auto* p : {"HandL", "HandR"}) ScalePart(root, p, Vec3(1.15f));
  } else if (s == "Round") {
    ScalePart(root, "Spine", {1.3f, 0.94f, 1.4f});
    ScalePart(root, "Belly", {1.3f, 1.2f, 2.f});
    ScalePart(root, "Head", Vec3(1.08f));
  } else {
    // No part is scaled on this path, but BuildCharacterModel still applies its own head, hand and
    // foot factors afterwards.
    Log::Errorf("character '{}': unknown silhouette '{}', built as Standard", character, s);
  }
}

// Depth-first search that tests the object itself before its children; the first match wins, and
// null means the name is nowhere below.
Transform* FindNamed(Transform& t, const char* name) {
  if (t.gameObject().name() == name) return &t;
  for (auto* c : t.children())
    if (auto* f = FindNamed(*c, name)) return f;
  return nullptr;
}

}  // namespace

GameObject* BuildCharacterModel(Runtime& rt, const CharacterMeta& meta) {
  const CharacterModelLook& m = meta.model;
  animation::CharacterLook look;
  look.name = meta.CharacterName;
  look.body = m.body;
  look.skin = m.skin;
  look.limbs = m.limbs;
  look.accent = m.accent;
  look.accessory = AccessoryNamed(m.accessory, meta.CharacterName);
  look.height = meta.CharacterScale;
  look.overrideIndex = m.animationStyle;
  ConstructionScope scope(rt);
  GameObject* root = animation::BuildCharacterRig(rt, look);
  ApplySilhouette(root, m.silhouette, meta.CharacterName);
  // Read at phone size (about 30 pixels tall in a match): a slightly larger head, hands and feet
  // keep the silhouette a person's rather than a stick's.
  ScalePart(root, "Head", Vec3(1.1f));
  // These factors stack on the silhouette's: a BigHead character ends with hands at 1.15 x 1.3 =
  // 1.495 and a head at 1.32 x 1.1 = 1.452.
  for (auto* p : {"HandL", "HandR"}) ScalePart(root, p, Vec3(1.3f));
  for (auto* p : {"FootL", "FootR"}) ScalePart(root, p, Vec3(1.25f));
  auto* info = root->AddComponent<ModelInfo>();
  info->isAdult = m.isAdult;
  // A rig without a HoldPoint leaves weaponSocket as ModelInfo initialised it.
  if (Transform* hold = FindNamed(root->transform(), "HoldPoint")) info->weaponSocket = &hold->gameObject();
  return root;
}

void RegisterCharacterTemplates() {
  // The names come from the authored catalogue; each instance reads its runtime's catalogue so a
  // test or a tool that swaps it sees its own data.
  CharacterListWrapper list;
  // No runtime exists at this point, so the file is read directly. A missing or malformed file is
  // logged and registers no character at all; the exception does not reach the caller.
  try {
    Assets assets(Paths::AssetRoot());
    list = CharactersData::Parse(assets.File("Characters").dump(), "assets/data/Characters.json");
  } catch (const std::exception& e) {
    Log::Errorf("character models not registered: {}", e.what());
    return;
  }
  for (const CharacterMeta& meta : list.characters) {
    // The factory outlives this list, so it captures its own copy of the name and not a reference
    // to the entry.
    std::string name = meta.CharacterName;
    Templates::Register("allCharacters/" + name, [name](Runtime& rt) -> GameObject* {
      auto cat = rt.assets().Get<CharactersData>("Characters");
      for (const auto& m : cat->allCharacters)
        if (m.CharacterName == name) return BuildCharacterModel(rt, m);
      // Reached when the runtime's catalogue lacks a name that was registered from the file;
      // throwing keeps a null model from being handed out.
      throw AssetError("character '" + name + "' is no longer in the catalogue");
    });
  }
}

}  // namespace scenes
