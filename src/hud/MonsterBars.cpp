/*
 * Keeps a bar for each monster found in the scene and places it on screen every frame. LateUpdate
 * searches for monsters twice a second, then lets Show decide whether each bar is visible, so a
 * new monster can wait up to about half a second for its bar.
 */
#include "hud/MonsterBars.h"

#include <algorithm>

#include "hud/MatchHud.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace gb {

// The pointer leads into `bars_`, so don't keep it across a later FindMonsters. A hidden bar
// counts as none.
const MonsterBars::Bar* MonsterBars::BarOf(const Mob& mob) const {
  for (const Bar& bar : bars_) {
    if (bar.mob.get() == &mob && bar.root && bar.root->ActiveSelf()) return &bar;
  }
  return nullptr;
}

void MonsterBars::FindMonsters() {
  // A destroyed monster's bar goes with it.
  for (Bar& bar : bars_) {
    // Destroy the object before the erase below, which drops the Ref needed to reach it.
    if (!bar.mob && bar.root) scene().Destroy(bar.root.get());
  }
  bars_.erase(std::remove_if(bars_.begin(), bars_.end(), [](const Bar& b) { return !b.mob; }), bars_.end());
  for (Mob* mob : scene().FindComponents<Mob>()) {
    const bool known = std::any_of(bars_.begin(), bars_.end(), [mob](const Bar& b) { return b.mob.get() == mob; });
    if (!known) MakeBar(*mob);
  }
}

MonsterBars::Bar& MonsterBars::MakeBar(Mob& mob) {
  Bar& bar = bars_.emplace_back();
  bar.mob = Ref<Mob>(&mob);
  bar.health = HealthBar::Make(scene(), *layer, "MonsterBar", Vec2(0.0f), kBarSize);
  GameObject& root = bar.health.back->gameObject();
  bar.root = Ref<GameObject>(&root);
  // Stays hidden until Show has given it a screen position.
  root.SetActive(false);
  return bar;
}

bool MonsterBars::Show(Bar& bar) {
  Mob& mob = *bar.mob;
  const bool hurt = !mob.Died() && mob.hpMax > 0.0f && mob.hp < mob.hpMax;
  if (!hurt || !mob.gameObject().ActiveInHierarchy()) return false;
  const Vec3 at = hud->ToScreen(mob.transform().Position() + Vec3(0.0f, kHeadHeight, 0.0f));
  if (at.z <= 0.0f) return false;  // behind the camera
  bar.health.Show(mob.hp, mob.hpMax, hud->Colours());
  bar.root->GetComponent<RectTransform>()->SetScreenPosition(Vec2(at.x, at.y));
  return true;
}

void MonsterBars::LateUpdate() {
  if (!hud || !layer) return;
  findTimer_ -= client().time().DeltaTime();
  if (findTimer_ <= 0.0f) {
    findTimer_ = 0.5f;
    FindMonsters();
  }
  for (Bar& bar : bars_) {
    if (!bar.root) continue;
    // Show dereferences the monster, so the Ref is tested first. If the monster is destroyed
    // between searches, its bar is hidden here and removed by the next search.
    const bool shown = bar.mob && Show(bar);
    if (bar.root->ActiveSelf() != shown) bar.root->SetActive(shown);
  }
}

}  // namespace gb
