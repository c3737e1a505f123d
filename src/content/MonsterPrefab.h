#pragma once
// The monster resources: "Monsters/Monster001", a networked creature (NetworkView,
// TransformSync, NavMeshAgent, Animator with its sync, CharacterController on the
// "Monster" layer, Mob) with a muzzle in front of its chest and a look that reads as a
// monster from above: a broad, hunched hide with horns, claws and glowing red eyes; and
// "Bullets/MonsterBullet", its pooled shot, a glowing violet orb.
namespace gb {

class Client;
class GameObject;

class MonsterPrefab {
 public:
  static constexpr const char* kPath = "Monsters/Monster001";
  static constexpr const char* kBulletPath = "Bullets/MonsterBullet";

  static void Register(Client& client);
  // The creature's look under `parent` (a "Pivot" child the pose animation turns), with
  // a MonsterLook that shows the animator's run and death; the level viewer uses it too.
  static GameObject& AddLook(GameObject& parent);
};

}  // namespace gb
