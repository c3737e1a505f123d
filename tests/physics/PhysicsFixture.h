#pragma once
// A headless client with one empty scene and helpers to put colliders into it. It has
// the game's layer names, so its worlds read the game's matrix (assets/Physics/Layers):
// the cases show the filtering on the pairs the game relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "rules/GameLayers.h"

namespace gb::testing {

// Writes every physics callback it receives as "<hook>:<other object's name>".
class CallbackJournal : public Component {
 public:
  // Keeps a reference, not a copy: the vector belongs to the test and must still exist whenever a
  // callback can arrive.
  explicit CallbackJournal(std::vector<std::string>& out) : out_(out) {}
  void OnTriggerEnter(Collider& other) override { out_.push_back("enter:" + other.gameObject().Name()); }
  void OnTriggerStay(Collider& other) override { out_.push_back("stay:" + other.gameObject().Name()); }
  void OnTriggerExit(Collider& other) override { out_.push_back("exit:" + other.gameObject().Name()); }
  void OnCollisionEnter(const Collision& c) override {
    out_.push_back("collision:" + c.gameObject->Name());
    lastNormal = c.normal;
  }
  // The normal of the latest collision; it stays zero until there has been one.
  Vec3 lastNormal{0.0f};

 private:
  std::vector<std::string>& out_;
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    GameLayers::Name(client);
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  Scene& scene() { return client.scene(); }
  PhysicsWorld& world() { return PhysicsWorld::Of(scene()); }

  GameObject* Box(const std::string& name, const Vec3& position, const Vec3& size, int layer = 0, bool is_static = true,
                  bool trigger = false) {
    GameObject* go = scene().CreateObject(name);
    go->transform().SetPosition(position);
    go->SetLayer(layer);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    // Static unless the caller says otherwise; a box that a Rigidbody is to move passes false.
    box->isStatic = is_static;
    box->isTrigger = trigger;
    return go;
  }
  GameObject* Sphere(const std::string& name, const Vec3& position, float radius, int layer = 0, bool trigger = false) {
    GameObject* go = scene().CreateObject(name);
    go->transform().SetPosition(position);
    go->SetLayer(layer);
    auto* s = go->AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return go;
  }
  // A character with its feet at `feet`, capsule 2 high, radius 0.5.
  CharacterController* Character(const std::string& name, const Vec3& feet, int layer = 1) {
    GameObject* go = scene().CreateObject(name);
    go->transform().SetPosition(feet);
    go->SetLayer(layer);
    auto* cc = go->AddComponent<CharacterController>();
    // Lifts the middle of the capsule by half its height of 2, so that the object's own position
    // is at the feet.
    cc->center = Vec3(0, 1, 0);
    return cc;
  }
  // Each step is 0.02 seconds, so 50 steps make one second.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) client.Tick(0.02f);
  }

  Client client;
};

}  // namespace gb::testing
