/*
 * Runs a three-client match for the monster tests and finds each client's copy of a monster.
 * SpawnMonster has the master create a room object and returns its view id, and that id is then
 * the key with which ViewOn and MobOn look up the copy on any client. StartMatch has to come
 * first.
 */
#include "MonsterFixture.h"

#include "content/MonsterPrefab.h"
#include "monsters/Mob.h"
#include "monsters/MonsterProjectileBullet.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"

namespace gb::test {

MonsterFixture::MonsterFixture(MatchLevel level) : m({"Ann", "Ben", "Cid"}, std::move(level)) {
  // The monsters' own rules, with the targets the tests set: a character's controller
  // would wake every monster of its room at once.
  m.playerControl = false;
}

void MonsterFixture::StartMatch() { m.Start(); }

std::vector<Client*> MonsterFixture::All() { return {&m.C(0), &m.C(1), &m.C(2)}; }

std::uint32_t MonsterFixture::SpawnMonster(const Vec3& at) {
  GameObject* monster = m.Net(m.C(0)).InstantiateRoomObject(MonsterPrefab::kPath, at, kIdentityRotation);
  // EXPECT with a plain return, because gtest's ASSERT macros cannot be used in a function that
  // returns a value. The caller gets 0 on failure.
  EXPECT_NE(monster, nullptr);
  if (monster == nullptr) return 0;
  const std::uint32_t id = monster->GetComponent<NetworkView>()->ViewId();
  EXPECT_TRUE(m.room.StepUntil([&] {
    for (Client* c : All()) {
      if (MobOn(*c, id) == nullptr) return false;
    }
    return true;
  }));
  // One more physics step, so every copy has found its room.
  m.room.StepFor(0.06f, kDt);
  return id;
}

NetworkView* MonsterFixture::ViewOn(Client& client, std::uint32_t view_id) { return m.Net(client).FindView(view_id); }

Mob* MonsterFixture::MobOn(Client& client, std::uint32_t view_id) {
  NetworkView* view = ViewOn(client, view_id);
  return view != nullptr ? view->gameObject().GetComponent<Mob>() : nullptr;
}

// Bullets that exist but are not flying are found too, so each is asked whether it is in flight.
int MonsterFixture::ShotsInFlight(Client& client) {
  int n = 0;
  for (MonsterProjectileBullet* b : client.scene().FindComponents<MonsterProjectileBullet>()) {
    if (b->InFlight()) ++n;
  }
  return n;
}

int MonsterFixture::CountNamed(Client& client, const std::string& name) {
  int n = 0;
  // Only root objects are compared, and one already marked destroyed but still listed is left out.
  for (GameObject* root : client.scene().Roots()) {
    if (root->Name() == name && !root->IsDestroyed()) ++n;
  }
  return n;
}

}  // namespace gb::test
