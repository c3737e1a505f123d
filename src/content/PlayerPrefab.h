#pragma once
// The character resource (ConstData::PlayerResource) and its skin materials:
// a networked capsule (NetworkView, TransformSync, CharacterController, Animator, Actor)
// on the "Player" layer, with a body mesh, a minimap marker and a weapon holder.
namespace gb {

class Client;

class PlayerPrefab {
 public:
  // Registers the prefab and the skin materials with the client's resources.
  static void Register(Client& client);
};

}  // namespace gb
