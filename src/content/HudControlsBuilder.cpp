/*
 * Creates the in-match controls as child objects of GameUI's own object and stores pointers to
 * their parts in component fields, through which the HUD classes reach them. Build registers the
 * sprites first, then runs one function per panel; each adds its panel, wires the parts inside it
 * and hands the result to GameUI. The on-screen sticks name the input axes they carry, while the
 * action buttons call back into the right-hand panel. The desktop controls come last because they
 * need the toggle that the minimap step returns.
 */
#include "content/HudControlsBuilder.h"

#include <string>

#include "characters/UIJoystick.h"
#include "content/HudElements.h"
#include "content/WeaponIcons.h"
#include "hud/DesktopControls.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUILeftBottomPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/KeyCaption.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace gb {
namespace {

using hud::AddButton;
using hud::AddLabel;
using hud::Element;

// The label under `holder` names the action and its bound key, and follows a rebinding.
void CaptionWithKey(GameObject& holder, const char* caption, KeyBindings::Action action) {
  // Looks the label up once, here, so the label has to exist below `holder` before this is called:
  // AddButton brings one with it, and the minimap toggle is given one just beforehand.
  auto* key = holder.AddComponent<KeyCaption>();
  key->label = holder.GetComponentInChildren<Label>();
  key->caption = caption;
  key->action = action;
  // Comes after the three fields above because the text is put together from them.
  key->Refresh();
}

// Black at 62% opacity, so the button underneath still shows through the cool-down.
constexpr Vec4 kOverlay{0.0f, 0.0f, 0.0f, 0.62f};

// Pass false for `raycast` on anything that is only a picture, so that it does not take presses
// meant for the control it lies on. The sticks' knobs are the only images here that keep the
// default.
Image* AddImage(GameObject& object, const Vec4& colour, bool raycast = true) {
  auto* image = object.AddComponent<Image>();
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

// Builds one weapon slot, counted from 0. The offset is taken from the middle slot: slots 0, 1 and
// 2 land at x = -136, 0 and 136, and with a width of 128 they leave gaps of 8 and fill the panel's
// 400 exactly.
GameUIGunPanelItem* BuildGunItem(Scene& scene, GameObject& panel, ToggleGroup& group, int slot) {
  GameObject* entry = Element(scene, "GunItem" + std::to_string(slot), panel, Vec2(0.5f, 0.0f),
                              Vec2(static_cast<float>(slot - 1) * 136.0f, 0.0f), Vec2(128.0f, 78.0f));
  auto* item = entry->AddComponent<GameUIGunPanelItem>();
  auto* toggle = entry->AddComponent<Toggle>();
  toggle->SetGroup(&group);
  item->itemToggle = toggle;
  GameObject* icon =
      Element(scene, "Icon", *entry, Vec2(0.5f), Vec2(0.0f, 10.0f), Vec2(WeaponIcons::kWidth, WeaponIcons::kHeight));
  item->itemIcon = AddImage(*icon, Vec4(1.0f), false);
  item->ammoText = AddLabel(scene, "Ammo", *entry, Vec2(0.0f, -24.0f), Vec2(124.0f, 26.0f), 20.0f);
  Label* key = AddLabel(scene, "Key", *entry, Vec2(-52.0f, 25.0f), Vec2(24.0f, 24.0f), 18.0f);
  // Players count from 1, so slot 0 shows "1".
  key->SetText(std::to_string(slot + 1));
  key->SetColor(Vec4(0.95f, 0.8f, 0.35f, 1.0f));
  // Slot 0 holds the default weapon, which is never replaced.
  if (slot > 0) {
    // The button is 34 high and its top edge sits 42 above the slot's top edge, which leaves a gap
    // of 8 between the two. Slot 0 skips this block, so its replaceButton is never assigned and
    // must not be assumed to be set.
    Button* replace = AddButton(scene, "ReplaceButton", *entry, Vec2(0.5f, 1.0f), Vec2(0.0f, 42.0f),
                                Vec2(124.0f, 34.0f), "Replace", 20.0f);
    replace->color = Vec4(0.75f, 0.45f, 0.1f, 0.95f);
    item->replaceButton = replace;
  }
  return item;
}

void BuildGunPanel(Scene& scene, GameObject& root, GameUI& ui) {
  // Low and compact: the ground just below the character, where the player walks to
  // pickups, stays in view.
  GameObject* panel = Element(scene, "GunPanel", root, Vec2(0.5f, 0.0f), Vec2(0.0f, 40.0f), Vec2(400.0f, 78.0f));
  auto* group = panel->AddComponent<ToggleGroup>();
  auto* guns = panel->AddComponent<GameUIGunPanel>();
  // Slots are appended in order, so an index into gunItems is also the slot number.
  for (int slot = 0; slot < 3; ++slot) guns->gunItems.emplace_back(BuildGunItem(scene, *panel, *group, slot));
  ui.gunPanel = guns;
}

void BuildBottomPanel(Scene& scene, GameObject& root, GameUI& ui) {
  // Spans 10 to 34 above the bottom edge, just under the weapon panel, which starts at 40. Raising
  // or thickening one means moving the other.
  GameObject* panel = Element(scene, "BottomPanel", root, Vec2(0.5f, 0.0f), Vec2(0.0f, 10.0f), Vec2(400.0f, 24.0f));
  auto* bottom = panel->AddComponent<GameUIBottomPanel>();
  GameObject* bar = Element(scene, "HpBar", *panel, Vec2(0.5f), Vec2(0.0f), Vec2(400.0f, 24.0f));
  auto* hp = bar->AddComponent<Slider>();
  hp->SetInteractable(false);  // shows health; a press on it must not change it
  hp->fillColor = Vec4(0.85f, 0.2f, 0.2f, 1.0f);
  // The bar and the text below both start at 100 of 100, so they agree until the first health
  // update.
  hp->SetMaxValue(100.0f);
  hp->SetValue(100.0f);
  bottom->hpBar = hp;
  bottom->hpText = AddLabel(scene, "HpText", *panel, Vec2(0.0f), Vec2(380.0f, 24.0f), 19.0f);
  bottom->hpText->SetText("100/100");

  // Under the character, where the eyes are while reloading.
  GameObject* reload = Element(scene, "ReloadBar", *panel, Vec2(0.5f, 1.0f), Vec2(0.0f, 242.0f), Vec2(164.0f, 16.0f));
  reload->AddComponent<Panel>()->SetColor(Vec4(0.05f, 0.05f, 0.07f, 0.85f));
  GameObject* fill = scene.CreateObject("Progress", &reload->transform());
  // The inset of 3 leaves the dark panel visible as a border: the 164 by 16 bar holds a fill area
  // of 158 by 10.
  fill->AddComponent<RectTransform>()->Stretch(Vec2(0.0f), Vec2(1.0f), 3.0f);
  Image* progress = AddImage(*fill, Vec4(0.98f, 0.82f, 0.25f, 1.0f), false);
  progress->type = Image::Type::Filled;
  progress->fillMethod = Image::FillMethod::Horizontal;
  progress->fillOrigin = 0;
  // The panel keeps two handles, the whole bar for showing or hiding it with its background and
  // the fill for the progress alone.
  bottom->reloadBar = reload;
  bottom->reloadProgress = progress;
  ui.bottomPanel = bottom;
}

// An on-screen stick: a round base and the knob that carries the stick.
GameObject* BuildStick(Scene& scene, GameObject& parent, const std::string& name, const Vec2& anchor,
                       const Vec2& position, GameInput::InputAxis x, GameInput::InputAxis y) {
  // Relies on the disc having been registered already, which Build does before it makes any panel.
  auto disc = scene.client().Get<SpriteLibrary>().Load(hud::kDiscSprite);
  GameObject* base = Element(scene, name, parent, anchor, position, Vec2(200.0f));
  // The base ignores presses, so a drag has to start on the knob, which carries the UIJoystick.
  Image* ring = AddImage(*base, Vec4(1.0f, 1.0f, 1.0f, 0.18f), false);
  ring->SetSprite(disc);
  GameObject* knob = Element(scene, "Knob", *base, Vec2(0.5f), Vec2(0.0f), Vec2(96.0f));
  Image* cap = AddImage(*knob, Vec4(0.95f, 0.95f, 1.0f, 0.6f));
  cap->SetSprite(disc);
  auto* stick = knob->AddComponent<UIJoystick>();
  stick->horizontalAxis = x;
  stick->verticalAxis = y;
  // Returns the base rather than the knob, since the knob is its child and goes with it when the
  // stick is hidden or moved.
  return base;
}

// A roll or first-aid cool-down: a dark pie over the button that shrinks as it runs.
Image* AddCoolDownOverlay(Scene& scene, Button& button) {
  GameObject* object = scene.CreateObject("CoolDown", &button.transform());
  object->AddComponent<RectTransform>()->Stretch();
  // Covers the whole button, so it must not be a raycast target or it would take the button's
  // clicks.
  Image* overlay = AddImage(*object, kOverlay, false);
  overlay->type = Image::Type::Filled;
  overlay->fillMethod = Image::FillMethod::Radial360;
  overlay->fillOrigin = 2;
  return overlay;
}

void BuildLeftBottomPanel(Scene& scene, GameObject& root, GameUI& ui) {
  GameObject* panel = Element(scene, "LeftBottomPanel", root, Vec2(0.0f), Vec2(36.0f, 36.0f), Vec2(220.0f));
  auto* left = panel->AddComponent<GameUILeftBottomPanel>();
  // The base is 200 wide in a panel of 220, which leaves a margin of 10 on every side.
  left->moveStick = BuildStick(scene, *panel, "MoveStick", Vec2(0.5f), Vec2(0.0f), GameInput::InputAxis::MoveX,
                               GameInput::InputAxis::MoveY);
  ui.leftBottomPanel = left;
}

void BuildRightBottomPanel(Scene& scene, GameObject& root, GameUI& ui) {
  GameObject* panel =
      Element(scene, "RightBottomPanel", root, Vec2(1.0f, 0.0f), Vec2(-28.0f, 20.0f), Vec2(420.0f, 236.0f));
  auto* right = panel->AddComponent<GameUIRightBottomPanel>();
  // Clear of the weapon panel's third slot.
  right->shootStick = BuildStick(scene, *panel, "ShootStick", Vec2(0.0f), Vec2(30.0f, 18.0f),
                                 GameInput::InputAxis::AimX, GameInput::InputAxis::AimY);
  // The click handlers outlive this function, so they capture a Ref and test it on each click; a
  // click that comes after the panel is gone then does nothing.
  Ref<GameUIRightBottomPanel> actions(right);
  // The three buttons stack upwards from the bottom right at y = 4, 64 and 124; at 54 high they
  // are 6 apart. They start at x = 250 in the panel, 20 clear of the stick, which ends at 230.
  // Their captions are empty here because CaptionWithKey writes them.
  Button* roll = AddButton(scene, "RollButton", *panel, Vec2(1.0f, 0.0f), Vec2(0.0f, 124.0f), Vec2(170.0f, 54.0f), "");
  CaptionWithKey(roll->gameObject(), "Roll", KeyBindings::Roll);
  roll->onClick.Add([actions] {
    if (actions) actions->RollClicked();
  });
  Button* reload =
      AddButton(scene, "ReloadButton", *panel, Vec2(1.0f, 0.0f), Vec2(0.0f, 64.0f), Vec2(170.0f, 54.0f), "");
  CaptionWithKey(reload->gameObject(), "Reload", KeyBindings::Reload);
  reload->onClick.Add([actions] {
    if (actions) actions->ReloadClicked();
  });
  Button* aid = AddButton(scene, "FirstAidButton", *panel, Vec2(1.0f, 0.0f), Vec2(0.0f, 4.0f), Vec2(170.0f, 54.0f), "");
  CaptionWithKey(aid->gameObject(), "First Aid", KeyBindings::FirstAid);
  aid->color = Vec4(0.18f, 0.42f, 0.26f, 0.92f);
  aid->onClick.Add([actions] {
    if (actions) actions->FirstAidClicked();
  });
  // The kits left, on a badge at the button's corner.
  GameObject* badge = Element(scene, "Count", aid->gameObject(), Vec2(0.0f, 1.0f), Vec2(-6.0f, 10.0f), Vec2(34.0f));
  // The badge lies partly over the button, so it lets presses through to it.
  AddImage(*badge, Vec4(0.85f, 0.2f, 0.2f, 1.0f), false)
      ->SetSprite(scene.client().Get<SpriteLibrary>().Load(hud::kDiscSprite));
  right->firstAidText = AddLabel(scene, "Text", *badge, Vec2(0.0f), Vec2(34.0f, 34.0f), 20.0f);
  right->firstAidText->SetText("0");
  right->rollButton = roll;
  right->firstAidButton = aid;
  right->rollCoolDownImage = AddCoolDownOverlay(scene, *roll);
  right->firstAidCoolDownImage = AddCoolDownOverlay(scene, *aid);
  aid->SetInteractable(false);  // no kit yet
  ui.rightBottomPanel = right;
}

// Returns the toggle as well as wiring it, because Build also hands it to the desktop controls.
Toggle* BuildMiniMapPanel(Scene& scene, GameObject& root, GameUI& ui) {
  GameObject* panel = Element(scene, "MiniMapPanel", root, Vec2(1.0f), Vec2(-14.0f, -14.0f), Vec2(236.0f, 236.0f));
  panel->AddComponent<Panel>()->SetColor(Vec4(0.08f, 0.09f, 0.12f, 0.85f));
  GameObject* map = scene.CreateObject("MiniMap", &panel->transform());
  map->AddComponent<RectTransform>()->Stretch(Vec2(0.0f), Vec2(1.0f), 6.0f);
  // MapViewsBuilder searches below miniMapPanel for an Image and gives it the minimap's texture.
  // This has to stay the first one that search meets, so put any further Image in the panel after
  // it.
  AddImage(*map, Vec4(1.0f), false);
  // Hangs below the panel: its lower edge is 44 under the panel's and it is 36 high, which leaves
  // a gap of 8.
  GameObject* switch_object =
      Element(scene, "MiniMapToggle", *panel, Vec2(0.5f, 0.0f), Vec2(0.0f, -44.0f), Vec2(160.0f, 36.0f));
  auto* toggle = switch_object->AddComponent<Toggle>();
  AddLabel(scene, "Text", *switch_object, Vec2(0.0f), Vec2(160.0f, 36.0f), 20.0f);
  CaptionWithKey(*switch_object, "Big map", KeyBindings::BigMap);
  // The toggle control's binding to the HUD's minimap toggle.
  Ref<GameUI> hud(&ui);
  toggle->onValueChanged.Add([hud](bool on) {
    if (hud) hud->MiniMapToggle(on);
  });
  ui.miniMapPanel = panel;
  return toggle;
}

}  // namespace

// Expects `ui` to be on its object already, as everything is built beneath that object. Call it
// once per GameUI, since a second call would add a second set of panels.
void HudControlsBuilder::Build(Scene& scene, GameUI& ui) {
  Scene::BuildScope build(scene);
  hud::RegisterDisc(scene);
  SpriteLibrary& sprites = scene.client().Get<SpriteLibrary>();
  // One icon stands for the whole set: if the hand gun's is present, the weapon icons are taken as
  // registered and are not made again for this client.
  if (!sprites.Has("Icons/Weapons/HandGun")) WeaponIcons::RegisterGameWeapons(sprites);
  GameObject& root = ui.gameObject();
  // Sits on the root, above all the panels, so one group covers the whole set of controls.
  ui.gameGroup = root.AddComponent<InteractionGroup>();
  BuildGunPanel(scene, root, ui);
  BuildBottomPanel(scene, root, ui);
  BuildLeftBottomPanel(scene, root, ui);
  BuildRightBottomPanel(scene, root, ui);
  Toggle* map_toggle = BuildMiniMapPanel(scene, root, ui);
  auto* controls = root.AddComponent<DesktopControls>();
  controls->gameUI = Ref<GameUI>(&ui);
  controls->miniMapToggle = map_toggle;
}

}  // namespace gb
