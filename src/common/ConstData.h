#pragma once
// Game-wide constants. Changing Version separates this build from every older client:
// rooms filter on it and the account service refuses other versions.
namespace gb::ConstData {

inline constexpr const char* Version = "1.10";
inline constexpr int MaxPlayer = 20;
inline constexpr int MaxGuns = 3;
inline constexpr float RoomDangerInterval = 1.0f;
inline constexpr float RoomDangerDamage = 1.0f;
inline constexpr float FirstAidHealPoint = 50.0f;
inline constexpr int FirstAidMaxCount = 10;
inline constexpr float FirstAidCoolDown = 5.0f;
inline constexpr float MobDropItemChance = 0.3f;
inline constexpr int SteamAppID = 0;  // no store release yet
inline constexpr const char* GameRoomPluginName = "GameRoomPluginV1";
inline constexpr const char* PlayerRoomPluginName = "PlayerRoomPluginV1";

}  // namespace gb::ConstData
