// The main menu through its own widgets: the account's first and second run, the
// nickname rules, the authentication's answer and the road into the prepare room.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/client/MenuPilot.h"
#include "lobby/Account.h"
#include "lobby/LobbyRoom.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetClient.h"
#include "platform/prefs/FilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextInput.h"
#include "support/LogCapture.h"

namespace gb::test {
namespace {

// Plays the main menu as a user would: a LobbyRoom starts a client at the menu, Login fills the
// field and presses the button, and stepping the room lets the network and the scenes move on. The
// tests then compare three places that must agree: the menu's labels, the client's connection and
// account, and the preferences folder on disk. Two tests call MainLogic's authentication handlers
// directly, to give answers of their own choosing. The text helpers look the menu up afresh at
// each call, so they also work after the client has left the menu and come back.
std::string InfoText(GameClient& c) { return LobbyRoom::Menu(c).infoText->Text(); }
// The placeholder for a hidden panel keeps a leftover text in it from passing as a shown error.
std::string ErrorText(GameClient& c) {
  MainUI& menu = LobbyRoom::Menu(c);
  return menu.errorPanel->ActiveInHierarchy() ? menu.errorText->Text() : std::string("<error panel hidden>");
}

TEST(LoginTest, FirstRunMakesTheAccountAndTheSecondRunLogsInWithTheStoredName) {
  LobbyRoom room;
  LogCapture log;
  // Outlives the first client, because the token is compared with the store and searched for in
  // the log after that client is gone.
  std::string token;
  {
    GameClient& first = room.Add("first", "phone");
    // The reference is held across the login and the scene change, so the later id and token are
    // read from this same object.
    const Account& account = Account::Of(first.client());
    EXPECT_EQ(account.id, -1);
    const std::string shown = LobbyRoom::Menu(first).loginNickname->Text();
    // "Player_" is 7 characters and 5 digits follow, 12 in all; the digit search therefore starts
    // at index 7.
    ASSERT_EQ(shown.size(), 12u) << shown;
    EXPECT_EQ(shown.substr(0, 7), "Player_");
    EXPECT_EQ(shown.find_first_not_of("0123456789", 7), std::string::npos) << shown;
    EXPECT_TRUE(LobbyRoom::Menu(first).NicknameShown());
    ASSERT_TRUE(room.LoginToPrepareRoom(first, "Ann"));
    EXPECT_GE(account.id, 0);
    token = account.token;
    EXPECT_EQ(token.size(), 32u) << "the device's id became its token";
    // `first` and `account` belong to the closed run and are not used after this; the same folder
    // is opened again below.
    room.Remove(first);
  }
  // The store holds the three keys now; the name is the one the player chose.
  {
    FilePreferences prefs(room.DeviceFolder("phone"));
    EXPECT_TRUE(prefs.HasKey("ID"));
    EXPECT_EQ(prefs.GetString("Token"), token);
    EXPECT_EQ(prefs.GetString("Nickname"), "Ann");
  }
  // Ten steps of 0.02 s, in which the dropped connection can be handled before the same account
  // returns.
  room.StepFor(0.2f);
  GameClient& second = room.Add("second", "phone");
  EXPECT_FALSE(LobbyRoom::Menu(second).NicknameShown()) << "a returning player only presses login";
  // Read before the login, so the comparison below sets the remembered id against the one in use
  // after the server's answer.
  const int stored = Account::Of(second.client()).id;
  // The nickname field is hidden on this run, so "ignored" is not typed and the stored "Ann" is
  // used.
  ASSERT_TRUE(room.LoginToPrepareRoom(second, "ignored"));
  EXPECT_EQ(second.net().NickName(), "Ann");
  EXPECT_EQ(Account::Of(second.client()).id, stored) << "the same token finds the same account";
  // The token is the device's secret: no log line carries it.
  for (const LogCapture::Line& line : log.Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

TEST(LoginTest, NicknameIsTrimmedAndRefusedWhenEmptyOrStartingWithADigit) {
  LobbyRoom room;
  GameClient& c = room.Add("c");
  struct Case {
    const char* typed;
    const char* error;
  };
  // One client serves all the cases, since a refusal leaves it at the menu with the controls
  // usable. Three spaces give the same message as no text at all, because trimming comes before
  // the check for empty.
  for (const Case& k : {Case{"7up", "Nickname should NOT begin with number(0-9)"},
                        Case{"   ", "Nickname should NOT empty"}, Case{"", "Nickname should NOT empty"}}) {
    // Login reports only that the button was pressed, so it is true for a refused name too.
    ASSERT_TRUE(room.Login(c, k.typed)) << k.typed;
    room.StepFor(0.2f);
    EXPECT_EQ(ErrorText(c), k.error) << "'" << k.typed << "'";
    EXPECT_EQ(c.net().State(), NetState::Disconnected) << "nothing is sent for '" << k.typed << "'";
    EXPECT_TRUE(LobbyRoom::Menu(c).mainGroup->interactable);
  }
  ASSERT_TRUE(room.Login(c, "  Bob  "));
  EXPECT_EQ(LobbyRoom::Menu(c).loginNickname->Text(), "Bob") << "written back trimmed";
  EXPECT_FALSE(LobbyRoom::Menu(c).mainGroup->interactable) << "the menu waits while connecting";
  EXPECT_EQ(InfoText(c), "Connecting...");
  ASSERT_TRUE(room.StepUntil([&] { return c.SceneName() == "PrepareRoom"; }));
  EXPECT_EQ(c.net().NickName(), "Bob");
  EXPECT_EQ(c.net().LocalPlayer().nickname, "Bob");
}

TEST(LoginTest, AuthenticationValuesArriveAsNumbersOrTextAndAreShown) {
  LobbyRoom room;
  GameClient& c = room.Add("c");
  MainLogic* logic = c.client().scene().FindComponent<MainLogic>();
  ASSERT_NE(logic, nullptr);
  // The answer is handed straight to the handler, without a login. Text and numbers are mixed on
  // purpose: "150" and 4 must both end up as integers.
  AuthResponse response;
  response.userId = "77";
  response.data["gold"] = std::string("150");
  response.data["gem"] = 4;
  response.data["exp"] = std::string("x9");  // not a number: the old value stays
  response.data["level"] = 3;
  logic->OnCustomAuthenticationResponse(response);
  const Account& account = Account::Of(c.client());
  EXPECT_EQ(account.id, 77);
  EXPECT_EQ(account.gold, 150);
  EXPECT_EQ(account.gem, 4);
  EXPECT_EQ(account.exp, 0);
  EXPECT_EQ(account.level, 3);
  const std::string shown = LobbyRoom::Menu(c).accountText->PlainText();
  EXPECT_NE(shown.find("Gold 150"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Level 3"), std::string::npos) << shown;
  // A different id later is used for the run but not stored.
  LogCapture log;
  // The first answer put 77 in the store. This one differs only in its id, so the account follows
  // it to 78 while the warning names the stored id first and the new one second.
  response.userId = "78";
  logic->OnCustomAuthenticationResponse(response);
  EXPECT_EQ(account.id, 78);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Account ID doesn't match UserId: 77, 78"), 1);
  // A new FilePreferences object on the client's folder shows what was really saved; -1 would mean
  // that the key is missing.
  EXPECT_EQ(FilePreferences(room.DeviceFolder("c")).GetInt("ID", -1), 77);
}

TEST(LoginTest, RefusedLoginShowsTheReasonAndALostConnectionGivesTheMenuBack) {
  LobbyRoom room;
  GameClient& c = room.Add("c");
  ASSERT_TRUE(room.Login(c, "Ann"));
  // The account service refuses: the failure text in red and in the error panel.
  MainLogic* logic = c.client().scene().FindComponent<MainLogic>();
  LogCapture log;
  // Called while the login just pressed is still under way, so the menu is locked and waiting when
  // the refusal comes.
  logic->OnCustomAuthenticationFailed("Version 1.09 is not served here");
  EXPECT_EQ(InfoText(c), "<Color=Red>Version 1.09 is not served here</Color>");
  EXPECT_EQ(ErrorText(c), "Version 1.09 is not served here");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Auth failed: Version 1.09 is not served here"), 1);
  EXPECT_FALSE(LobbyRoom::Menu(c).mainGroup->interactable) << "until the disconnection";
  // The real connection knows nothing of the refusal made up above and still completes; waiting
  // for it gives Disconnect a live connection to drop.
  ASSERT_TRUE(room.StepUntil([&] { return c.net().IsConnected(); }));
  c.net().Disconnect();
  ASSERT_TRUE(room.StepUntil([&] { return c.net().State() == NetState::Disconnected; }));
  room.StepFor(0.1f);
  // The disconnection replaces the refusal's reason in the info text, and it is also what unlocks
  // the menu.
  EXPECT_EQ(InfoText(c), "<Color=Red>Disconnected</Color>");
  EXPECT_TRUE(LobbyRoom::Menu(c).mainGroup->interactable);
  EXPECT_FALSE(LobbyRoom::Menu(c).loadingPanel->ActiveInHierarchy());
}

TEST(LoginTest, LoginWhileStillConnectedGoesStraightToJoining) {
  LobbyRoom room;
  GameClient& c = room.Add("c");
  ASSERT_TRUE(room.LoginToPrepareRoom(c, "Ann"));
  // Leaving the room keeps the connection to the master server; the menu comes back.
  c.net().LeaveRoom();
  // Both conditions are needed: the scene can change before the client is back on the master
  // server, and a login pressed too early would not test the connected case.
  ASSERT_TRUE(
      room.StepUntil([&] { return c.SceneName() == "Main" && c.net().State() == NetState::ConnectedToMaster; }));
  room.Step();
  // The handler is added after the first login, so it counts only answers to the second; zero
  // shows that no new authentication took place.
  int authentications = 0;
  c.net().customAuthenticationResponse.Add([&](const AuthResponse&) { ++authentications; });
  ASSERT_TRUE(room.Login(c, "Ann"));
  EXPECT_EQ(InfoText(c), "Joining Room...");
  ASSERT_TRUE(room.StepUntil([&] { return c.SceneName() == "PrepareRoom"; }));
  EXPECT_EQ(authentications, 0);
}

TEST(LoginTest, LostConnectionInTheGameReturnsToTheMenuWithTheMessage) {
  LobbyRoom room;
  GameClient& c = room.Add("c");
  ASSERT_TRUE(room.LoginToPrepareRoom(c, "Ann"));
  c.net().Disconnect();
  ASSERT_TRUE(room.StepUntil([&] { return c.SceneName() == "Main"; }));
  room.StepFor(0.1f);
  // The connection was lost in another scene, so the message has to carry over to the menu that is
  // loaded afterwards.
  EXPECT_EQ(InfoText(c), "<Color=Red>Disconnected</Color>");
  EXPECT_TRUE(LobbyRoom::Menu(c).mainGroup->interactable);
  // And the player can go again.
  ASSERT_TRUE(room.LoginToPrepareRoom(c, "Ann"));
}

}  // namespace
}  // namespace gb::test

namespace gb::test {
namespace {

// Nobody listens: the menu says so once, tries again with growing waits for 10 s, then
// gives the menu back with the cause; a menu pilot does not press on after that.
TEST(LoginRetryTest, AnUnansweredServerIsTriedFor10SecondsWithGrowingWaitsThenTheMenuSaysWhy) {
  LoopbackNetwork nobody;
  const auto dir = std::filesystem::temp_directory_path() / ("gb_retry_" + std::to_string(getpid()));
  GameClient c({.name = "c", .seed = 1, .prefsFolder = dir});
  c.UseLoopback(nobody);
  ASSERT_TRUE(c.Start());
  c.Step(0.02f);
  std::vector<double> failedAt;
  c.net().disconnected.Add([&](DisconnectCause) { failedAt.push_back(c.client().time().GameTime()); });
  LogCapture log;
  MainUI& menu = *c.Menu();
  menu.loginNickname->SetText("Ann");
  menu.loginButtonClicked();
  const double pressedAt = c.client().time().GameTime();
  c.Step(0.02f);
  const std::string noAnswer = "no answer from loopback in 0 s (is the server running, is UDP open?)";
  EXPECT_EQ(menu.infoText->Text(), "<Color=Red>Disconnected</Color>: " + noAnswer + "; trying again for 10 s");
  EXPECT_FALSE(menu.mainGroup->interactable);
  for (int i = 0; i < 600; ++i) c.Step(0.02f);
  // Waits of 0.5, 1, 2 and 4 s (each try takes two frames more), and a last try cut to
  // start when the 10 s are up.
  const double waits[] = {0.5, 1.0, 2.0, 4.0};
  ASSERT_EQ(failedAt.size(), std::size(waits) + 2);
  EXPECT_NEAR(failedAt[0] - pressedAt, 0.0, 0.05);
  for (std::size_t i = 0; i < std::size(waits); ++i) {
    EXPECT_NEAR(failedAt[i + 1] - failedAt[i], waits[i] + 0.04, 0.03) << i;
  }
  EXPECT_NEAR(failedAt.back() - failedAt[0], 10.0, 0.1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Disconnected: " + noAnswer + "; trying again for 10 s"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "Disconnected: no answer from loopback in 10 s (is the server running, is UDP open?) (gave up "
                      "after 6 tries)"),
            1);
  EXPECT_EQ(menu.infoText->Text(),
            "<Color=Red>Disconnected</Color>: no answer from loopback in 10 s (is the server running, is UDP open?)");
  EXPECT_TRUE(menu.mainGroup->interactable);
  EXPECT_FALSE(menu.loadingPanel->ActiveInHierarchy());
  MenuPilot pilot("Ann");
  for (int i = 0; i < 300; ++i) {
    c.Step(0.02f);
    pilot.Step(c.client(), 0.02f);
  }
  EXPECT_EQ(failedAt.size(), std::size(waits) + 2) << "the pilot pressed login again after the menu gave up";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gb::test

namespace gb::test {
namespace {

ScriptedInput& Keys(GameClient& c) { return dynamic_cast<ScriptedInput&>(IInput::Of(c.client())); }

// The menu opens with the keyboard on the field and the name selected: typing replaces it
// and Return logs in. A returning player sees whom they play as, in the field's place, and
// can change the name there.
TEST(LoginTest, TheMenuTakesTypingAtOnceAndAReturningPlayerSeesWhomTheyPlayAs) {
  LobbyRoom room;
  {
    GameClient& first = room.Add("first", "pc");
    MainUI& menu = LobbyRoom::Menu(first);
    ASSERT_TRUE(menu.loginNickname->Focused());
    EXPECT_EQ(menu.loginNickname->SelectedText(), menu.loginNickname->Text());
    EXPECT_FALSE(menu.playingAsText->gameObject().ActiveInHierarchy());
    EXPECT_FALSE(menu.changeNameButton->gameObject().ActiveInHierarchy());
    Keys(first).TypeText("Ann");
    Keys(first).TapKey(Key::Return);
    ASSERT_TRUE(room.StepUntil([&] { return first.SceneName() == "PrepareRoom"; }));
    EXPECT_EQ(first.net().NickName(), "Ann");
    room.Remove(first);
  }
  room.StepFor(0.2f);
  GameClient& again = room.Add("again", "pc");
  MainUI& menu = LobbyRoom::Menu(again);
  EXPECT_FALSE(menu.NicknameShown());
  EXPECT_FALSE(menu.loginPrompt->gameObject().ActiveInHierarchy());
  ASSERT_TRUE(menu.playingAsText->gameObject().ActiveInHierarchy());
  EXPECT_EQ(rich_text::Strip(menu.playingAsText->Text()), "Playing as Ann");
  ASSERT_TRUE(menu.changeNameButton->gameObject().ActiveInHierarchy());
  // No gap: the line and the button stand where the prompt and the field were, above the
  // login button.
  const Rect field = menu.loginNickname->rectTransform()->CanvasRect();
  const Rect prompt = menu.loginPrompt->rectTransform()->CanvasRect();
  const Rect line = menu.playingAsText->rectTransform()->CanvasRect();
  const Rect change = menu.changeNameButton->rectTransform()->CanvasRect();
  const Rect login = menu.loginButton->rectTransform()->CanvasRect();
  EXPECT_GE(line.min.y, field.min.y);
  EXPECT_LE(line.Max().y, prompt.Max().y);
  EXPECT_GE(change.min.y, field.min.y);
  EXPECT_GT(change.min.y, login.Max().y);
  // Change name: the field again, the stored name selected, the keyboard on it.
  ASSERT_TRUE(MenuPilot::Press(again.client(), menu.changeNameButton->gameObject()));
  room.Step();
  ASSERT_TRUE(menu.NicknameShown());
  EXPECT_FALSE(menu.playingAsText->gameObject().ActiveInHierarchy());
  ASSERT_TRUE(menu.loginNickname->Focused());
  EXPECT_EQ(menu.loginNickname->SelectedText(), "Ann");
  Keys(again).TypeText("Bea");
  Keys(again).TapKey(Key::Return);
  ASSERT_TRUE(room.StepUntil([&] { return again.SceneName() == "PrepareRoom"; }));
  EXPECT_EQ(again.net().NickName(), "Bea");
  room.Remove(again);
  EXPECT_EQ(FilePreferences(room.DeviceFolder("pc")).GetString("Nickname"), "Bea") << "the new name is kept";
}

}  // namespace
}  // namespace gb::test
