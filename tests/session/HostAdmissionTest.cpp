#include <gtest/gtest.h>

#include "platform/net/HostAdmission.h"

namespace gb {
namespace {

using V = HostAdmission::Verdict;
constexpr std::uint32_t kFlooder = 2, kPlayer = 1;

TEST(HostAdmissionTest, EachLimitHoldsPerHostAndOneHostsFloodLeavesTheOthersAlone) {
  struct Case {
    const char* name;
    AdmissionLimits limits;
    V over;  // what the flooder hears once over
  };
  const Case cases[] = {
      {"new connections a second", {1.0, 5.0, 100, 100}, V::TooFast},
      {"connections at once", {1000.0, 1000.0, 5, 100}, V::NoSlot},
      {"connections in the handshake", {1000.0, 1000.0, 100, 5}, V::TooManyPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostAdmission a(c.limits);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Attempt(kFlooder, 0.0), V::Admit);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(a.Attempt(kFlooder, 0.001 * i / 1000.0), c.over);
    EXPECT_EQ(a.Attempt(kPlayer, 0.002), V::Admit) << "another host is not touched";
    EXPECT_EQ(a.Totals().Refused(), 1000u);
    const HostAdmission::Report r = a.TakeReport();
    EXPECT_EQ(r.refused, 1000u);
    EXPECT_EQ(r.hosts, 1u);
    EXPECT_EQ(r.topHost, kFlooder);
    EXPECT_EQ(a.TakeReport().refused, 0u) << "a report counts since the last one";
  }
}

// What the transport really holds wins over the running count: a half-open connection that
// timed out gives its slot back, and one that finished its handshake is no longer pending.
TEST(HostAdmissionTest, ARecountGivesBackWhatLeftAndTheRateRefills) {
  HostAdmission a({2.0, 2.0, 2, 2});
  EXPECT_EQ(a.Attempt(kFlooder, 0.0), V::Admit);
  EXPECT_EQ(a.Attempt(kFlooder, 0.0), V::Admit);
  EXPECT_EQ(a.Attempt(kFlooder, 10.0), V::NoSlot);
  a.BeginRecount();
  a.Hold(kFlooder, false);  // one connected, the other gone
  a.EndRecount();
  EXPECT_EQ(a.Attempt(kFlooder, 10.0), V::Admit);
  EXPECT_EQ(a.Attempt(kFlooder, 10.0), V::NoSlot);
  a.BeginRecount();
  a.EndRecount();
  EXPECT_EQ(a.Attempt(kFlooder, 10.0), V::Admit);
  EXPECT_EQ(a.Attempt(kFlooder, 10.0), V::TooFast) << "the burst is spent";
  EXPECT_EQ(a.Attempt(kFlooder, 10.6), V::Admit) << "and refills at the rate";
}

}  // namespace
}  // namespace gb
