#pragma once
// The character resource "Players/Player" and its skins "PlayerSkins/PlayerSkin01" to 06:
// a networked capsule (NetworkView, TransformSync, CharacterController, Animator, Actor)
// on the "Player" layer, with a body mesh, a minimap marker and a weapon holder.
namespace gb {

class Client;

class PlayerPrefab {
 public:
  static constexpr const char* kPath = "Players/Player";
  static constexpr int kSkinCount = 6;
  // Registers the prefab and the skin materials with the client's resources.
  static void Register(Client& client);
};

}  // namespace gb
