#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// The world pose a transform keeps between reads follows every change up its chain: each read
// equals the pose worked out afresh from the local values.
TEST(TransformPoseTest, KeptWorldPoseFollowsEveryChangeUpTheChain) {
  Runtime rt;
  auto* root = rt.CreateObject("root");
  auto* mid = rt.CreateObject("mid", &root->transform());
  auto* leaf = rt.CreateObject("leaf", &mid->transform());
  auto* other = rt.CreateObject("other");
  other->transform().SetPosition({0, 5, 0});
  Transform& t = leaf->transform();
  t.SetLocalPosition({1, 0, 0});
  auto fresh = [&] {
    Vec3 p = t.localPosition();
    Quat r = t.localRotation();
    for (Transform* a = t.parent(); a; a = a->parent()) {
      p = a->localRotation() * (a->localScale() * p) + a->localPosition();
      r = a->localRotation() * r;
    }
    return std::pair{p, r};
  };
  auto check = [&](const char* step) {
    (void)t.position();  // a second read must give the same as the first, kept or not
    auto [p, r] = fresh();
    EXPECT_EQ(t.position(), p) << step;
    EXPECT_EQ(t.rotation(), r) << step;
  };
  check("first read");
  root->transform().SetPosition({3, 0, 0});
  check("root moved");
  mid->transform().SetLocalEulerAngles({0, 90, 0});
  check("middle turned");
  root->transform().SetLocalScale({2, 2, 2});
  check("root scaled");
  t.SetLocalRotation(math::Euler({0, 0, 30}));
  check("leaf turned");
  mid->transform().SetParent(&other->transform(), false);
  check("middle moved to another parent");
  other->transform().Translate({0, 0, 4});
  check("new grandparent moved");
  t.SetParent(nullptr);
  check("leaf detached");
}

}  // namespace
