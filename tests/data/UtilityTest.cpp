/*
 * Pins down the tolerance test for values near zero, on floats and vectors, and the depth-first
 * search for a descendant transform by name, which runs on a small tree built in a live scene.
 */
#include <gtest/gtest.h>

#include "data/MathExt.h"
#include "data/TransformExt.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {

TEST(MathExt, AlmostZeroIsStrictOnBothSides) {
  struct Case {
    float value;
    bool zero;
  };
  for (const Case& c : {Case{0.0f, true}, Case{0.0999f, true}, Case{-0.0999f, true}, Case{0.1f, false},
                        Case{-0.1f, false}, Case{0.5f, false}}) {
    EXPECT_EQ(MathExt::AlmostZero(c.value, 0.1f), c.zero) << c.value;
  }
  // The vector form measures the squared length: 0.1 * 0.1 twice gives 0.02, whereas the plain
  // length, about 0.14, would not pass.
  EXPECT_TRUE(MathExt::AlmostZero(Vec3(0.1f, 0.1f, 0.0f), 0.03f));   // 0.02 < 0.03
  EXPECT_FALSE(MathExt::AlmostZero(Vec3(0.0f, 0.0f, 0.5f), 0.25f));  // 0.25 is not below 0.25
  EXPECT_FALSE(MathExt::AlmostZero(Vec3(0.0f), 0.0f));
}

TEST(TransformExt, DeepFindSearchesEachChildsSubtreeBeforeTheNextChild) {
  Client client;
  client.scenes().Register("S", [](Scene&) {});
  client.scenes().LoadSceneNow("S");
  Scene& s = client.scene();
  GameObject* root = s.CreateObject("Target");  // the start itself never matches
  GameObject* first = s.CreateObject("first", &root->transform());
  // The tree is root > first > mid > deep, with second directly under root. A breadth-first search
  // would meet second before deep, so the expected result tells the two orders apart.
  GameObject* deep = s.CreateObject("Target", &s.CreateObject("mid", &first->transform())->transform());
  GameObject* second = s.CreateObject("Target", &root->transform());
  EXPECT_EQ(TransformExt::DeepFind(root->transform(), "Target"), &deep->transform());
  EXPECT_EQ(TransformExt::DeepFind(root->transform(), "mid"), deep->transform().Parent());
  EXPECT_EQ(TransformExt::DeepFind(second->transform(), "Target"), nullptr);
  EXPECT_EQ(TransformExt::DeepFind(root->transform(), "target"), nullptr) << "names match exactly";
}

}  // namespace
}  // namespace gb
