// Services are found by their type's slot; what must hold is what the owner relies on:
// one instance per type, replacement destroys the old one, and teardown runs last made
// first while the services made earlier can still be found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ServiceMap.h"

namespace gb {
namespace {

struct Owner {
  std::vector<std::string> journal;
};
using Map = ServiceMap<Owner>;

// Notes its destruction and whether, at that moment, the map still holds it and `Other`.
template <int N>
struct Service {
  Service() = default;
  explicit Service(int v) : value(v) {}
  ~Service() {
    if (map == nullptr) return;
    owner->journal.push_back("~" + std::to_string(N) + (map->Find<Service<N>>() == this ? " self" : "") +
                             (map->Find<Service<0>>() != nullptr ? " sees0" : ""));
  }
  int value = 0;
  Map* map = nullptr;
  Owner* owner = nullptr;
};

TEST(ServiceMapTest, OneInstancePerTypeReplacedAndTornDownLastMadeFirst) {
  Owner owner;
  auto map = std::make_unique<Map>(owner);
  EXPECT_EQ(map->Find<Service<0>>(), nullptr);
  Service<0>& zero = map->Get<Service<0>>();
  EXPECT_EQ(&map->Get<Service<0>>(), &zero);
  EXPECT_EQ(map->Find<const Service<0>>(), &zero) << "const asks for the same service";
  EXPECT_EQ(map->Find<Service<1>>(), nullptr) << "another type is not made by asking for the first";

  Service<1>& one = map->Install(std::make_unique<Service<1>>(1));
  one.map = map.get();
  one.owner = &owner;
  Service<1>& again = map->Install(std::make_unique<Service<1>>(2));
  EXPECT_EQ(owner.journal, std::vector<std::string>{"~1 sees0"}) << "the replaced one is gone from the map first";
  EXPECT_EQ(map->Find<Service<1>>(), &again);
  EXPECT_EQ(map->Find<Service<1>>()->value, 2);
  again.map = map.get();
  again.owner = &owner;
  zero.map = map.get();
  zero.owner = &owner;

  owner.journal.clear();
  map.reset();
  EXPECT_EQ(owner.journal, (std::vector<std::string>{"~1 sees0", "~0"}));
}

}  // namespace
}  // namespace gb
