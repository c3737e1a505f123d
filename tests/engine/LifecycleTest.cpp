/*
 * Drives a real client frame by frame and checks when component hooks run and how long objects
 * live. Probe components append their hooks to a journal owned by the fixture, and the tests
 * compare that journal with the expected order. The fixture loads an empty scene first, because
 * objects are created in the current scene. Destruction and a requested scene change show their
 * effect after a Tick, so the tests step the client before looking at the results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {

// Records every hook it receives into a shared journal, tagged with its name.
class Probe : public Component {
 public:
  // The journal is kept by reference, so it must outlive the probe; the fixture's member order
  // sees to that.
  Probe(std::vector<std::string>& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  int configured = 0;
  int seenInAwake = -1;

 private:
  void Note(const char* hook) {
    journal_.push_back(tag_ + "." + hook);
    // Copies configured as it stands when Awake runs. A value of -1 means Awake has not run yet,
    // and 0 means it ran before the test set the field.
    if (std::string(hook) == "Awake") seenInAwake = configured;
  }
  std::vector<std::string>& journal_;
  std::string tag_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() {
    // The scene must be registered under its name before it can be loaded. LoadSceneNow takes
    // effect at once, so scene() is usable in the test body without a Tick.
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  Scene& scene() { return client.scene(); }
  // Before the client: probes write to it from OnDestroy when the client goes.
  std::vector<std::string> journal;
  Client client;
};

TEST_F(LifecycleTest, HooksRunInDocumentedOrder) {
  GameObject* go = scene().CreateObject("a");
  go->AddComponent<Probe>(journal, "a");
  client.Tick(0.1f);
  client.Tick(0.1f);
  Ref<GameObject> ref(go);
  // Destroy only marks the object: the raw pointer stays readable until the next Tick ends, and
  // after that the Ref alone may be asked.
  scene().Destroy(go);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  EXPECT_TRUE(go->IsDestroyed());
  client.Tick(0.1f);
  EXPECT_FALSE(ref);
  const std::vector<std::string> expected{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                          "a.LateUpdate",
                                          // a destroyed component gets no further Update
                                          "a.OnDisable", "a.OnDestroy"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, InactiveObjectRunsNoUpdateAndAwakesOnFirstActivation) {
  GameObject* parent = scene().CreateObject("parent");
  GameObject* child = scene().CreateObject("child", &parent->transform());
  // Deactivated before the probe is added, so Awake is held back. The child's own flag is still
  // on; it is the parent that makes it inactive in the hierarchy.
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  child->AddComponent<Probe>(journal, "c");
  client.Tick(0.1f);
  EXPECT_TRUE(journal.empty());
  parent->SetActive(true);
  client.Tick(0.1f);
  parent->SetActive(false);
  client.Tick(0.1f);
  // A single OnDisable follows the second deactivation, with no more updates and no OnDestroy,
  // since the object still exists.
  const std::vector<std::string> expected{"c.Awake",  "c.OnEnable",   "c.Start",
                                          "c.Update", "c.LateUpdate", "c.OnDisable"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, BuildScopeDefersAwakeUntilConfigured) {
  Probe* probe = nullptr;
  {
    // While the scope lives, Awake is withheld from new components. Leaving the block runs it, by
    // which time configured is 42.
    Scene::BuildScope scope(scene());
    GameObject* go = scene().CreateObject("built");
    probe = go->AddComponent<Probe>(journal, "b");
    probe->configured = 42;
    EXPECT_TRUE(journal.empty());
  }
  EXPECT_EQ(probe->seenInAwake, 42);
}

TEST_F(LifecycleTest, RefTurnsNullAfterDestructionAndSceneChangeKeepsPersistentObjects) {
  GameObject* keep = scene().CreateObject("keep");
  GameObject* gone = scene().CreateObject("gone");
  Ref<GameObject> keepRef(keep), goneRef(gone);
  client.scenes().DontDestroyOnLoad(*keep);
  // Unlike LoadSceneNow this is a request that the following Tick carries out. The object marked
  // before it has moved to the persistent scene and so survives.
  client.scenes().LoadScene("Empty");
  client.Tick(0.1f);
  EXPECT_FALSE(goneRef);
  ASSERT_TRUE(keepRef);
  EXPECT_EQ(&keepRef->scene(), &client.scenes().Persistent());
}

TEST_F(LifecycleTest, SequenceEndsWhenObjectIsDeactivated) {
  GameObject* go = scene().CreateObject("seq");
  int calls = 0;
  scene().StartSequence(*go, 0.3f, [&] {
    ++calls;
    return 0.3f;
  });
  // Three frames of 0.1 s reach the initial delay of 0.3 s.
  for (int i = 0; i < 3; ++i) client.Tick(0.1f);
  EXPECT_EQ(calls, 1) << "first call after 0.3 s of game time";
  go->SetActive(false);
  // No Tick lies between the two calls, so the sequence has to end in SetActive itself; a check
  // made once a frame would see an active object and carry on.
  go->SetActive(true);
  for (int i = 0; i < 10; ++i) client.Tick(0.1f);
  EXPECT_EQ(calls, 1) << "deactivation ends the sequence even if reactivated at once";
}

}  // namespace
}  // namespace gb
