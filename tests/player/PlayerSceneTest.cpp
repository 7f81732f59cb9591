#include <gtest/gtest.h>

#include "architecture/events/GameEvent.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"

namespace {

TEST(PlayerSceneTest, BlastaraSpawnsThePlayerAndHandsTheViewToItsCameraAtTheStart) {
  engine::Runtime rt;
  engine::LogCapture log;
  GameManager::Instance.reset();
  scenes::RegisterMatchScene(rt);
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(2);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  auto* player = dynamic_cast<PlayerController*>(gm->mainPlayer.get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->gameObject().name(), "Player");
  EXPECT_TRUE(player->gameObject().CompareTag("Player"));
  EXPECT_EQ(gm->playerTransform, &player->transform());
  ASSERT_NE(rt.FindObjectOfType<SpeedBooster>(), nullptr);
  EXPECT_EQ(rt.FindObjectOfType<SpeedBooster>()->playerController.get(), player);

  // The arena overview shows the countdown; the follow camera takes over at the start.
  engine::Camera* before = engine::Camera::main();
  ASSERT_NE(before, nullptr);
  const bool followBefore = before->transform().parent() != nullptr;
  EXPECT_FALSE(followBefore) << "the overview stands on its own";
  gm->OnGameStart->Invoke();
  rt.RunFrames(2);
  engine::Camera* after = engine::Camera::main();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_NE(after->transform().parent(), nullptr) << "the follow camera sits under the rig's pivot";
  EXPECT_FALSE(before->enabled());
  // It frames the player: in front of the camera and near the middle of the view.
  engine::Vec3 toPlayer = player->transform().position() - after->transform().position();
  EXPECT_GT(glm::dot(glm::normalize(toPlayer), after->transform().forward()), 0.9f);
  GameManager::Instance.reset();
}

}  // namespace
