/*
 * Builds the main menu on one canvas and connects it to its controller. Widgets are created under
 * a stretched group, and those that change at run time are stored in MainUI's fields. Small
 * helpers make labels and panels, and larger blocks such as the login panel have a function of
 * their own. The settings panel is built separately and opened by a button. MainLogic is created
 * last and receives the filled MainUI, so it never holds a half-built menu.
 */
#include "content/MainScene.h"

#include <string>

#include "content/SettingsPanelBuilder.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "lobby/SettingsPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiFactory.h"

namespace gb {
namespace {

// Leaves the text empty. Fixed captions are set on the returned label straight away, while labels
// such as the info, error and account lines are only stored in MainUI.
Label* AddLabel(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor, const Vec2& position,
                const Vec2& size, float font_size, TextAlign align = TextAlign::Center) {
  auto* label = CreateUiElement(scene, name, parent, anchor, position, size).AddComponent<Label>();
  label->fontSize = font_size;
  label->alignment = align;
  return label;
}

// Returns the panel so that callers can use it as the parent of its contents; a child's position
// then counts from the panel, and hiding the panel hides the child too.
GameObject& AddPanel(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor,
                     const Vec2& position, const Vec2& size, const Vec4& colour) {
  GameObject& panel = CreateUiElement(scene, name, parent, anchor, position, size);
  panel.AddComponent<Panel>()->SetColor(colour);
  return panel;
}

// Holds two alternative sets of widgets in the same space, one for entering a nickname and one for
// a player who already has one. Both are created here, and the login button serves either.
void BuildLoginPanel(Scene& scene, GameObject& root, MainUI& ui) {
  GameObject& login = AddPanel(scene, "LoginPanel", root, Vec2(0.5f), Vec2(0.0f, 20.0f), Vec2(520.0f, 220.0f),
                               Vec4(0.08f, 0.10f, 0.14f, 0.85f));
  ui.loginPanel = &login;
  ui.loginPrompt = AddLabel(scene, "Prompt", login, Vec2(0.5f), Vec2(0.0f, 70.0f), Vec2(480.0f, 40.0f), 26.0f);
  ui.loginPrompt->SetText("Your nickname");
  // A returning player's line takes the place of the prompt and the field.
  ui.playingAsText = AddLabel(scene, "PlayingAs", login, Vec2(0.5f), Vec2(0.0f, 45.0f), Vec2(480.0f, 48.0f), 30.0f);
  // Shares its place with the nickname field: about the panel's centre the button spans -12 to 22
  // and the field -12 to 42. Showing both at once would put one over the other.
  GameObject& change =
      CreateUiElement(scene, "ChangeNameButton", login, Vec2(0.5f), Vec2(0.0f, 5.0f), Vec2(170.0f, 34.0f));
  auto* change_button = change.AddComponent<Button>();
  change_button->color = Vec4(0.20f, 0.24f, 0.32f, 0.95f);
  ui.changeNameButton = change_button;
  AddLabel(scene, "Text", change, Vec2(0.5f), Vec2(0.0f), Vec2(170.0f, 34.0f), 20.0f)->SetText("Change name");
  auto* field = CreateUiElement(scene, "Nickname", login, Vec2(0.5f), Vec2(0.0f, 15.0f), Vec2(400.0f, 54.0f))
                    .AddComponent<TextInput>();
  field->fontSize = 28.0f;
  // Caps what can be typed; a longer limit also needs room in the 400-wide field at this font
  // size.
  field->characterLimit = 24;
  field->placeholder = "Nickname";
  ui.loginNickname = field;
  // Spans -94 to -30 about the panel's centre, so it stays 18 below the field and 16 above the
  // panel's lower edge.
  GameObject& button =
      CreateUiElement(scene, "LoginButton", login, Vec2(0.5f), Vec2(0.0f, -62.0f), Vec2(240.0f, 64.0f));
  auto* login_button = button.AddComponent<Button>();
  login_button->color = Vec4(0.16f, 0.45f, 0.28f, 0.95f);
  ui.loginButton = login_button;
  AddLabel(scene, "Text", button, Vec2(0.5f), Vec2(0.0f), Vec2(240.0f, 64.0f), 30.0f)->SetText("Login");
}

// A strip near the bottom, clear of the info, loading and error panels: the line on the
// left, the button on the right (an element sits on its anchor's side of its position).
void BuildLocalGameOffer(Scene& scene, GameObject& root, MainUI& ui) {
  GameObject& offer = AddPanel(scene, "LocalGamePanel", root, Vec2(0.5f, 0.0f), Vec2(0.0f, 70.0f), Vec2(690.0f, 56.0f),
                               Vec4(0.08f, 0.10f, 0.14f, 0.85f));
  ui.localGamePanel = &offer;
  // Aligned left, so a short line starts at the strip's edge instead of floating in the middle of
  // its box.
  ui.localGameText =
      AddLabel(scene, "Text", offer, Vec2(0.0f, 0.5f), Vec2(16.0f, 0.0f), Vec2(500.0f, 48.0f), 20.0f, TextAlign::Left);
  GameObject& join =
      CreateUiElement(scene, "JoinLocalButton", offer, Vec2(1.0f, 0.5f), Vec2(-8.0f, 0.0f), Vec2(170.0f, 42.0f));
  auto* join_button = join.AddComponent<Button>();
  join_button->color = Vec4(0.16f, 0.45f, 0.28f, 0.95f);
  ui.joinLocalButton = join_button;
  AddLabel(scene, "Text", join, Vec2(0.5f), Vec2(0.0f), Vec2(170.0f, 42.0f), 22.0f)->SetText("Join it");
}

}  // namespace

// Fills an existing scene and returns the controller, so the caller can reach the menu's logic
// without searching for it.
MainLogic* MainScene::Build(Scene& scene) {
  Scene::BuildScope build(scene);
  // The menu draws over an empty world: a camera only clears the screen.
  auto* camera = scene.CreateObject("MenuCamera")->AddComponent<Camera>();
  camera->clearColor = Vec4(0.05f, 0.06f, 0.09f, 1.0f);

  Canvas& canvas = CreateCanvas(scene, "MainUI");
  GameObject& root = CreateStretchedElement(scene, "MainGroup", canvas.gameObject());
  auto* ui = canvas.gameObject().AddComponent<MainUI>();
  // Everything added to `root` below falls under this one group, so the menu can be switched as a
  // whole. MainUI itself sits on the canvas object, above the group.
  ui->mainGroup = root.AddComponent<InteractionGroup>();

  // The title block stays clear of the login panel at 1280x720 (the panel's top is 230 px
  // from the window's).
  AddLabel(scene, "Title", root, Vec2(0.5f, 1.0f), Vec2(0.0f, -98.0f), Vec2(900.0f, 100.0f), 84.0f)
      ->SetText("<Color=#9BE15D>GAS</Color>BOUND");
  AddLabel(scene, "Tagline", root, Vec2(0.5f, 1.0f), Vec2(0.0f, -180.0f), Vec2(900.0f, 40.0f), 24.0f)
      ->SetText("Last one standing, before the gas takes the dungeon");
  BuildLoginPanel(scene, root, *ui);

  // The info, loading and error panels stack downwards without touching, so all three can show
  // together. From the window's centre they span -156 to -104, -200 to -160 and -258 to -206, and
  // the login panel ends above them at -90.
  GameObject& info = AddPanel(scene, "InfoPanel", root, Vec2(0.5f), Vec2(0.0f, -130.0f), Vec2(720.0f, 52.0f),
                              Vec4(0.05f, 0.06f, 0.08f, 0.8f));
  ui->infoPanel = &info;
  ui->infoText = AddLabel(scene, "Text", info, Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 48.0f), 24.0f);

  GameObject& loading =
      CreateUiElement(scene, "LoadingPanel", root, Vec2(0.5f), Vec2(0.0f, -180.0f), Vec2(300.0f, 40.0f));
  // Only the panel is stored, as its text never changes and showing or hiding it is enough.
  ui->loadingPanel = &loading;
  AddLabel(scene, "Text", loading, Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 40.0f), 22.0f)
      ->SetText("<Color=#A0A8B8>Please wait ...</Color>");

  GameObject& error = AddPanel(scene, "ErrorPanel", root, Vec2(0.5f), Vec2(0.0f, -232.0f), Vec2(720.0f, 52.0f),
                               Vec4(0.45f, 0.08f, 0.08f, 0.85f));
  ui->errorPanel = &error;
  ui->errorText = AddLabel(scene, "Text", error, Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 48.0f), 24.0f);

  GameObject& steam = AddPanel(scene, "SteamPanel", root, Vec2(0.0f, 1.0f), Vec2(180.0f, -30.0f), Vec2(320.0f, 40.0f),
                               Vec4(0.08f, 0.10f, 0.14f, 0.8f));
  ui->steamPanel = &steam;
  // The panel and its text are stored separately, so the name can be filled in before the panel is
  // shown.
  ui->steamUsernameText = AddLabel(scene, "Text", steam, Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 36.0f), 20.0f);

  ui->accountText = AddLabel(scene, "Account", root, Vec2(1.0f, 1.0f), Vec2(-260.0f, -30.0f), Vec2(500.0f, 36.0f),
                             22.0f, TextAlign::Right);
  ui->versionText = AddLabel(scene, "Version", root, Vec2(1.0f, 0.0f), Vec2(-80.0f, 24.0f), Vec2(140.0f, 30.0f), 20.0f,
                             TextAlign::Right);

  BuildLocalGameOffer(scene, root, *ui);

  // Built before the button that opens it, because the click handler needs the panel to refer to.
  SettingsPanel* settings = SettingsPanelBuilder::Build(scene);
  GameObject& open =
      CreateUiElement(scene, "SettingsButton", root, Vec2(0.0f, 0.0f), Vec2(110.0f, 40.0f), Vec2(180.0f, 48.0f));
  auto* open_button = open.AddComponent<Button>();
  // The key in this caption is fixed text, unlike the HUD's captions, which follow a rebinding. If
  // the key changes, the text has to be edited here.
  AddLabel(scene, "Text", open, Vec2(0.5f), Vec2(0.0f), Vec2(180.0f, 48.0f), 22.0f)->SetText("Settings  [Esc]");
  // The handler keeps a Ref and tests it on each click, so the button does nothing once the
  // settings panel is gone.
  Ref<SettingsPanel> panel(settings);
  open_button->onClick.Add([panel] {
    if (panel) panel->Open();
  });

  // Lives on an object of its own outside the canvas, so hiding the menu's widgets leaves the
  // controller active.
  auto* logic = scene.CreateObject("MainLogic")->AddComponent<MainLogic>();
  logic->mainUI = ui;
  return logic;
}

}  // namespace gb
