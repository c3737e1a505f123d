#pragma once
// The level viewer: a generated level in the window with a free camera, the match's danger
// ring and room tiles run over it (ZonePreview) with the gas haze of the rooms in danger, a minimap drawn through a
// render texture, and a status line. With `populate` it also puts the objects of a full match in it (20 characters, 40
// monsters, 200 projectiles, pickups on the item spawn points), as the render benchmark does.
#include <string>

namespace gb {

class Camera;
class Client;
class Label;
class LevelGenerator;
class Scene;
class ViewerCamera;
class Visuals;
class ZonePreview;

struct LevelViewOptions {
  int seed = 7;
  int frames = 0;          // 0: until the window is closed
  std::string screenshot;  // saved after the last frame
  float zoneTime = 0.0f;   // seconds of the zone already gone by
  bool populate = false;
  // How far the camera starts from the point it looks at; 0 shows the whole level.
  float cameraDistance = 0.0f;
  int width = 1280;
  int height = 720;
  bool hidden = false;
  bool vsync = true;
};

struct LevelViewScene {
  LevelGenerator* level = nullptr;
  Camera* camera = nullptr;
  ViewerCamera* rig = nullptr;
  ZonePreview* zone = nullptr;
  Label* status = nullptr;
};

// Builds the view into `scene` (the level is generated at once). level == null when the
// level could not be generated (the reason is logged).
LevelViewScene BuildLevelView(Scene& scene, const LevelViewOptions& options);
// Characters, monsters and projectiles spread over the level's spawn points, and pickups.
void PopulateLevel(Scene& scene, LevelGenerator& level, Visuals& visuals, int characters, int monsters,
                   int projectiles);

// Opens the window and runs the view; the exit code for the command line.
int RunLevelView(const LevelViewOptions& options);

}  // namespace gb
