/*
 * Puts the readouts of the match on an existing GameUI and ties them to one MatchHud. Build adds a
 * component for each readout to the HUD's root object, makes that component's labels, images and
 * shapes on one of two canvases, directly or in a helper, and stores them in its fields. The links
 * run both ways: MatchHud keeps the component, and the component gets the MatchHud as its `hud`.
 * Nothing is updated here. Both canvases are switched off before Build returns, so the readouts
 * appear only once the canvases are shown.
 */
#include "content/MatchHudBuilder.h"

#include <string>

#include "content/HudElements.h"
#include "hud/DamageIndicator.h"
#include "hud/DeathPanel.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GasLine.h"
#include "hud/HudShape.h"
#include "hud/KillFeedPanel.h"
#include "hud/MatchHud.h"
#include "hud/MonsterBars.h"
#include "hud/NameTags.h"
#include "hud/ShotFeedback.h"
#include "hud/Spectator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCameraRig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace gb {
namespace {

using hud::AddButton;
using hud::AddLabel;
using hud::Element;

// A layer has no graphic of its own; it fills its parent and groups what is put in it. Layers of
// one parent are drawn in the order they are made, so the order of the calls decides what covers
// what.
GameObject* Layer(Scene& scene, GameObject& parent, const std::string& name) {
  GameObject* object = scene.CreateObject(name, &parent.transform());
  object->AddComponent<RectTransform>()->Stretch();
  return object;
}

// A label that shows players' words as typed.
Label* AddPlainLabel(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor,
                     const Vec2& position, const Vec2& size, float font_size, TextAlign align) {
  GameObject* object = Element(scene, name, parent, anchor, position, size);
  auto* label = object->AddComponent<Label>();
  label->fontSize = font_size;
  label->alignment = align;
  // With rich text on, a nickname holding markup would be styled by it instead of being shown
  // letter for letter.
  label->richText = false;
  return label;
}

// The glows all cover their whole parent; kind, edge and reach alone tell them apart. Only the
// Edge kind is given different `edge` values, the vignettes pass 0.
HudShape* AddGlow(Scene& scene, GameObject& parent, const std::string& name, HudShape::Kind kind, int edge,
                  float reach) {
  GameObject* object = Layer(scene, parent, name);
  auto* shape = object->AddComponent<HudShape>();
  shape->kind = kind;
  shape->edge = edge;
  shape->reach = reach;
  object->SetActive(false);
  return shape;
}

void BuildKillFeed(Scene& scene, GameObject& layer, MatchHud& hud, KillFeedPanel& feed) {
  // Under the minimap and its toggle, right-aligned with them.
  for (int i = 0; i < KillFeed::kMaxLines; ++i) {
    // Rows step down by 28 and are 26 high, which leaves a gap of 2: row 0 is at -304, row 1 at
    // -332, row 2 at -360.
    GameObject* row = Element(scene, "KillRow" + std::to_string(i), layer, Vec2(1.0f, 1.0f),
                              Vec2(-14.0f, -304.0f - 28.0f * static_cast<float>(i)), Vec2(340.0f, 26.0f));
    KillFeedPanel::Row& r = feed.rows[static_cast<std::size_t>(i)];
    r.back = row->AddComponent<Image>();
    r.back->raycastTarget = false;
    // The three columns share the row's 340 units with gaps of 4: killer 4 to 118, weapon 122 to
    // 222, victim 226 to 336. Widening one means moving those after it. The names are aligned
    // towards the weapon between them.
    r.killer = AddPlainLabel(scene, "Killer", *row, Vec2(0.0f, 0.5f), Vec2(4.0f, 0.0f), Vec2(114.0f, 24.0f), 17.0f,
                             TextAlign::Right);
    r.weapon = AddPlainLabel(scene, "Weapon", *row, Vec2(0.0f, 0.5f), Vec2(122.0f, 0.0f), Vec2(100.0f, 24.0f), 13.0f,
                             TextAlign::Center);
    r.victim = AddPlainLabel(scene, "Victim", *row, Vec2(0.0f, 0.5f), Vec2(226.0f, 0.0f), Vec2(110.0f, 24.0f), 17.0f,
                             TextAlign::Left);
    // Long nicknames and weapon names shrink inside their columns instead of running into
    // the next one.
    for (Label* label : {r.killer.get(), r.weapon.get(), r.victim.get()}) label->shrinkToFit = true;
    // Hiding the row hides its plate and all three labels together, so an empty feed leaves no
    // dark bars on the screen.
    row->SetActive(false);
  }
  // Under the character, clear of the message line above it and of the reload bar.
  feed.eliminated = AddPlainLabel(scene, "Eliminated", layer, Vec2(0.5f), Vec2(0.0f, -150.0f), Vec2(760.0f, 44.0f),
                                  30.0f, TextAlign::Center);
  feed.eliminated->SetColor(Vec4(1.0f, 0.86f, 0.4f, 1.0f));
  feed.eliminated->gameObject().SetActive(false);
  feed.hud = &hud;
}

void BuildGasLine(Scene& scene, GameObject& layer, MatchHud& hud, GasLine& gas) {
  // On a dark plate of its own (drawn first, under the text), readable over the haze too.
  GameObject* line = Element(scene, "GasLine", layer, Vec2(0.5f, 1.0f), Vec2(0.0f, -102.0f), Vec2(420.0f, 30.0f));
  auto* plate = line->AddComponent<Image>();
  plate->SetColor(Vec4(0.03f, 0.04f, 0.06f, 0.62f));
  plate->raycastTarget = false;
  // Plate and text share one object, so switching that object switches both.
  gas.text = line->AddComponent<Label>();
  gas.text->fontSize = 22.0f;
  gas.text->alignment = TextAlign::Center;
  // Stands just left of the plate: the plate's left edge is at -210, and the arrow, 26 wide around
  // -232, ends at -219. The top offsets of -102 and -104 put the middles of both at -117, since
  // their heights are 30 and 26.
  GameObject* arrow = Element(scene, "SafeArrow", layer, Vec2(0.5f, 1.0f), Vec2(-232.0f, -104.0f), Vec2(26.0f));
  gas.arrow = arrow->AddComponent<HudShape>();
  gas.arrow->kind = HudShape::Kind::Arrow;
  // The arrow is a sibling of the text, not a child, so it has to be hidden on its own and can be
  // shown apart from the line.
  arrow->SetActive(false);
  gas.text->gameObject().SetActive(false);
  gas.hud = &hud;
}

void BuildHurtGlows(Scene& scene, GameObject& layer, MatchHud& hud, DamageIndicator& hurt) {
  GameObject* flash = Layer(scene, layer, "HurtFlash");
  hurt.flash = flash->AddComponent<Image>();
  // The flash covers the whole layer; as a raycast target it would take the pointer from what lies
  // beneath it.
  hurt.flash->raycastTarget = false;
  flash->SetActive(false);
  // The loop index is both the slot and the shape's `edge`, so edges[e] is the glow for edge e.
  // Code that picks a slot relies on this match.
  for (int e = 0; e < 4; ++e) {
    hurt.edges[static_cast<std::size_t>(e)] =
        AddGlow(scene, layer, "HurtEdge" + std::to_string(e), HudShape::Kind::Edge, e, 0.2f);
  }
  hurt.gasGlow = AddGlow(scene, layer, "GasGlow", HudShape::Kind::Vignette, 0, 0.16f);
  hurt.lowHealthGlow = AddGlow(scene, layer, "LowHealthGlow", HudShape::Kind::Vignette, 0, 0.26f);
  hurt.hud = &hud;
}

void BuildDeathPanel(Scene& scene, GameObject& over, MatchHud& hud, DeathPanel& death) {
  // Left of the result panel, which moves right to make room (BuildResultPlace).
  GameObject* panel = Element(scene, "DeathPanel", over, Vec2(0.5f), Vec2(-370.0f, 0.0f), Vec2(420.0f, 420.0f));
  panel->AddComponent<Panel>()->SetColor(Vec4(0.12f, 0.05f, 0.05f, 0.93f));
  death.panel = panel;
  death.killedBy = AddPlainLabel(scene, "KilledBy", *panel, Vec2(0.5f, 1.0f), Vec2(0.0f, -20.0f), Vec2(400.0f, 72.0f),
                                 26.0f, TextAlign::Center);
  death.killedBy->SetColor(Vec4(1.0f, 0.55f, 0.5f, 1.0f));
  death.recapTitle = AddPlainLabel(scene, "RecapTitle", *panel, Vec2(0.5f, 1.0f), Vec2(0.0f, -110.0f),
                                   Vec2(400.0f, 26.0f), 17.0f, TextAlign::Center);
  death.recapTitle->SetColor(Vec4(0.8f, 0.8f, 0.84f, 1.0f));
  for (int i = 0; i < DeathPanel::kRecapLines; ++i) {
    Label* line = AddPlainLabel(scene, "Recap" + std::to_string(i), *panel, Vec2(0.5f, 1.0f),
                                Vec2(0.0f, -146.0f - 30.0f * static_cast<float>(i)), Vec2(400.0f, 28.0f), 18.0f,
                                TextAlign::Center);
    // Each line is hidden on its own, so a short recap can show just the lines it fills.
    line->gameObject().SetActive(false);
    death.recapLines[static_cast<std::size_t>(i)] = line;
  }
  death.hud = &hud;
}

void BuildSpectateBar(Scene& scene, GameObject& over, GameUI& ui, MatchHud& hud, Spectator& watch) {
  GameObject* bar = Element(scene, "SpectateBar", over, Vec2(0.5f, 0.0f), Vec2(0.0f, 180.0f), Vec2(760.0f, 40.0f));
  bar->AddComponent<Panel>()->SetColor(Vec4(0.05f, 0.06f, 0.09f, 0.8f));
  watch.bar = bar;
  // The caption is shifted left by 60 to clear the button: in a bar reaching from -380 to 380 it
  // spans -370 to 250, and the button 254 to 374.
  watch.caption = AddPlainLabel(scene, "Caption", *bar, Vec2(0.5f), Vec2(-60.0f, 0.0f), Vec2(620.0f, 36.0f), 19.0f,
                                TextAlign::Center);
  watch.resultsButton = AddButton(scene, "ResultsButton", *bar, Vec2(1.0f, 0.5f), Vec2(-6.0f, 0.0f),
                                  Vec2(120.0f, 32.0f), "Results", 18.0f);
  // This button is a child of the result panel, not of the bar, so it shows and hides with that
  // panel. Without a result panel, watchButton is not set here.
  if (ui.resultPanel) {
    watch.watchButton = AddButton(scene, "WatchButton", ui.resultPanel->gameObject(), Vec2(0.5f, 0.0f),
                                  Vec2(0.0f, 2.0f), Vec2(200.0f, 28.0f), "Watch (F)", 17.0f);
  }
  watch.hud = &hud;
}

// As a child of the result panel, the banner moves with it when Build shifts the panel. Without a
// result panel there is no banner and hud.winnerBanner is not set here.
void BuildWinnerBanner(Scene& scene, GameUI& ui, MatchHud& hud) {
  if (!ui.resultPanel) return;
  GameObject& panel = ui.resultPanel->gameObject();
  // On the result panel's top edge, clear of the counts above it.
  GameObject* banner = Element(scene, "WinnerBanner", panel, Vec2(0.5f, 1.0f), Vec2(0.0f, 52.0f), Vec2(420.0f, 66.0f));
  banner->AddComponent<Panel>()->SetColor(Vec4(0.55f, 0.4f, 0.05f, 0.95f));
  Label* text = AddLabel(scene, "Text", *banner, Vec2(0.0f), Vec2(420.0f, 66.0f), 48.0f);
  text->SetText("Winner");
  text->SetColor(Vec4(1.0f, 0.93f, 0.6f, 1.0f));
  banner->SetActive(false);
  hud.winnerBanner = banner;
}

}  // namespace

// Needs a finished GameUI, since it reads ui.resultPanel and adds to the panel's object. The
// camera and rig are only stored, not used during the build. The MatchHud returned belongs to the
// HUD's root object.
MatchHud* MatchHudBuilder::Build(Scene& scene, GameUI& ui, Camera* camera, FollowCameraRig* rig, bool prepare_room) {
  // The scope object is named so that it lasts until the function returns; an unnamed one would
  // end on this line.
  Scene::BuildScope build(scene);
  GameObject& root = ui.gameObject();
  // MatchHud and its pieces sit on the root, not on the canvases they draw in, so hiding a canvas
  // does not deactivate the object that holds them.
  auto* hud = root.AddComponent<MatchHud>();
  hud->gameUI = &ui;
  hud->camera = camera;
  hud->cameraRig = rig;
  hud->prepareRoom = prepare_room;

  // The HUD is at 0, so -1 puts this canvas under its panels and 5 puts the other over them. The
  // big map, at 50, covers both.
  Canvas& under = CreateCanvas(scene, "MatchOverlay", kUnderSortOrder);
  GameObject& overlay = under.gameObject();
  overlay.AddComponent<RectTransform>()->Stretch();
  hud->overlay = &overlay;

  // Under the name tags.
  auto* monster_bars = root.AddComponent<MonsterBars>();
  monster_bars->hud = hud;
  monster_bars->layer = Layer(scene, overlay, "MonsterBars");
  hud->monsterBars = monster_bars;
  auto* tags = root.AddComponent<NameTags>();
  tags->hud = hud;
  tags->layer = Layer(scene, overlay, "NameTags");
  hud->nameTags = tags;
  auto* shots = root.AddComponent<ShotFeedback>();
  shots->hud = hud;
  shots->layer = Layer(scene, overlay, "ShotFeedback");
  hud->shotFeedback = shots;
  // The gas line and the kill feed share this layer, above the tags and damage numbers and below
  // the hurt glows made after it.
  GameObject* info = Layer(scene, overlay, "MatchInfo");
  auto* gas = root.AddComponent<GasLine>();
  BuildGasLine(scene, *info, *hud, *gas);
  hud->gasLine = gas;
  auto* feed = root.AddComponent<KillFeedPanel>();
  BuildKillFeed(scene, *info, *hud, *feed);
  hud->killFeed = feed;
  auto* hurt = root.AddComponent<DamageIndicator>();
  BuildHurtGlows(scene, *Layer(scene, overlay, "HurtGlows"), *hud, *hurt);
  hud->damageIndicator = hurt;

  Canvas& over = CreateCanvas(scene, "MatchOverlayTop", kOverSortOrder);
  over.gameObject().AddComponent<RectTransform>()->Stretch();
  // Shown with the rest by MatchHud::Show.
  overlay.SetActive(false);
  auto* death = root.AddComponent<DeathPanel>();
  BuildDeathPanel(scene, over.gameObject(), *hud, *death);
  hud->deathPanel = death;
  auto* watch = root.AddComponent<Spectator>();
  BuildSpectateBar(scene, over.gameObject(), ui, *hud, *watch);
  hud->spectator = watch;
  BuildWinnerBanner(scene, ui, *hud);
  hud->overlayTop = &over.gameObject();
  over.gameObject().SetActive(false);
  // The result panel moves right, so the death panel stands beside it.
  if (ui.resultPanel) {
    // Only x changes; the panel keeps the vertical place it already had.
    if (auto* place = ui.resultPanel->gameObject().GetComponent<RectTransform>()) place->anchoredPosition.x = 130.0f;
  }

  if (prepare_room) {
    // It stands where the gas line does, at -104 against -102 from the top, so the two would
    // overlap if shown together. Only the prepare room gets a hint; for a match, waitingHint is
    // not set here.
    Label* hint = AddPlainLabel(scene, "WaitingHint", overlay, Vec2(0.5f, 1.0f), Vec2(0.0f, -104.0f),
                                Vec2(700.0f, 28.0f), 19.0f, TextAlign::Center);
    hint->SetText("Waiting for a second player to join this room");
    hint->SetColor(Vec4(0.82f, 0.84f, 0.9f, 1.0f));
    hint->gameObject().SetActive(false);
    hud->waitingHint = hint;
  }
  return hud;
}

}  // namespace gb
