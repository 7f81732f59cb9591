/*
 * Checks the character catalogue and the spawner that dresses a body with the selected character.
 * The fixture registers the character templates, puts the chosen index into the profile and builds
 * a body whose spawner creates the model when a frame runs. The tests then look at the result:
 * distinct looks across the catalogue, scale, rig, outline and weapon socket on the finished body,
 * and an error instead of a model when the base is missing.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "progression/CharacterSpawner.h"
#include "progression/ModelInfo.h"
#include "progression/ModelOutline.h"
#include "progression/ProgressionFixture.h"
#include "scenes/templates/Characters.h"

namespace {

using testutil::ProfileTest;
using namespace engine;

class CharacterModelTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    rt.AddSystem<animation::AnimationSystem>();
    scenes::RegisterCharacterTemplates();
    catalogue = rt.assets().Get<CharactersData>("Characters");
  }
  // A body as the match builds it: an animator on the body, the model under "Base".
  CharacterSpawner* Body(int selected) {
    auto profile = Profile();
    // The character is added to the inventory before it is made current, so the selection refers
    // to one the profile owns.
    profile->UpdateCharactersInventory(selected);
    profile->UpdateCurrentCharacter(selected);
    GameObject* body = rt.CreateObject("Player");
    body->AddComponent<animation::Animator>();
    GameObject* base = rt.CreateObject("Base", &body->transform());
    bombs = rt.CreateObject("BombsInHand", &body->transform());
    auto* s = body->AddComponent<CharacterSpawner>();
    s->baseTransform = base;
    s->charactersData = catalogue;
    s->playerInventoryManager = profile;
    s->adultScale = 1.1f;
    s->childrenScale = 0.75f;
    s->bombsInHand = bombs;
    // The spawner does its work during this frame, so its fields have to be filled in before it.
    rt.RunFrames(1);
    return s;
  }
  std::shared_ptr<CharactersData> catalogue;
  GameObject* bombs = nullptr;
};

TEST_F(CharacterModelTest, EveryCharacterHasADistinctModelAndPortrait) {
  // Sets drop duplicates, so their sizes reach the character count only if no two portraits have
  // the same pixels and no two spines the same colour.
  std::set<std::vector<uint8_t>> portraits;
  std::set<std::tuple<float, float, float>> bodies;
  for (int i = 0; i < catalogue->GetCharactersCount(); ++i) {
    const std::string& name = catalogue->GetCharacterName(i);
    SCOPED_TRACE(name);
    ASSERT_TRUE(Templates::Has("allCharacters/" + name));
    GameObject* m = catalogue->GetCharacterModelWithName(name);
    auto* info = m->GetComponent<ModelInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->isAdult, catalogue->GetCharacterInfoWithIndex(i).model.isAdult);
    EXPECT_TRUE(info->GetWeaponSocket());
    // The path is looked up by name, so each model must keep this hierarchy of nodes.
    Transform* spine = m->transform().Find("Model/Hips/Spine");
    ASSERT_TRUE(spine);
    Color c = spine->gameObject().GetComponent<MeshRenderer>()->material.color;
    bodies.insert({c.r, c.g, c.b});
    auto sprite = catalogue->GetCharacterSprite(i);
    ASSERT_TRUE(sprite && sprite->pixels);
    EXPECT_EQ(sprite->name, "AllCharacterSprite/" + name);
    EXPECT_EQ(sprite->pixels->width, 128);
    portraits.insert(sprite->pixels->rgba);
  }
  EXPECT_EQ(bodies.size(), size_t(catalogue->GetCharactersCount()));
  EXPECT_EQ(portraits.size(), size_t(catalogue->GetCharactersCount()));
}

TEST_F(CharacterModelTest, ThePlayerBodyWearsTheSelectedCharacterScaledOutlinedAndAnimated) {
  for (int idx : {0, 2}) {  // an adult and a child
    SCOPED_TRACE(idx);
    // Each call builds a new body and points bombs at that body's object, so the checks below
    // concern the latest one.
    CharacterSpawner* s = Body(idx);
    GameObject* model = s->modelInstance.get();
    ASSERT_TRUE(model);
    auto* info = model->GetComponent<ModelInfo>();
    EXPECT_EQ(info->characterName, catalogue->GetCharacterName(idx));
    // Adults take adultScale and children childrenScale, as set in Body().
    float expect = info->isAdult ? 1.1f : 0.75f;
    EXPECT_EQ(info->isAdult, idx == 0);
    EXPECT_FLOAT_EQ(model->transform().localScale().x, expect);
    EXPECT_EQ(model->transform().GetSiblingIndex(), 0);
    // The body's animator poses the model; the model's own is gone.
    auto* bodyAnim = s->GetComponent<animation::Animator>();
    EXPECT_TRUE(bodyAnim->controller());
    EXPECT_TRUE(bodyAnim->rig.bones[0]);
    // The first bone must belong to the spawned model; a rig bound elsewhere would leave the
    // visible character still.
    EXPECT_TRUE(bodyAnim->rig.bones[0]->transform().IsChildOf(&model->transform()));
    // Gives the removal of the model's own animator a frame to finish before counting.
    rt.RunFrames(1);
    EXPECT_EQ(model->GetComponentsInChildren<animation::Animator>().size(), 0u);
    auto* outline = model->GetComponent<ModelOutline>();
    ASSERT_TRUE(outline);
    EXPECT_GT(outline->shellCount(), 10u);
    // The held bombs started under the body and must have moved to the model's weapon socket, so
    // that they follow the hand.
    EXPECT_EQ(bombs->transform().parent(), &info->GetWeaponSocket()->transform());
  }
}

TEST_F(CharacterModelTest, ABodyWithoutItsBaseLogsAndShowsNoModel) {
  GameObject* body = rt.CreateObject("Body");
  body->AddComponent<animation::Animator>();
  auto* s = body->AddComponent<CharacterSpawner>();
  // baseTransform is left unset, which is the condition under test.
  s->charactersData = catalogue;
  // Capture starts before the frame in which the spawner runs and reports the error.
  LogCapture log;
  rt.RunFrames(1);
  EXPECT_FALSE(s->modelInstance);
  EXPECT_TRUE(log.Contains("base transform", LogLevel::Error));
}

}  // namespace
