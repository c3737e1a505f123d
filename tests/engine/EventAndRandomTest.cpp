#include <gtest/gtest.h>

#include <vector>

#include "common/Event.h"
#include "common/Random.h"

namespace gb {
namespace {

TEST(EventTest, RaiseWithoutListenersDoesNothing) {
  Event<int> e;
  EXPECT_FALSE(e.HasListeners());
  e.Raise(1);
}

TEST(EventTest, ListenerMayRemoveItselfAndOthersDuringRaise) {
  Event<int> e;
  std::vector<int> calls;
  EventHandle first = 0, second = 0, third = 0;
  first = e.Add([&](int v) {
    calls.push_back(1);
    e.Remove(first);  // itself
    e.Remove(third);  // a later one: not called in this raise
  });
  second = e.Add([&](int v) {
    calls.push_back(2);
    e.Add([&](int) { calls.push_back(4); });  // first called by the next raise
  });
  third = e.Add([&](int) { calls.push_back(3); });
  e.Raise(7);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  e.Raise(8);
  EXPECT_EQ(calls, (std::vector<int>{2, 4}));
  e.Remove(second);
  e.Remove(12345);  // unknown handles are ignored
  EXPECT_TRUE(e.HasListeners());
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
  // The outputs are part of the protocol between clients: every client must draw the same
  // level from a seed, whatever its compiler. A change here breaks every shared level.
  Random fixed(42);
  EXPECT_EQ(fixed.NextU32(), 1898997482u);
  EXPECT_EQ(fixed.NextU32(), 1014631766u);
  EXPECT_EQ(fixed.NextU32(), 4096008554u);
  Random ranged(7);
  EXPECT_EQ(ranged.Range(0, 100), 82);
  EXPECT_EQ(ranged.Range(-50, 50), -24);
  for (int i = 0; i < 10000; ++i) {
    const int r = a.Range(-3, 4);
    EXPECT_GE(r, -3);
    EXPECT_LT(r, 4);
    const float v = a.Value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_LE(glm::length(a.InsideUnitSphere()), 1.0f + 1e-6f);
  }
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 2), 5);
}

}  // namespace
}  // namespace gb
