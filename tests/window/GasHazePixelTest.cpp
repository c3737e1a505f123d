// The gas as a player sees it, drawn in a real (hidden) window: two rooms side by side
// joined by a corridor, seen straight from above. A room in danger fills with the haze;
// where it borders a safe room a haze wall stands; when the other room turns too, the wall
// goes, and the colour-blind palette changes the haze's colour. The haze is drawn as a
// volume (the renderer's plain blended program, the faces towards the camera only): a
// volume blends once over what lies in it.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "common/Palette.h"
#include "content/GasHaze.h"
#include "lobby/GameSettings.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/Screen.h"
#include "platform/render/Shapes.h"
#include "platform/ui/WindowPlatform.h"
#include "rules/RoomTile.h"

namespace gb {
namespace {

constexpr Vec3 kRoomSize(14.0f, 3.0f, 10.0f);

class GasHazePixelTest : public test::DrawnWindowTest {
 protected:
  void SetUp() override {
    OpenOrSkip("Gas", 400, 200);
    if (IsSkipped()) return;
    Scene& scene = client.scene();
    GameObject* floor = scene.CreateObject("floor");
    floor->AddComponent<MeshFilter>(shapes::Quad(Vec2(60, 40)));
    floor->AddComponent<MeshRenderer>(std::make_shared<Material>(Material{"", Vec4(0.36f, 0.34f, 0.31f, 1.0f)}));
    west = AddRoom(scene, Vec3(-8.0f, 0.0f, 0.0f));
    east = AddRoom(scene, Vec3(8.0f, 0.0f, 0.0f));
    west->gameObject().GetComponent<LevelRoom>()->neighbours = {east->tileID};
    east->gameObject().GetComponent<LevelRoom>()->neighbours = {west->tileID};
    haze = scene.CreateObject("GasHaze")->AddComponent<GasHaze>();
    haze->tiles = {Ref<RoomTile>(west), Ref<RoomTile>(east)};

    GameObject* eye = scene.CreateObject("camera");
    eye->transform().SetPosition(Vec3(0, 40, 0));
    eye->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
    camera = eye->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->orthographicSize = 10.0f;
    eye->AddComponent<PostProcessing>()->profile = std::make_shared<PostProcessProfile>();
    GameSettings::Of(client).effectiveGraphics = GameSettings::Graphics::High;
  }

  RoomTile* AddRoom(Scene& scene, const Vec3& at) {
    GameObject* root = scene.CreateObject("room");
    root->transform().SetPosition(at);
    root->AddComponent<LevelRoom>()->size = kRoomSize;
    return root->AddComponent<RoomTile>();
  }

  Vec3 ColourAt(const Image8& image, const Vec3& world) {
    const float dpi = Dpi();
    const Vec3 s = camera->WorldToScreenPoint(world);
    const std::uint8_t* p = PixelAt(image, static_cast<int>(s.x * dpi), static_cast<int>(s.y * dpi));
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }

  // How far a colour has moved from the floor's towards `towards` (the gas colour).
  static float Towards(const Vec3& c, const Vec3& floor, const Vec3& towards) {
    const Vec3 d = towards - floor;
    return glm::dot(c - floor, d) / glm::dot(d, d);
  }

  RoomTile* west = nullptr;
  RoomTile* east = nullptr;
  GasHaze* haze = nullptr;
  Camera* camera = nullptr;
};

TEST_F(GasHazePixelTest, HazeFillsTheRoomInDangerAndItsWallStandsAtTheSafeSide) {
  Frame();  // the rooms start normal
  const Image8 calm = Frame();
  west->StartDanger();
  Frame();
  const Image8 one = Frame();
  SavePng("test_artifacts/gas_haze_one_room.png", one);
  ASSERT_TRUE(haze->HazeShown(west->tileID));
  EXPECT_FALSE(haze->HazeShown(east->tileID));
  EXPECT_TRUE(haze->WallShown(west->tileID, GasHaze::PlusX)) << "the side towards the safe room";
  EXPECT_FALSE(haze->WallShown(west->tileID, GasHaze::MinusX)) << "no room lies that way";

  const Vec3 gas(Palette::Of(PaletteKind::Standard).Gas());
  const Vec3 inside_west(-8.0f, 0.0f, 0.0f), inside_east(8.0f, 0.0f, 0.0f);
  const Vec3 edge(-8.0f + kRoomSize.x * 0.5f - 0.3f, 0.0f, 0.0f);  // on the wall's line
  const Vec3 floor = ColourAt(calm, inside_west);
  EXPECT_LT(glm::length(ColourAt(calm, edge) - floor), 0.05f) << "no gas before the danger";
  const float in_haze = Towards(ColourAt(one, inside_west), floor, gas);
  const float at_wall = Towards(ColourAt(one, edge), floor, gas);
  EXPECT_GT(in_haze, 0.2f) << "the room in danger is hazed in the gas colour";
  EXPECT_GT(at_wall, in_haze + 0.15f) << "the wall is denser than the haze";
  EXPECT_LT(glm::length(ColourAt(one, inside_east) - ColourAt(calm, inside_east)), 0.05f) << "the safe room is clear";

  // Both rooms in danger: no border with a safe room, no wall; the edge is haze like the rest.
  east->StartDanger();
  Frame();
  const Image8 both = Frame();
  SavePng("test_artifacts/gas_haze_both_rooms.png", both);
  EXPECT_FALSE(haze->WallShown(west->tileID, GasHaze::PlusX));
  EXPECT_LT(Towards(ColourAt(both, edge), floor, gas), at_wall - 0.15f) << "the wall's pixels changed";
  EXPECT_GT(Towards(ColourAt(both, inside_east), floor, gas), 0.2f);

  // The colour-blind palette: the haze takes the other gas colour.
  client.Get<PaletteChoice>().Set(PaletteKind::ColourBlind);
  // (the choice is the settings'; here it is set as the settings would)
  Frame();
  const Image8 blind = Frame();
  const Vec3 blind_gas(Palette::Of(PaletteKind::ColourBlind).Gas());
  EXPECT_GT(Towards(ColourAt(blind, inside_west), floor, blind_gas), 0.2f);
  EXPECT_GT(glm::length(ColourAt(blind, inside_west) - ColourAt(both, inside_west)), 0.1f);
}

// Seen from above, a volume box over the floor with a block inside: each pixel takes the
// volume's colour once (its top), over the floor and over the block alike. Both faces
// drawn would blend twice; the far face alone would leave the block clear.
TEST_F(GasHazePixelTest, AVolumeBlendsOnceOverEverythingInIt) {
  Scene& scene = client.scene();
  const Vec4 block_colour(0.8f, 0.1f, 0.1f, 1.0f);
  GameObject* block = scene.CreateObject("block");
  block->transform().SetPosition(Vec3(3.0f, 0.5f, 0.0f));
  block->AddComponent<MeshFilter>(shapes::Box(Vec3(2.0f, 1.0f, 2.0f)));
  Material block_look{"", block_colour};
  block_look.lit = false;
  block->AddComponent<MeshRenderer>(std::make_shared<Material>(block_look));
  const Image8 clear = Frame();
  const float alpha = 0.5f;
  const Vec3 tint(0.1f, 0.9f, 0.3f);
  Material look{"", Vec4(tint, alpha)};
  look.lit = false;
  look.transparent = true;
  look.volume = true;
  GameObject* volume = scene.CreateObject("volume");
  volume->transform().SetPosition(Vec3(0.0f, 1.5f, 0.0f));
  volume->AddComponent<MeshFilter>(shapes::Box(Vec3(12.0f, 2.6f, 8.0f)));
  volume->AddComponent<MeshRenderer>(std::make_shared<Material>(look));
  Frame();
  const Image8 hazed = Frame();
  SavePng("test_artifacts/volume_blends_once.png", hazed);
  for (const Vec3& at : {Vec3(-3.0f, 0.0f, 0.0f), Vec3(3.0f, 1.0f, 0.0f)}) {
    const Vec3 under = ColourAt(clear, at);
    const Vec3 once = glm::mix(under, tint, alpha);
    const Vec3 seen = ColourAt(hazed, at);
    EXPECT_LT(glm::length(seen - once), 0.04f)
        << "at x " << at.x << ": seen " << seen.x << "," << seen.y << "," << seen.z << ", once over it " << once.x
        << "," << once.y << "," << once.z;
  }
}

}  // namespace
}  // namespace gb
