#pragma once
// ImGuiUi: draws the client's UI widgets (the same components the headless UI keeps) with
// Dear ImGui over the window's picture: panels and images from their geometry (fills,
// sprites, render textures such as the minimap), labels with their rich-text colours,
// buttons, toggles, sliders and text fields with their pressed, on, disabled and focused
// looks. Pointer handling stays with the UiEventSystem; ImGui only draws. Text uses DejaVu
// Sans (fonts-dejavu-core) scaled with each canvas, or ImGui's own font when that file is
// missing. An optional overlay line (frame time) goes on top.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/MathTypes.h"
#include "platform/ui/UiMesh.h"

namespace gb {

class Client;
class GlRenderer;
class GlWindow;
struct Sprite;

// One piece of a label's text on one line, as the drawer lays it out.
struct TextPiece {
  std::string_view text;
  Vec4 colour{1.0f};
  bool lineEnd = false;  // the line breaks after it
};

class ImGuiUi {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  ImGuiUi(GlWindow& window, GlRenderer& renderer, const std::string& font_path = kDefaultFont);
  ~ImGuiUi();
  ImGuiUi(const ImGuiUi&) = delete;
  ImGuiUi& operator=(const ImGuiUi&) = delete;

  // One UI frame; returns the draw calls it made.
  int Draw(Client& client);

  bool showOverlay = false;
  std::function<std::string()> overlayText;
  bool FontLoaded() const { return fontLoaded_; }

 private:
  struct SpriteTexture {
    std::weak_ptr<const Sprite> owner;
    unsigned id = 0;
  };
  unsigned TextureFor(const std::shared_ptr<const Sprite>& sprite);
  void DrawElements(Client& client);

  GlWindow& window_;
  GlRenderer& renderer_;
  bool fontLoaded_ = false;
  std::map<const Sprite*, SpriteTexture> sprites_;
  // Scratch buffers of the drawing, kept so a steady frame allocates nothing.
  UiMesh mesh_;
  std::vector<TextPiece> textPieces_;
};

}  // namespace gb
