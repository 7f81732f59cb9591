/*
 * Runs the menu preview and the reward preview together in one small scene. Both listen to the
 * same event asset: raising it with a character index makes each spawn that character's model and
 * switch to its animation set, while the props component moves a prop to the matching placement.
 * The test reads the shown character back from the ModelInfo on the spawned model.
 */
#include <gtest/gtest.h>

#include "architecture/events/GameEventWithParam.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "progression/ModelInfo.h"
#include "progression/ProgressionFixture.h"
#include "progression/RewardCharacterSpawner.h"
#include "progression/SetPlayerProps.h"
#include "progression/UiCharacterSpawner.h"
#include "scenes/templates/Characters.h"

namespace {

using namespace engine;
using BaseArchitecture::Events::GameEventWithInt;

class PreviewSpawnerTest : public testutil::ProfileTest {
 protected:
  // The base set-up runs first. The event kept here is the object handed to each spawner, so
  // raising it from the test reaches them.
  void SetUp() override {
    ProfileTest::SetUp();
    rt.AddSystem<animation::AnimationSystem>();
    scenes::RegisterCharacterTemplates();
    catalogue = rt.assets().Get<CharactersData>("Characters");
    event = rt.assets().Get<GameEventWithInt>("Events/updateCurrentCharacter");
  }
  // Builds one spawner of type T on its own object, which also serves as the base for the model.
  // One animation set is added per catalogue entry in order, so a character's index is also the
  // index of its set.
  template <class T>
  T* Body(const char* name) {
    GameObject* body = rt.CreateObject(name);
    body->AddComponent<animation::Animator>();
    auto* s = body->AddComponent<T>();
    s->baseTransform = body;
    s->charactersData = catalogue;
    s->updateCurrentCharacter = event;
    for (int i = 0; i < catalogue->GetCharactersCount(); ++i)
      s->animatorOverrideControllers.push_back(animation::CharacterOverrides(i));
    return s;
  }
  static std::string Shown(CharacterModelData* s) {
    auto* m = s->modelInstance.get();
    auto* info = m ? m->GetComponent<ModelInfo>() : nullptr;
    return info ? info->characterName : "<none>";
  }
  std::shared_ptr<CharactersData> catalogue;
  std::shared_ptr<GameEventWithInt> event;
};

// The menu preview starts on the selected character, follows the event with one model at a time
// in that character's animation set, and takes its props along.
TEST_F(PreviewSpawnerTest, PreviewsFollowTheEventWithOneModelAndTheirPropsAndAnimations) {
  auto profile = Profile();
  // Ownership comes first, because selecting a character that is not owned leaves the selection
  // unchanged.
  profile->UpdateCharactersInventory(2);
  profile->UpdateCurrentCharacter(2);
  UiCharacterSpawner* ui;
  RewardCharacterSpawner* reward;
  GameObject* prop;
  {
    ConstructionScope scope(rt);  // as a scene builds them: fields set before they wake
    ui = Body<UiCharacterSpawner>("Preview");
    ui->playerInventoryManager = profile;
    reward = Body<RewardCharacterSpawner>("Reward");
    prop = rt.CreateObject("Prop");
    auto* props = rt.CreateObject("Props")->AddComponent<SetPlayerProps>();
    props->targetPropTransform = prop;
    // Each placement uses its own index as x, so the prop's x position tells which entry was
    // applied: 2 at the start, 5 after the event.
    for (int i = 0; i < catalogue->GetCharactersCount(); ++i)
      props->allPropTransforms.push_back({Vec3(float(i), 0, 0), Quat(1, 0, 0, 0), Vec3(1)});
  }
  rt.RunFrames(6);
  EXPECT_EQ(Shown(ui), catalogue->GetCharacterName(2));
  EXPECT_EQ(Shown(reward), "<none>") << "the reward preview waits for the event";
  EXPECT_FLOAT_EQ(prop->transform().localPosition().x, 2.f);

  event->Raise(5);
  rt.RunFrames(1);
  EXPECT_EQ(Shown(ui), catalogue->GetCharacterName(5));
  EXPECT_EQ(Shown(reward), catalogue->GetCharacterName(5));
  EXPECT_EQ(ui->currentIndex, 5);
  EXPECT_EQ(ui->baseAnimator->overrides(), ui->animatorOverrideControllers[5]);
  EXPECT_EQ(reward->baseAnimator->overrides(), reward->animatorOverrideControllers[5]);
  EXPECT_FLOAT_EQ(prop->transform().localPosition().x, 5.f);
  int models = 0;
  // Counts only children with a ModelInfo, so any other child of the preview does not disturb the
  // count.
  for (auto* c : ui->transform().children()) models += c->gameObject().GetComponent<ModelInfo>() != nullptr;
  EXPECT_EQ(models, 1) << "the earlier model is gone";

  // Out of bounds asks change nothing.
  {
    LogCapture log;
    // The count is one past the last valid index, the nearest value that must be refused.
    event->Raise(catalogue->GetCharactersCount());
    rt.RunFrames(1);
  }
  EXPECT_EQ(Shown(ui), catalogue->GetCharacterName(5));
}

}  // namespace
