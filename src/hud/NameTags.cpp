#include "hud/NameTags.h"

#include <algorithm>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "hud/HudShape.h"
#include "hud/MatchHud.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gb {
namespace {

constexpr float kStateSize = 14.0f;
constexpr float kGap = 2.0f;
const std::string kNoText;

template <class T>
T* AddPart(Scene& scene, GameObject& parent, const char* name, const Vec2& position, const Vec2& size) {
  GameObject* object = scene.CreateObject(name, &parent.transform());
  object->AddComponent<RectTransform>()->Place(Vec2(0.5f, 0.0f), position, size).SetPivot(Vec2(0.5f, 0.0f));
  return object->AddComponent<T>();
}

Label* AddText(Scene& scene, GameObject& parent, const char* name, float font_size) {
  auto* label = AddPart<Label>(scene, parent, name, Vec2(0.0f), Vec2(240.0f, font_size + 4.0f));
  label->fontSize = font_size;
  label->alignment = TextAlign::Center;
  // Nicknames are the players' own words: shown as typed, never read as markup.
  label->richText = false;
  return label;
}

}  // namespace

const NameTags::Tag* NameTags::TagOf(int player_number) const {
  const auto it = tags_.find(player_number);
  return it != tags_.end() && it->second.root && it->second.root->ActiveSelf() ? &it->second : nullptr;
}

void NameTags::SetStateText(int player_number, std::string text) {
  if (text.empty()) {
    stateTexts_.erase(player_number);
  } else {
    stateTexts_[player_number] = std::move(text);
  }
}

void NameTags::EnsureLayers() {
  if (others_ && own_) return;
  for (auto [ref, name] : {std::pair{&others_, "OtherTags"}, std::pair{&own_, "OwnTag"}}) {
    GameObject* object = scene().CreateObject(name, &layer->transform());
    object->AddComponent<RectTransform>()->Stretch();
    *ref = Ref<GameObject>(object);
  }
}

NameTags::Tag& NameTags::MakeTag(int player_number, bool local) {
  EnsureLayers();
  Tag& tag = tags_[player_number];
  tag.number = player_number;
  tag.local = local;
  Scene& s = scene();
  GameObject* root = s.CreateObject("NameTag" + std::to_string(player_number), &(local ? own_ : others_)->transform());
  root->AddComponent<RectTransform>()
      ->Place(Vec2(0.0f), Vec2(0.0f), Vec2(kBarSize.x, 40.0f))
      .SetPivot(Vec2(0.5f, 0.0f));
  tag.root = root;
  tag.health = HealthBar::Make(s, *root, "BarBack", Vec2(0.5f, 0.0f), kBarSize);
  tag.state = AddText(s, *root, "State", kStateSize);
  tag.state->SetColor(Vec4(0.78f, 0.78f, 0.8f, 1.0f));
  // A dark plate under the name keeps it readable on light floors and in the gas.
  tag.plate = AddPart<Image>(s, *root, "Plate", Vec2(0.0f), Vec2(60.0f, kNameSize + 4.0f));
  tag.plate->SetColor(Vec4(0.02f, 0.02f, 0.04f, 0.55f));
  tag.plate->raycastTarget = false;
  tag.name = AddText(s, *root, "Name", kNameSize);
  tag.arrow = AddPart<HudShape>(s, *root, "Arrow", Vec2(0.0f), Vec2(14.0f));
  tag.arrow->kind = HudShape::Kind::Arrow;
  tag.arrow->angle = -1.5707963f;  // pointing down at the character
  tag.arrow->SetColor(Vec4(1.0f));
  return tag;
}

void NameTags::LateUpdate() {
  if (!hud || !layer) return;
  const int local = hud->LocalNumber();
  for (auto& [number, tag] : tags_) tag.seen = false;
  for (const auto& [number, ref] : ActorManager::Instance(scene()).actorList) {
    Actor* actor = ref.get();
    if (actor == nullptr || actor->Died() || !actor->gameObject().ActiveInHierarchy() || number <= 0) continue;
    auto it = tags_.find(number);
    Tag& tag = it != tags_.end() ? it->second : MakeTag(number, number == local);
    if (!tag.root) continue;
    if (tag.local != (number == local)) {
      // The local number is known before any tag is made; this is only a safeguard.
      tag.local = number == local;
      tag.root->transform().SetParent(&(tag.local ? own_ : others_)->transform(), false);
    }
    Fill(tag, *actor, number == local);
    Place(tag, *actor);
  }
  Declutter();
  for (auto& [number, tag] : tags_) {
    if (tag.root && tag.root->ActiveSelf() != tag.seen) tag.root->SetActive(tag.seen);
  }
}

void NameTags::Fill(Tag& tag, Actor& actor, bool local) {
  // Names change seldom (a roster, the room's list): taken again only when they did.
  if (tag.namesVersion != hud->NamesVersion()) {
    tag.namesVersion = hud->NamesVersion();
    const auto name = hud->names.PlayerName(tag.number);
    tag.name->SetText(name.value_or("Player " + std::to_string(tag.number)));
    // About the text's width: DejaVu Sans averages a little over half its size a glyph.
    const float width = 0.58f * kNameSize * static_cast<float>(tag.name->Text().size()) + 10.0f;
    tag.plate->rectTransform()->sizeDelta = Vec2(width, kNameSize + 4.0f);
    tag.name->SetColor(hud->AccentOf(tag.number));
  }
  const auto state = stateTexts_.find(tag.number);
  const std::string& text = state != stateTexts_.end() ? state->second : kNoText;
  if (text != tag.stateText) {
    tag.stateText = text;
    tag.state->SetText(text);
    tag.state->gameObject().SetActive(!text.empty());
  }
  if (tag.arrow->gameObject().ActiveSelf() != local) tag.arrow->gameObject().SetActive(local);
  tag.health.Show(actor.hp, actor.maxHP, hud->Colours());
}

void NameTags::Place(Tag& tag, Actor& actor) {
  const Vec3 at = hud->ToScreen(actor.transform().Position() + Vec3(0.0f, kHeadHeight, 0.0f));
  if (at.z <= 0.0f) return;  // behind the camera: the tag stays hidden
  tag.seen = true;
  // Bottom up: the bar, the state text when there is one, the name, the local arrow.
  float y = kBarSize.y + 2.0f + kGap;
  if (!tag.stateText.empty()) {
    tag.state->rectTransform()->anchoredPosition = Vec2(0.0f, y);
    y += kStateSize + 4.0f;
  }
  tag.name->rectTransform()->anchoredPosition = Vec2(0.0f, y);
  tag.plate->rectTransform()->anchoredPosition = Vec2(0.0f, y);
  y += kNameSize + 4.0f;
  tag.arrow->rectTransform()->anchoredPosition = Vec2(0.0f, y);
  if (tag.local) y += 14.0f;
  tag.anchor = Vec2(at.x, at.y);
  tag.extent = Vec2(std::max(tag.plate->rectTransform()->sizeDelta.x, kBarSize.x + 2.0f), y);
}

void NameTags::Declutter() {
  const float scale = hud->CanvasScale();
  struct Box {
    float left, right, bottom, top;
  };
  const auto box_at = [scale](const Tag& tag, float bottom) {
    const float half = tag.extent.x * scale * 0.5f;
    return Box{tag.anchor.x - half, tag.anchor.x + half, bottom, bottom + tag.extent.y * scale};
  };
  std::vector<Tag*> order;
  for (auto& [number, tag] : tags_) {
    if (tag.seen) order.push_back(&tag);
  }
  // The local tag first (it never moves), then from the bottom of the screen up.
  std::stable_sort(order.begin(), order.end(), [](const Tag* a, const Tag* b) {
    if (a->local != b->local) return a->local;
    return a->anchor.y < b->anchor.y;
  });
  std::vector<Box> placed;
  placed.reserve(order.size());
  const float gap = kGap * scale;
  const float screen_top = client().Get<Screen>().Size().y;
  for (Tag* tag : order) {
    float bottom = tag->anchor.y;
    // Lifted past each box it meets until it meets none: the lift only grows, and has a cap.
    for (bool moved = true; moved && !tag->local;) {
      moved = false;
      const Box me = box_at(*tag, bottom);
      for (const Box& other : placed) {
        const bool across = me.left < other.right && other.left < me.right;
        const bool up = me.bottom < other.top + gap && other.bottom < me.top;
        if (!across || !up) continue;
        bottom = other.top + gap;
        moved = true;
      }
      if (bottom - tag->anchor.y > kMaxLift * scale) {
        bottom = tag->anchor.y;
        break;
      }
    }
    // A character just under the top of the screen keeps its whole tag in view.
    const float height = tag->extent.y * scale;
    if (tag->anchor.y < screen_top && bottom + height > screen_top) bottom = screen_top - height;
    placed.push_back(box_at(*tag, bottom));
    tag->root->GetComponent<RectTransform>()->SetScreenPosition(Vec2(tag->anchor.x, bottom));
  }
}

}  // namespace gb
