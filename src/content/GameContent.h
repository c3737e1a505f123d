#pragma once
// GameContent: everything the game registers with a client before its first scene: the
// prefabs (characters, weapons, projectiles, effects, items, monsters), their materials
// and sounds. Every kind of client calls it once (the window client, headless clients,
// bots, tests), so a resource named by a data table can be built on all of them.
// Scenes are registered by the scene builders' own Register calls.
namespace gb {

class Client;

class GameContent {
 public:
  // Registers every prefab and material of the game with `client`'s resources.
  static void RegisterPrefabs(Client& client);
};

}  // namespace gb
