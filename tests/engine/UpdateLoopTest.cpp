// The frame visits only live components that take a per-frame hook, through lists that
// hooks change while the frame walks them; and FindComponent(s) answer from an index by
// class. These tests pin what the game relies on: creation order, nothing skipped or
// visited twice when a hook enables, disables, destroys or creates components, and
// nothing found that a whole-scene scan would not find.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace gb {
namespace {

using Journal = std::vector<std::string>;

// Notes Start, Update and LateUpdate, and runs an optional action inside Update.
class Ticker : public Component {
 public:
  Ticker(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void Start() override { journal_.push_back(tag_ + ".Start"); }
  void Update() override {
    journal_.push_back(tag_ + ".Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { journal_.push_back(tag_ + ".Late"); }
  std::function<void()> onUpdate;

 private:
  Journal& journal_;
  std::string tag_;
};

// Takes only LateUpdate.
class LateOnly : public Component {
 public:
  explicit LateOnly(Journal& journal) : journal_(journal) {}
  void LateUpdate() override { journal_.push_back("late.Late"); }

 private:
  Journal& journal_;
};

// No per-frame hook at all, like a collider or a mesh renderer.
class Inert : public Component {};

class Shape : public Component {};
class Round : public Shape {};
class Square : public Shape {};

class UpdateLoopTest : public ::testing::Test {
 protected:
  UpdateLoopTest() {
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  Scene& scene() { return client.scene(); }
  Ticker* Add(const std::string& tag) { return scene().CreateObject(tag)->AddComponent<Ticker>(journal, tag); }
  // One frame's Update entries only.
  Journal Frame() {
    journal.clear();
    client.Tick(0.02f);
    Journal updates;
    for (const std::string& line : journal) {
      if (line.ends_with(".Update")) updates.push_back(line.substr(0, line.size() - 7));
    }
    return updates;
  }
  Journal journal;
  Client client;
};

TEST_F(UpdateLoopTest, OnlyLiveComponentsWithAHookAreListed) {
  for (int i = 0; i < 50; ++i) scene().CreateObject("wall")->AddComponent<Inert>();
  Ticker* a = Add("a");
  scene().CreateObject("late")->AddComponent<LateOnly>(journal);
  GameObject* off = scene().CreateObject("off");
  off->SetActive(false);
  off->AddComponent<Ticker>(journal, "off");
  Ticker* disabled = Add("disabled");
  disabled->SetEnabled(false);

  EXPECT_EQ(scene().UpdatingCount(), 1u);
  EXPECT_EQ(scene().LateUpdatingCount(), 2u);
  EXPECT_EQ(scene().StartingCount(), 2u) << "waiting for Start: a and late";
  client.Tick(0.02f);
  EXPECT_EQ(scene().StartingCount(), 0u);
  const Journal first{"a.Start", "a.Update", "a.Late", "late.Late"};
  EXPECT_EQ(journal, first);

  // Re-enabled components come back in their creation place, not at the end.
  off->SetActive(true);
  disabled->SetEnabled(true);
  a->SetEnabled(false);
  a->SetEnabled(true);
  Frame();
  EXPECT_EQ(Frame(), (Journal{"a", "off", "disabled"}));
}

TEST_F(UpdateLoopTest, HooksChangingTheListDuringUpdate) {
  Ticker* a = Add("a");
  Ticker* b = Add("b");
  Ticker* c = Add("c");
  Ticker* d = Add("d");
  client.Tick(0.02f);

  struct Case {
    const char* what;
    std::function<void()> onB;
    Journal expected;
  };
  const Case cases[] = {
      {"b disables itself: the next is not skipped", [&] { b->SetEnabled(false); }, {"a", "b", "c", "d"}},
      {"b disables a later one", [&] { c->SetEnabled(false); }, {"a", "b", "d"}},
      {"b disables and re-enables an earlier one: it is not run twice",
       [&] {
         a->SetEnabled(false);
         a->SetEnabled(true);
       },
       {"a", "b", "c", "d"}},
      {"b re-enables a later started one: it runs this frame", [&] { d->SetEnabled(true); }, {"a", "b", "c", "d"}},
      // Last: c is freed at the end of this frame.
      {"b destroys a later one", [&] { scene().Destroy(&c->gameObject()); }, {"a", "b", "d"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (Ticker* t : {a, b, c, d}) t->SetEnabled(true);
    if (std::string(k.what).starts_with("b re-enables")) d->SetEnabled(false);
    b->onUpdate = k.onB;
    EXPECT_EQ(Frame(), k.expected);
    b->onUpdate = nullptr;
  }
}

TEST_F(UpdateLoopTest, ComponentsMadeDuringAFrameStartNextFrame) {
  Ticker* maker = Add("maker");
  Ticker* made = nullptr;
  maker->onUpdate = [&] {
    if (made == nullptr) made = Add("made");
  };
  client.Tick(0.02f);
  EXPECT_EQ(journal, (Journal{"maker.Start", "maker.Update", "maker.Late"}))
      << "made during Update: no Start, Update or LateUpdate this frame";
  journal.clear();
  client.Tick(0.02f);
  EXPECT_EQ(journal, (Journal{"made.Start", "maker.Update", "made.Update", "maker.Late", "made.Late"}));

  // Made in Start, by an earlier component: also waits a frame.
  journal.clear();
  Add("p");
  Ticker* child = nullptr;
  struct StartMaker : Component {
    std::function<void()> fn;
    void Start() override { fn(); }
  };
  auto* starter = scene().CreateObject("starter")->AddComponent<StartMaker>();
  starter->fn = [&] { child = Add("child"); };
  client.Tick(0.02f);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "child.Start"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Start"), 1);
  client.Tick(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "child.Update"), 1);
}

TEST_F(UpdateLoopTest, DestroyedAndMovedComponentsLeaveTheLists) {
  Ticker* keep = Add("keep");
  Ticker* gone = Add("gone");
  client.Tick(0.02f);
  scene().Destroy(gone);
  EXPECT_EQ(Frame(), (Journal{"keep"})) << "destroyed this frame: no more Update";
  EXPECT_EQ(scene().UpdatingCount(), 1u);

  client.scenes().DontDestroyOnLoad(keep->gameObject());
  Add("fresh");
  client.Tick(0.02f);
  EXPECT_EQ(client.scenes().Persistent().UpdatingCount(), 1u);
  EXPECT_EQ(scene().UpdatingCount(), 1u);
  client.scenes().LoadScene("Empty");
  client.Tick(0.02f);
  EXPECT_EQ(Frame(), (Journal{"keep"})) << "the moved one updates in the persistent scene";
}

TEST_F(UpdateLoopTest, FindComponentsAnswersAsAWholeSceneScanWould) {
  // Asked before any shape exists, so the answer must pick up classes seen later.
  EXPECT_EQ(scene().FindComponent<Shape>(), nullptr);
  Round* r1 = scene().CreateObject("r1")->AddComponent<Round>();
  Square* s1 = scene().CreateObject("s1")->AddComponent<Square>();
  Round* r2 = scene().CreateObject("r2")->AddComponent<Round>();
  GameObject* hidden = scene().CreateObject("hidden");
  Square* s2 = hidden->AddComponent<Square>();
  hidden->SetActive(false);
  scene().CreateObject("inert")->AddComponent<Inert>();

  EXPECT_EQ(scene().FindComponents<Shape>(), (std::vector<Shape*>{r1, s1, r2})) << "creation order across classes";
  EXPECT_EQ(scene().FindComponents<Shape>(true), (std::vector<Shape*>{r1, s1, r2, s2}));
  EXPECT_EQ(scene().FindComponents<Square>(true), (std::vector<Square*>{s1, s2}));
  EXPECT_EQ(scene().FindComponent<Shape>(), r1);

  scene().Destroy(&r1->gameObject());
  EXPECT_EQ(scene().FindComponent<Shape>(), s1) << "destroyed, though freed only at the end of the frame";
  client.Tick(0.02f);
  scene().Destroy(&r2->gameObject());
  client.Tick(0.02f);
  EXPECT_EQ(scene().FindComponents<Round>(), std::vector<Round*>{}) << "an emptied class answers nothing";
  Round* r3 = scene().CreateObject("r3")->AddComponent<Round>();
  EXPECT_EQ(scene().FindComponents<Shape>(true), (std::vector<Shape*>{s1, s2, r3}));
  EXPECT_EQ(scene().FindComponents<Component>(true).size(), 4u);
}

}  // namespace
}  // namespace gb
