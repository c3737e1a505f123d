#pragma once
// Game-wide constants. Changing Version separates this build from every older client:
// rooms filter on it and the account service refuses other versions.
namespace gb {

// A holder, not a namespace: the constants are named ConstData::Version everywhere.
struct ConstData {
  static constexpr const char* Version = "1.10";
  static constexpr int MaxPlayer = 20;
  static constexpr int MaxGuns = 3;
  static constexpr float RoomDangerInterval = 1.0f;
  static constexpr float RoomDangerDamage = 1.0f;
  static constexpr float FirstAidHealPoint = 50.0f;
  static constexpr int FirstAidMaxCount = 10;
  static constexpr float FirstAidCoolDown = 5.0f;
  static constexpr float MobDropItemChance = 0.3f;
  static constexpr int SteamAppID = 0;  // no store release yet
  static constexpr const char* GameRoomPluginName = "GameRoomPluginV1";
  static constexpr const char* PlayerRoomPluginName = "PlayerRoomPluginV1";
  // The room property the game room plug-in fills with the dungeon seed; the prepare room
  // reads it back, so plug-in and game must agree on the key.
  static constexpr const char* MapSeedProperty = "MapSeed";
  // The networked character's resource: its owner creates it, every client builds it.
  static constexpr const char* PlayerResource = "Players/Player";
  // Skin ids run 1..SkinCount (Palette holds their colours); a skin's material is
  // SkinFolder + the character's skin name prefix + two digits ("PlayerSkins/PlayerSkin03").
  static constexpr int SkinCount = 6;
  static constexpr const char* SkinFolder = "PlayerSkins/";
  static constexpr const char* SkinNamePrefix = "PlayerSkin";
};

}  // namespace gb
