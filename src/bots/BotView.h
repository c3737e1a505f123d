#pragma once
// BotView: what a bot knows in one frame, taken from its own client only (BotPerception
// fills it): its own character as its HUD shows it, the characters and monsters it can see
// (in view range, not behind a wall), the pickups it can see, the rooms with the danger
// state its client was told, and its own client's copy of the danger circle. The brain
// decides from this and nothing else, so a bot cannot know more than a person at the same
// client would.
#include <array>
#include <vector>

#include "common/ConstData.h"
#include "common/MathTypes.h"

namespace gb {

struct BotView {
  double time = 0.0;
  // Seconds since its character came into this match (the drop).
  float matchTime = 0.0f;

  // --- itself
  bool alive = false;
  int selfId = 0;
  Vec3 position{0.0f};
  float hp = 0.0f;
  float maxHP = 100.0f;
  int firstAid = 0;
  bool rolling = false;
  // The action panel's cool-downs (a person sees the buttons greyed out).
  bool rollReady = true;
  bool firstAidReady = true;
  // Weapon slots: weapon id, or 0 for an empty slot; the current slot's ammunition.
  std::array<int, ConstData::MaxGuns> slotGuns{};
  std::array<int, ConstData::MaxGuns> slotAmmo{};  // clip + reserve of each slot
  int currentSlot = 0;
  int clip = 0;
  int clipSize = 0;
  int reserve = 0;
  bool reloading = false;
  // The weapon id of a pickup it stands on while every slot is full (the HUD's replace
  // button is shown), 0 otherwise.
  int replaceOffer = 0;

  // --- what it sees
  struct Seen {
    int id = 0;  // player number; for a monster a key of its own, below -1000
    bool monster = false;
    Vec3 position{0.0f};
    float hp = 0.0f;
    // No wall or prop between: a shot would pass.
    bool clearShot = true;
  };
  std::vector<Seen> enemies;

  struct SeenItem {
    enum class Kind { Weapon, Ammo, FirstAid };
    Kind kind = Kind::Ammo;
    int itemID = 0;  // the weapon id for weapons
    Vec3 position{0.0f};
  };
  std::vector<SeenItem> items;

  // Shots in flight that it can see (a person sees them cross the screen): where each is
  // and where it is going, and whether it is its own.
  struct SeenShot {
    Vec3 position{0.0f};
    Vec2 velocity{0.0f};  // world x and z, units a second
    bool own = false;
  };
  std::vector<SeenShot> shots;

  // --- the level and the gas as its client knows them
  struct Room {
    enum class State { Normal = 0, PreDanger = 1, Danger = 2 };
    int tileID = 0;
    Vec3 center{0.0f};
    Vec2 halfExtent{6.0f};  // x and z
    State state = State::Normal;
    float distanceToDangerCenter = 0.0f;
    // Seconds since its client showed the warning (0 unless warned).
    float warnedFor = 0.0f;
    bool Contains(const Vec3& p) const {
      return p.x >= center.x - halfExtent.x && p.x <= center.x + halfExtent.x && p.z >= center.z - halfExtent.y &&
             p.z <= center.z + halfExtent.y;
    }
  };
  std::vector<Room> rooms;
  // Players still alive, as the HUD counts them (0: not known yet).
  int livePlayers = 0;
  // The room whose volume the character entered last (0: none yet).
  int currentRoom = 0;
  Vec3 dangerCenter{0.0f};
  float dangerRadius = 1e9f;
  float dangerSpeed = 1.5f;

  const Room* FindRoom(int tile_id) const {
    for (const Room& r : rooms) {
      if (r.tileID == tile_id) return &r;
    }
    return nullptr;
  }
};

}  // namespace gb
