/*
 * Instantiates a character's model under a body and hands the model's rig to the body's animator.
 * TransferAvatar makes the checks that can return false before it creates the model, so a false
 * result leaves modelInstance and the scene as they were. Subclasses extend SetCharacterSkin and
 * read modelInstance after a true result.
 */
#include "progression/CharacterModelData.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "progression/CharactersData.h"
#include "progression/ModelInfo.h"

using namespace engine;

bool CharacterModelData::TransferAvatar() {
  if (!baseTransform || !charactersData) {
    Log::Errorf("{}: cannot place a character model without {}", gameObject().name(),
                !baseTransform ? "its base transform" : "the character catalogue");
    return false;
  }
  auto* anim = GetComponentInChildren<animation::Animator>(true);
  // The body's own animator, not one inside an earlier model.
  if (anim && modelInstance && anim->transform().IsChildOf(&modelInstance->transform())) anim = GetComponent<animation::Animator>();
  if (!anim) {
    Log::Errorf("{}: cannot place a character model without an animator on the body", gameObject().name());
    return false;
  }
  baseAnimator = anim;
  // An index outside the catalogue throws here instead of returning false.
  const std::string& name = charactersData->GetCharacterName(characterIndex);
  GameObject* model = charactersData->GetCharacterModelWithName(name);
  Transform& base = baseTransform->transform();
  model->transform().SetParent(&base, false);
  model->transform().SetAsFirstSibling();
  modelInstance = model;

  auto* info = model->GetComponent<ModelInfo>();
  // A model without a ModelInfo takes childrenScale, like one that is not adult.
  modelScale = info && info->isAdult ? adultScale : childrenScale;
  // Multiplies the scale the template came with: 1.5 with a modelScale of 0.8 gives 1.2.
  model->transform().SetLocalScale(model->transform().localScale() * modelScale);
  if (info) info->characterName = name;
  model->SetLayerRecursively(gameObject().layer());

  // The body's animations drive the new model: its skeleton moves over and its own animator goes.
  if (auto* own = model->GetComponentInChildren<animation::Animator>(true); own && own != anim) {
    // The rig and controller are read from the model's animator before it is destroyed below.
    anim->rig = own->rig;
    if (!anim->controller()) anim->SetController(own->controller());
    own->SetEnabled(false);
    runtime().Destroy(own);
  }
  anim->Rebind();
  return true;
}
