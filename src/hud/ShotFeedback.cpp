/*
 * Turns hits announced on the sent event into short-lived HUD elements and a brighter tint on the
 * target, then ages them every late update. OnHitSent lets only the local player's hits on others
 * through and hands them to the Show and Flash methods; the Step methods then move, fade and end
 * what those started. Numbers and markers come from pools built on the first accepted hit, and are
 * hidden for reuse rather than destroyed. A flash record holds the renderer's own tint, so it must
 * last until StepFlashes has put that tint back.
 */
#include "hud/ShotFeedback.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "characters/Actor.h"
#include "characters/HitEvents.h"
#include "hud/HudShape.h"
#include "hud/MatchHud.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gb {
namespace {

constexpr Vec4 kNumberColour{1.0f, 0.97f, 0.85f, 1.0f};
constexpr Vec4 kFatalColour{1.0f, 0.32f, 0.25f, 1.0f};
// World units the marker sits above a character's feet: its chest.
constexpr float kChest = 1.1f;

GameObject* MakeElement(Scene& scene, GameObject& parent, const char* name, const Vec2& size) {
  GameObject* object = scene.CreateObject(name, &parent.transform());
  object->AddComponent<RectTransform>()->Place(Vec2(0.0f), Vec2(0.0f), size);
  object->SetActive(false);
  return object;
}

// Predicts the outcome from the target's hit points as they stand now, with this hit not yet taken
// off. An actor with hp 30 and armor 10 looks dead at 40 damage, a mob with hp 30 at 30. A target
// with neither component never looks fatal.
bool LooksFatal(const HitReport& hit) {
  if (!hit.target) return false;
  if (const Actor* actor = hit.target->GetComponent<Actor>()) return actor->hp + actor->armor - hit.damage <= 0.0f;
  if (const Mob* mob = hit.target->GetComponent<Mob>()) return mob->hp - hit.damage <= 0.0f;
  return false;
}

}  // namespace

void ShotFeedback::Awake() {
  Ref<ShotFeedback> self(this);
  hitHandle_ = HitEvents::Of(client()).sent.Add([self](const HitReport& hit) {
    if (self) self->OnHitSent(hit);
  });
}

void ShotFeedback::OnDestroy() { HitEvents::Of(client()).sent.Remove(hitHandle_); }

// Called for every accepted hit but fills the pools once: both grow in the same loop, so a
// non-empty numbers_ stands for markers_ too.
void ShotFeedback::Build() {
  if (!numbers_.empty() || !layer) return;
  Scene& s = scene();
  for (int i = 0; i < kPool; ++i) {
    Number n;
    n.label = MakeElement(s, *layer, "DamageNumber", Vec2(120.0f, 30.0f))->AddComponent<Label>();
    n.label->fontSize = 24.0f;
    n.label->alignment = TextAlign::Center;
    numbers_.push_back(n);
    Marker m;
    m.shape = MakeElement(s, *layer, "HitMarker", Vec2(34.0f))->AddComponent<HudShape>();
    m.shape->kind = HudShape::Kind::Cross;
    markers_.push_back(m);
  }
}

void ShotFeedback::OnHitSent(const HitReport& hit) {
  if (!hud) return;
  const int local = hud->LocalNumber();
  // Only this player's own shots, never a hit on itself (its own grenade's blast).
  if (local <= 0 || hit.fromId != local || hit.targetNumber == local || !hit.target) return;
  Build();
  const bool fatal = LooksFatal(hit);
  ShowNumber(hit, fatal);
  ShowMarker(hit, fatal);
  FlashTarget(*hit.target);
}

void ShotFeedback::ShowNumber(const HitReport& hit, bool fatal) {
  for (Number& n : numbers_) {
    // A hit within kMergeSeconds of the last one on this target joins its number. Resetting the
    // age renews that window and restarts the rise and fade, so steady fire keeps one number
    // growing at the first hit's point.
    if (n.live && n.target == hit.target && n.age < kMergeSeconds) {
      n.damage += hit.damage;
      n.age = 0.0f;
      // The sum is kept unrounded and only the text is rounded: two hits of 7.4 show 15, not 14.
      n.label->SetText(fmt::format("{}", static_cast<int>(std::round(n.damage))));
      if (fatal) n.label->SetColor(kFatalColour);
      return;
    }
  }
  // The oldest number makes way when all are in use.
  auto slot = std::max_element(numbers_.begin(), numbers_.end(), [](const Number& a, const Number& b) {
    // An idle entry counts as age 1e9, far beyond the kNumberSeconds a live one can reach, so idle
    // entries are taken before live ones.
    return (a.live ? a.age : 1e9f) < (b.live ? b.age : 1e9f);
  });
  Number& n = *slot;
  n.live = true;
  n.age = 0.0f;
  n.target = hit.target;
  n.point = hit.point;
  n.damage = hit.damage;
  n.label->SetText(fmt::format("{}", static_cast<int>(std::round(hit.damage))));
  n.label->SetColor(fatal ? kFatalColour : kNumberColour);
  n.label->gameObject().SetActive(true);
}

// A target whose marker is still live gets that same marker restarted, so pellets do not stack
// crosses on it. Otherwise the first idle entry serves, or the front one when none is idle.
void ShotFeedback::ShowMarker(const HitReport& hit, bool fatal) {
  Marker* free = nullptr;
  for (Marker& m : markers_) {
    if (m.live && m.target == hit.target) {
      free = &m;
      break;
    }
    if (!m.live && free == nullptr) free = &m;
  }
  if (free == nullptr) free = &markers_.front();
  free->live = true;
  free->age = 0.0f;
  free->target = hit.target;
  // A later pellet that does not look fatal leaves the marker red; StepMarkers clears the flag
  // when the marker ends.
  free->fatal = free->fatal || fatal;
  free->shape->gameObject().SetActive(true);
}

void ShotFeedback::FlashTarget(GameObject& target) {
  std::vector<MeshRenderer*> renderers = target.GetComponentsInChildren<MeshRenderer>();
  for (MeshRenderer* r : renderers) {
    auto same = std::find_if(flashes_.begin(), flashes_.end(), [&](const Flash& f) { return f.renderer.get() == r; });
    if (same != flashes_.end()) {
      // Already flashing: only the time is renewed. Saving the tint again would record the
      // brightened one as the original, and the renderer would stay bright.
      same->left = kFlashSeconds;
      continue;
    }
    flashes_.push_back(Flash{Ref<MeshRenderer>(r), r->tint, kFlashSeconds});
    r->tint = Vec4(Vec3(r->tint) * 2.6f, r->tint.w);
  }
}

void ShotFeedback::LateUpdate() {
  const float dt = client().time().DeltaTime();
  StepNumbers(dt);
  StepMarkers(dt);
  StepFlashes(dt);
}

void ShotFeedback::StepNumbers(float dt) {
  for (Number& n : numbers_) {
    if (!n.live) continue;
    n.age += dt;
    // Without a HUD the point counts as behind the camera, so the check below ends the number
    // before hud is used again.
    const Vec3 at = hud ? hud->ToScreen(n.point) : Vec3(0.0f, 0.0f, -1.0f);
    if (n.age >= kNumberSeconds || at.z <= 0.0f) {
      n.live = false;
      n.label->gameObject().SetActive(false);
      continue;
    }
    const float t = n.age / kNumberSeconds;
    // Beside the target, clear of its tag above it, rising as it fades.
    const float scale = hud->CanvasScale();
    n.label->rectTransform()->SetScreenPosition(Vec2(at.x + kBesidePixels * scale, at.y + kRisePixels * t * scale));
    // Full for the first half, then fading out.
    Vec4 c = n.label->Color();
    c.w = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
    n.label->SetColor(c);
  }
}

void ShotFeedback::StepMarkers(float dt) {
  for (Marker& m : markers_) {
    if (!m.live) continue;
    m.age += dt;
    const GameObject* target = m.target.get();
    // The marker follows the target as it moves, while a number stays at its hit point; a target
    // that is gone ends the marker early.
    const Vec3 at = hud && target != nullptr ? hud->ToScreen(target->transform().Position() + Vec3(0.0f, kChest, 0.0f))
                                             : Vec3(0.0f, 0.0f, -1.0f);
    if (m.age >= kMarkerSeconds || at.z <= 0.0f) {
      m.live = false;
      m.fatal = false;
      m.shape->gameObject().SetActive(false);
      continue;
    }
    const float t = m.age / kMarkerSeconds;
    // It opens out a little as it fades.
    const float size = (m.fatal ? 46.0f : 34.0f) * (1.0f + 0.25f * t);
    // An ordinary marker grows from 34 towards 42.5 over its life, a fatal one from 46 towards
    // 57.5.
    m.shape->rectTransform()->sizeDelta = Vec2(size);
    m.shape->thickness = m.fatal ? 0.16f : 0.12f;
    m.shape->SetColor(m.fatal ? Vec4(Vec3(kFatalColour), 1.0f - t) : Vec4(1.0f, 1.0f, 1.0f, 1.0f - t));
    m.shape->rectTransform()->SetScreenPosition(Vec2(at.x, at.y));
  }
}

void ShotFeedback::StepFlashes(float dt) {
  for (Flash& f : flashes_) {
    f.left -= dt;
    if (f.left <= 0.0f && f.renderer) f.renderer->tint = f.tint;
  }
  // Erased only after the loop above, since the record holds the saved tint; records whose
  // renderer is gone are dropped with nothing to restore.
  std::erase_if(flashes_, [](const Flash& f) { return f.left <= 0.0f || !f.renderer; });
}

}  // namespace gb
