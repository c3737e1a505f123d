// The text field as a desktop's: focus selects, a cursor with selection, the editing keys,
// the clipboard, the frame's edits in order, and the pointer placing and selecting.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "ui/UiFixture.h"

namespace gb::test {
namespace {

class TextFieldTest : public ::testing::Test, public UiFixture {
 protected:
  ScriptedInput& input() { return backends.input; }
  UiEventSystem& events() { return client.Get<UiEventSystem>(); }
  // A focused field holding `text`, all of it selected (as focus leaves it).
  TextInput& Field(const std::string& text, int limit = 0) {
    auto* f = Box("field", Vec2(100, 100), Vec2(400, 40)).AddComponent<TextInput>();
    f->fontSize = 20.0f;  // headless: every letter 10 units wide
    f->characterLimit = limit;
    f->SetText(text);
    EXPECT_TRUE(events().Focus(*f));
    return *f;
  }
  // The text with the selection shown as [..] and the cursor as |.
  static std::string Shown(const TextInput& f) {
    std::string t = f.Text();
    if (f.SelectionStart() == f.SelectionEnd()) return t.insert(f.Cursor(), "|");
    t.insert(f.SelectionEnd(), "]");
    t.insert(f.SelectionStart(), "[");
    return t;
  }
};

TEST_F(TextFieldTest, EditingKeysAsOnADesktop) {
  using E = std::function<void(TextInput&, IInput&)>;
  struct Case {
    const char* what;
    std::string start;
    std::vector<E> steps;
    std::string shown;
  };
  const auto type = [](std::string t) { return E([t](TextInput& f, IInput&) { f.Type(t); }); };
  const auto key = [](EditKey k, bool shift = false, bool ctrl = false) {
    return E([=](TextInput& f, IInput& in) { f.Apply(EditEvent{{}, k, shift, ctrl}, in); });
  };
  const Case cases[] = {
      {"focus selects all, typing replaces it", "Player_42296", {type("Ann")}, "Ann|"},
      {"an arrow collapses the selection to its side", "Ann", {key(EditKey::Left)}, "|Ann"},
      {"home, end and a letter in the middle", "Ann", {key(EditKey::End), key(EditKey::Left), type("i")}, "Ani|n"},
      {"backspace takes one letter before the cursor", "Ann", {key(EditKey::End), key(EditKey::Backspace)}, "An|"},
      {"delete takes one letter after it", "Ann", {key(EditKey::Home), key(EditKey::Delete)}, "|nn"},
      {"delete at the end does nothing", "Ann", {key(EditKey::End), key(EditKey::Delete)}, "Ann|"},
      {"backspace at the start does nothing", "Ann", {key(EditKey::Home), key(EditKey::Backspace)}, "|Ann"},
      {"shift extends, backspace removes the selection",
       "Bobby",
       {key(EditKey::End), key(EditKey::Left, true), key(EditKey::Left, true), key(EditKey::Backspace)},
       "Bob|"},
      {"shift+home selects to the start",
       "Bobby",
       {key(EditKey::End), key(EditKey::Left), key(EditKey::Home, true)},
       "[Bobb]y"},
      {"ctrl+a selects all again", "Bob", {key(EditKey::End), key(EditKey::A, false, true)}, "[Bob]"},
      {"a without ctrl is not select-all", "Bob", {key(EditKey::End), key(EditKey::A)}, "Bob|"},
      {"two-byte letters move and go whole",
       "Zo\xC3\xAB",
       {key(EditKey::End), key(EditKey::Left), key(EditKey::Delete)},
       "Zo|"},
      {"control characters are dropped", "", {type("a\tb\nc")}, "abc|"},
  };
  for (const Case& c : cases) {
    TextInput& f = Field(c.start);
    for (const E& step : c.steps) step(f, input());
    EXPECT_EQ(Shown(f), c.shown) << c.what;
    scene().Destroy(&f.gameObject());
    client.Tick(0.02f);
  }
}

TEST_F(TextFieldTest, TheLimitCountsLettersAndTypingOverASelectionMayFillIt) {
  TextInput& f = Field("abcde", 5);
  f.Type("xyz1234");
  EXPECT_EQ(Shown(f), "xyz12|") << "the selection's letters are given back before the limit applies";
  f.Type("q");
  EXPECT_EQ(Shown(f), "xyz12|");
  f.MoveLeft(true);
  f.Type("Z");
  EXPECT_EQ(Shown(f), "xyz1Z|");
}

TEST_F(TextFieldTest, CopyCutAndPasteGoThroughTheClipboard) {
  TextInput& f = Field("Ann Lee");
  f.End();
  for (int i = 0; i < 3; ++i) f.MoveLeft(true);
  f.Apply(EditEvent{{}, EditKey::C, false, true}, input());
  EXPECT_EQ(input().ClipboardText(), "Lee");
  EXPECT_EQ(f.Text(), "Ann Lee") << "copy leaves the text";
  f.Apply(EditEvent{{}, EditKey::X, false, true}, input());
  EXPECT_EQ(Shown(f), "Ann |");
  f.Home();
  f.Apply(EditEvent{{}, EditKey::V, false, true}, input());
  EXPECT_EQ(Shown(f), "Lee|Ann ");
  // A copy with nothing selected keeps what the clipboard held; a pasted line break
  // ends the paste.
  f.Apply(EditEvent{{}, EditKey::C, false, true}, input());
  EXPECT_EQ(input().ClipboardText(), "Lee");
  input().SetClipboardText("Kim\nrm -rf /");
  f.End();
  f.Apply(EditEvent{{}, EditKey::V, false, true}, input());
  EXPECT_EQ(Shown(f), "LeeAnn Kim|");
}

// Typed fast, or a key held to repeat: a frame holds several edits; each counts, in order.
TEST_F(TextFieldTest, EveryEditOfAFrameCountsInOrder) {
  TextInput& f = Field("Player_00042");
  input().TypeText("Bob");
  input().Edit(EditKey::Home);
  input().TypeText("Ann ");
  input().Edit(EditKey::End);
  for (int i = 0; i < 3; ++i) input().Edit(EditKey::Backspace);  // a held Backspace's repeats
  input().TypeText("Lee");
  client.Tick(0.02f);
  EXPECT_EQ(Shown(f), "Ann Lee|");
  // Edits of a frame go nowhere once the field lets go (Return ends the edit).
  input().TypeText("x");
  input().Edit(EditKey::Return);
  input().TypeText("y");
  client.Tick(0.02f);
  EXPECT_EQ(f.Text(), "Ann Leex");
  EXPECT_FALSE(f.Focused());
}

TEST_F(TextFieldTest, ThePointerFocusesPlacesTheCursorAndSelectsByDragging) {
  auto* f = Box("field", Vec2(100, 100), Vec2(400, 40)).AddComponent<TextInput>();
  f->fontSize = 20.0f;
  f->SetText("abcdef");
  const Rect r = f->rectTransform()->ScreenRect();
  const float scale = r.size.x / f->rectTransform()->CanvasRect().size.x;
  // The screen x of the boundary before letter `i` (headless letters are 10 units wide).
  const auto x = [&](int i) { return r.min.x + (TextInput::kTextInset + 10.0f * static_cast<float>(i)) * scale; };
  const float y = r.Center().y;
  events().PointerDown(Vec2(x(2), y));
  events().PointerUp(Vec2(x(2), y));
  ASSERT_TRUE(f->Focused());
  EXPECT_EQ(Shown(*f), "[abcdef]") << "the click that gives the focus selects all";
  events().PointerDown(Vec2(x(2) + 2.0f * scale, y));
  events().PointerUp(Vec2(x(2) + 2.0f * scale, y));
  EXPECT_EQ(Shown(*f), "ab|cdef") << "a click in the focused field places the cursor at the nearest boundary";
  events().PointerDown(Vec2(x(1), y));
  events().PointerMove(Vec2(x(4), y));
  events().PointerUp(Vec2(x(4), y));
  EXPECT_EQ(Shown(*f), "a[bcd]ef");
  EXPECT_EQ(f->SelectedText(), "bcd");
  // Dragging leftwards selects the same way.
  events().PointerDown(Vec2(x(5), y));
  events().PointerMove(Vec2(x(0), y));
  events().PointerUp(Vec2(x(0), y));
  EXPECT_EQ(f->SelectedText(), "abcde");
  EXPECT_EQ(f->Cursor(), 0u);
}

// A text wider than the field scrolls as little as keeps the cursor in view, never past its
// end, and a press lands on the letter drawn under it, scrolled or not.
TEST_F(TextFieldTest, ALongTextScrollsToKeepTheCursorInViewAndPressesLandWhereItIsDrawn) {
  // 400 units wide, 8 inset on each side: 384 units, 38.4 headless letters, show.
  TextInput& f = Field(std::string(50, 'w'));
  EXPECT_FLOAT_EQ(f.Scroll(), 500.0f - 384.0f) << "the cursor at the end, the text's end at the right edge";
  f.Home();
  EXPECT_FLOAT_EQ(f.Scroll(), 0.0f);
  for (int i = 0; i < 40; ++i) f.MoveRight();
  EXPECT_FLOAT_EQ(f.Scroll(), 400.0f - 384.0f) << "one step past the right edge scrolls just that far";
  for (int i = 0; i < 5; ++i) f.MoveLeft();
  EXPECT_FLOAT_EQ(f.Scroll(), 400.0f - 384.0f) << "a cursor still in view does not move the text";
  f.End();
  const Rect r = f.rectTransform()->ScreenRect();
  const float scale = r.size.x / f.rectTransform()->CanvasRect().size.x;
  const float at_inset = r.min.x + TextInput::kTextInset * scale;
  events().PointerDown(Vec2(at_inset + 1.0f * scale, r.Center().y));
  events().PointerUp(Vec2(at_inset + 1.0f * scale, r.Center().y));
  EXPECT_EQ(f.Cursor(), 12u) << "the letter boundary drawn there: 116 units are scrolled away";
  // Backspacing the text shorter than the field brings it all back into view.
  f.SelectAll();
  f.Type("short");
  EXPECT_FLOAT_EQ(f.Scroll(), 0.0f);
  f.SetText(std::string(60, 'w'));
  EXPECT_FLOAT_EQ(f.Scroll(), 600.0f - 384.0f) << "a new text is shown from where its cursor is";
}

TEST_F(TextFieldTest, ADoublePressSelectsTheWordUnderIt) {
  TextInput& f = Field("Ann Smith-2");
  const Rect r = f.rectTransform()->ScreenRect();
  const float scale = r.size.x / f.rectTransform()->CanvasRect().size.x;
  // The screen x of the middle of letter `i` (headless letters are 10 units wide).
  const auto mid = [&](int i) {
    return r.min.x + (TextInput::kTextInset + 10.0f * static_cast<float>(i) + 5.0f) * scale;
  };
  const float y = r.Center().y;
  const auto press = [&](int letter) {
    events().PointerDown(Vec2(mid(letter), y));
    events().PointerUp(Vec2(mid(letter), y));
  };
  struct Case {
    int letter;
    const char* shown;
  };
  const Case cases[] = {
      {5, "Ann [Smith]-2"},   // letters run to the sign
      {1, "[Ann] Smith-2"},   // from the start
      {3, "Ann[ ]Smith-2"},   // a space is a run of its own
      {9, "Ann Smith[-]2"},   // so is a sign
      {10, "Ann Smith-[2]"},  // to the end
  };
  for (const Case& c : cases) {
    press(c.letter);
    press(c.letter);
    EXPECT_EQ(Shown(f), c.shown) << "letter " << c.letter;
    client.time().BeginFrame(1.0f);
  }
  // Two presses further apart than a double press are two clicks: the cursor is placed.
  press(5);
  client.time().BeginFrame(TextInput::kDoublePressSeconds + 0.1f);
  press(5);
  EXPECT_EQ(Shown(f), "Ann S|mith-2") << "a tie between two boundaries goes to the left one";
  // Nor do two quick presses far apart make one.
  client.time().BeginFrame(1.0f);
  press(1);
  press(7);
  EXPECT_EQ(Shown(f), "Ann Smi|th-2");
}

}  // namespace
}  // namespace gb::test
