#pragma once
// The pooled effects of characters, named by the resource table: "Effects/HitEffect"
// (2001, a short red burst where a hit landed) and "Effects/DeathEffect" (2000, a larger
// dark burst). Nothing returns them, so they go back to the pool by themselves.
namespace gb {

class Client;

class CharacterEffects {
 public:
  static constexpr const char* kDeathEffectPath = "Effects/DeathEffect";
  static constexpr const char* kHitEffectPath = "Effects/HitEffect";

  static void Register(Client& client);
};

}  // namespace gb
