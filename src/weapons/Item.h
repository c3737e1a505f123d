#pragma once
// Item: a pickup lying in the level (a weapon, an ammunition box or a first-aid kit). It
// is a room-owned networked object, so every client sees it and any character may take
// it. The item is passive: it says what it gives and bobs its visual; the collecting
// character decides whether it can take it and destroys it through the room service.
//
// Its amount lives in `itemParam1` as decimal text and is read through AmmoCount,
// HPHeal and ItemCount. A dropped gun carries its clip plus reserve as the first element
// of the creation data, which replaces the configured amount on every client.
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetObserver.h"

namespace gb {

class NetworkView;
class GameObject;

class Item : public Component, public NetInstantiateListener {
 public:
  enum ItemType { Weapon = 0, Consumable = 1, Usable = 2, Special = 3 };
  enum ItemID { FirstAid = 1101, AmmoBox = 1201 };

  // Configuration, in declaration order.
  ItemType itemType = Weapon;
  // The weapon id for a weapon, else an ItemID.
  int itemID = 0;
  std::string itemDescription;
  std::string itemParam1;
  std::string itemParam2;
  std::string itemParam3;
  // The visual child that bobs.
  Ref<GameObject> itemObject;
  float waveHeight = 0.0f;
  float waveDuration = 2.0f;

  NetworkView* netView = nullptr;

  // The amount of `itemParam1`; none when it is not a number (the item then gives nothing).
  std::optional<int> AmmoCount() const;
  void SetAmmoCount(int count);
  std::optional<float> HPHeal() const;
  void SetHPHeal(float heal);
  std::optional<int> ItemCount() const;
  void SetItemCount(int count);

  void Awake() override;
  void Start() override;
  void OnNetInstantiate(NetworkView& view) override;
};

}  // namespace gb
