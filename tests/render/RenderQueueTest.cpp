/*
 * Checks what render_queue::Collect gathers from a client: a view for each enabled camera, holding
 * batches of mesh instances, lines and a post-processing profile. The fixture opens an empty
 * scene, installs the headless backends and registers two materials; the tests fill the scene
 * through Add and AddCamera and collect again to see the effect of a change. Collecting needs no
 * tick, so a view shows the state at the moment of the call. The last test leaves the queue aside
 * and compares two profiles by applying them to single colours.
 */
#include <gtest/gtest.h>

#include "content/DeathLook.h"
#include "platform/engine/Client.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/Shapes.h"
#include "platform/ui/Backends.h"

namespace gb {
namespace {

class RenderQueueTest : public ::testing::Test {
 protected:
  RenderQueueTest() {
    client.scenes().Register("S", [](Scene&) {});
    client.scenes().LoadSceneNow("S");
    InstallHeadlessBackends(client);
    crate = client.Get<MaterialLibrary>().Register("Props/Crate", Material{"", Vec4(0.6f, 0.4f, 0.2f, 1)});
    gas = client.Get<MaterialLibrary>().Register("Effects/Gas", Material{"", Vec4(0.3f, 0.9f, 0.3f, 0.5f)});
    // Register returned a shared handle, so setting the flag here reaches each renderer that is
    // given gas later.
    gas->transparent = true;
  }
  // Returns the renderer rather than the object, so a test can tint or disable it and still reach
  // the object through gameObject(). A null material is accepted, which one test uses.
  MeshRenderer* Add(const char* name, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat,
                    Vec3 at = Vec3(0)) {
    GameObject* go = client.scene().CreateObject(name);
    go->transform().SetPosition(at);
    go->AddComponent<MeshFilter>(mesh);
    return go->AddComponent<MeshRenderer>(mat);
  }
  Camera* AddCamera(int depth) {
    auto* c = client.scene().CreateObject("cam")->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
  // Collects anew on each call; views taken earlier do not follow later changes to the scene.
  std::vector<CameraView> Views() { return render_queue::Collect(client); }

  Client client;
  std::shared_ptr<Material> crate, gas;
  // One mesh object serves all boxes of a test. Batches go by mesh and material, so building a new
  // box in each Add would give the crates different meshes.
  std::shared_ptr<Mesh> box = shapes::Box(Vec3(1));
  std::shared_ptr<Mesh> ball = shapes::Sphere(0.5f);
};

TEST_F(RenderQueueTest, SameMeshAndMaterialShareOneBatch) {
  AddCamera(0);
  // The five crates differ only in place and tint, which are stored per instance and so must not
  // split the batch.
  for (int i = 0; i < 5; ++i) Add("crate", box, crate, Vec3(i, 0, 0))->tint = Vec4(0.1f * i, 1, 1, 1);
  Add("ball", ball, crate);
  Add("cloud", box, gas);
  const auto views = Views();
  ASSERT_EQ(views.size(), 1u);
  // Box with crate and ball with crate make the two batches. The cloud shares the box mesh, but
  // its material sends it to the transparent list.
  ASSERT_EQ(views[0].opaque.size(), 2u);
  EXPECT_EQ(views[0].opaque[0].mesh, box.get());
  ASSERT_EQ(views[0].opaque[0].instances.size(), 5u);
  // Column 3 of a glm matrix holds the translation, so the crate added at i = 3 shows (3, 0, 0,
  // 1).
  EXPECT_EQ(views[0].opaque[0].instances[3].model[3], Vec4(3, 0, 0, 1));
  // Exact comparison works because the tint was set from the same float product, 0.1f * 3.
  EXPECT_EQ(views[0].opaque[0].instances[3].tint.x, 0.1f * 3);
  ASSERT_EQ(views[0].transparent.size(), 1u) << "blended materials are drawn after the opaque ones";
}

TEST_F(RenderQueueTest, OnlyWhatIsSwitchedOnAndShownIsDrawn) {
  Camera* cam = AddCamera(0);
  Add("on", box, crate);
  Add("off", box, crate)->SetEnabled(false);
  Add("inactive", box, crate)->gameObject().SetActive(false);
  Add("no material", box, nullptr);
  MeshRenderer* minimap_only = Add("marker", ball, crate);
  minimap_only->gameObject().SetLayer(5);
  // Clears bit 5 alone: the camera sees every layer but the marker's.
  cam->cullingMask = ~(1u << 5);
  auto views = Views();
  ASSERT_EQ(views[0].opaque.size(), 1u);
  EXPECT_EQ(views[0].opaque[0].instances.size(), 1u);
  // The reverse mask: only layer 5 is left, so the plain box drops out and the marker's ball is
  // the one batch.
  cam->cullingMask = 1u << 5;
  views = Views();
  ASSERT_EQ(views[0].opaque.size(), 1u);
  EXPECT_EQ(views[0].opaque[0].mesh, ball.get());
}

// The queue reads the client's registry of live renderers and cameras, which follows
// every way a component starts or stops being drawn, across a scene change.
TEST_F(RenderQueueTest, WhatIsDrawnFollowsEnablingDestroyingAndSceneChanges) {
  Camera* cam = AddCamera(0);
  MeshRenderer* toggled = Add("toggled", box, crate);
  MeshRenderer* hidden = Add("hidden", ball, crate);
  MeshRenderer* doomed = Add("doomed", box, crate);
  // Sums over all views, so a renderer counts once per camera that sees it. With the single camera
  // here the sum is the number of renderers drawn.
  auto drawn = [&] {
    std::size_t n = 0;
    for (const CameraView& v : Views()) n += v.InstanceCount();
    return n;
  };
  EXPECT_EQ(drawn(), 3u);
  toggled->SetEnabled(false);
  hidden->gameObject().SetActive(false);
  EXPECT_EQ(drawn(), 1u);
  toggled->SetEnabled(true);
  hidden->gameObject().SetActive(true);
  EXPECT_EQ(drawn(), 3u);
  client.scene().Destroy(&doomed->gameObject());
  EXPECT_EQ(drawn(), 2u) << "not drawn from the moment it is destroyed";
  client.Tick(0.02f);
  // Read after the tick: three renderers were added and one destroyed, and the two left were both
  // switched off and on again before.
  EXPECT_EQ(ComponentRegistry<MeshRenderer>::Of(client).Items().size(), 2u);
  // A camera kept over the change goes on drawing; the old scene's renderers are gone.
  client.scenes().DontDestroyOnLoad(cam->gameObject());
  client.scenes().Register("T", [](Scene&) {});
  client.scenes().LoadSceneNow("T");
  Add("new", box, crate);
  const auto views = Views();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].camera, cam);
  EXPECT_EQ(views[0].InstanceCount(), 1u);
  // Counting the registry itself shows that the old scene's two renderers have left it, and are
  // not merely skipped while collecting.
  EXPECT_EQ(ComponentRegistry<MeshRenderer>::Of(client).Items().size(), 1u);
  EXPECT_EQ(ComponentRegistry<Camera>::Of(client).Items().size(), 1u);
}

TEST_F(RenderQueueTest, CamerasInDepthOrderWithTheirProfiles) {
  Camera* main = AddCamera(0);
  // Added second but with the lower depth, so it must come first; the order of creation does not
  // decide.
  Camera* minimap = AddCamera(-1);
  Camera* off = AddCamera(5);
  off->SetEnabled(false);
  auto* post = main->gameObject().AddComponent<PostProcessing>();
  auto views = Views();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].camera, minimap);
  EXPECT_EQ(views[1].camera, main);
  EXPECT_EQ(views[0].post, nullptr);
  // No profile was assigned to the component, and the view still carries one named Normal. The
  // camera without the component has a null profile.
  EXPECT_EQ(views[1].post->name, "Normal");
  auto dim = std::make_shared<PostProcessProfile>();
  dim->name = "Dim";
  post->profile = dim;
  EXPECT_EQ(Views()[1].post->name, "Dim");
}

TEST_F(RenderQueueTest, LinesInLocalSpaceAreDrawnInTheWorld) {
  AddCamera(0);
  GameObject* gun = client.scene().CreateObject("laser");
  gun->transform().SetPosition(Vec3(10, 1, 0));
  gun->transform().SetRotation(EulerDegrees(0, 90, 0));
  auto* line = gun->AddComponent<LineRenderer>();
  line->useWorldSpace = false;
  line->SetPositionCount(2);
  line->SetPosition(1, Vec3(0, 0, 5));
  line->SetPosition(2, Vec3(9, 9, 9));  // out of range: ignored
  EXPECT_EQ(line->PositionCount(), 2);
  auto views = Views();
  ASSERT_EQ(views[0].lines.size(), 1u);
  const Vec3 end = views[0].lines[0].points[1];
  // A turn of 90 degrees about y takes local +z to world +x: (0, 0, 5) becomes (5, 0, 0), and
  // adding the position (10, 1, 0) gives (15, 1, 0).
  EXPECT_NEAR(end.x, 15, 1e-4f);
  EXPECT_NEAR(end.z, 0, 1e-4f);
  line->SetPositionCount(1);
  EXPECT_TRUE(Views()[0].lines.empty()) << "one point is no line";
}

TEST_F(RenderQueueTest, HeadlessRendererCountsWhatItWouldDraw) {
  AddCamera(0);
  Add("a", box, crate);
  Add("b", box, crate);
  Add("c", ball, crate);
  // The cast is unchecked and relies on the headless backends the fixture installed.
  auto& renderer = static_cast<HeadlessRenderer&>(client.Get<IRenderer>());
  client.Tick(0.02f);
  client.Tick(0.02f);
  renderer.Capture(client);
  // Two ticks make two frames, and the extra Capture adds none. Instances and draw calls are those
  // of one capture, not a running sum: two boxes in one batch and one ball in another give 3 and
  // 2.
  EXPECT_EQ(renderer.Stats().frames, 2u);
  EXPECT_EQ(renderer.Stats().instances, 3);
  EXPECT_EQ(renderer.Stats().drawCalls, 2);
}

TEST(PostProcessTest, DeathLookIsDarkerAndGreyer) {
  const auto normal = PostProcessProfile::Normal();
  const auto death = DeathLook::Make();
  // The third colour is already grey. Its spread is 0, so it takes part in the brightness check
  // but not in the fading check below.
  for (const Vec3& colour : {Vec3(0.8f, 0.3f, 0.2f), Vec3(0.2f, 0.7f, 0.3f), Vec3(0.9f)}) {
    for (const Vec2& uv : {Vec2(0.5f), Vec2(0.05f, 0.1f)}) {
      const Vec3 n = normal->Apply(colour, uv);
      const Vec3 d = death->Apply(colour, uv);
      EXPECT_LT(d.x + d.y + d.z, n.x + n.y + n.z);
      // Distance between the strongest and weakest channel: 0 for grey, 0.6 for (0.8, 0.3, 0.2).
      const auto spread = [](const Vec3& c) {
        return glm::max(c.x, glm::max(c.y, c.z)) - glm::min(c.x, glm::min(c.y, c.z));
      };
      // Fading is compared at the centre of the picture only; the point near the corner is held to
      // the brightness check alone.
      if (uv == Vec2(0.5f) && spread(colour) > 0.1f) {
        EXPECT_LT(spread(d), 0.5f * spread(n)) << "colours fade towards grey";
      }
    }
  }
}

}  // namespace
}  // namespace gb
