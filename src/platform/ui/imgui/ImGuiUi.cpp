#include "platform/ui/imgui/ImGuiUi.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontFile.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"

namespace gb {
namespace {

// The atlas is rasterised this large and scaled down per label, so text stays sharp.
constexpr float kAtlasPixels = 40.0f;

// The element's alpha multiplies the colour's own: 0.5 under a group at 0.5 gives 0.25.
ImU32 Colour(const Vec4& c, float alpha) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w * alpha)); }

struct Painter {
  ImDrawList* list;
  ImFont* font;
  float screenHeight;
  ImVec2 whiteUv;

  // Flips y: on a screen 720 high, a point at y = 700 lands 20 pixels below the top.
  ImVec2 P(const Vec2& p) const { return ImVec2(p.x, screenHeight - p.y); }

  // Draws after it are cut to `r` (intersected with the clip in force) until PopClip.
  void PushClip(const gb::Rect& r) const {
    list->PushClipRect(P(Vec2(r.min.x, r.Max().y)), P(Vec2(r.Max().x, r.min.y)), true);
  }
  void PopClip() const { list->PopClipRect(); }

  void Rect(const gb::Rect& r, const Vec4& colour, float alpha, float rounding = 0.0f) const {
    // After the flip the rect's upper edge has the smaller y, so the upper left corner goes first,
    // as ImGui expects its minimum.
    list->AddRectFilled(P(Vec2(r.min.x, r.Max().y)), P(Vec2(r.Max().x, r.min.y)), Colour(colour, alpha), rounding);
  }
  void Outline(const gb::Rect& r, const Vec4& colour, float alpha, float rounding, float thickness) const {
    list->AddRect(P(Vec2(r.min.x, r.Max().y)), P(Vec2(r.Max().x, r.min.y)), Colour(colour, alpha), rounding, 0,
                  thickness);
  }

  // `flip_v`: sprites' rows run from the top, GL render textures' from the bottom.
  void Mesh(const UiMesh& mesh, ImTextureID texture, bool textured, bool flip_v, float alpha) const {
    if (mesh.Empty()) return;
    // Binds the mesh's texture for these primitives only; the pop below brings back the previous
    // one for the rects and text that follow.
    list->PushTextureID(texture);
    list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    // Mesh indices start at 0 but the list's do not. The base is read after PrimReserve, which may
    // begin a new vertex range, and before PrimWriteVtx, which advances the counter.
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    for (std::uint32_t i : mesh.indices) list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    for (const UiVertex& v : mesh.vertices) {
      // An untextured mesh samples the font atlas's white pixel, so the vertex colours come out
      // unchanged.
      const ImVec2 uv = textured ? ImVec2(v.uv.x, flip_v ? 1.0f - v.uv.y : v.uv.y) : whiteUv;
      list->PrimWriteVtx(P(v.position), uv, Colour(v.color, alpha));
    }
    list->PopTextureID();
  }

  // Rich-text runs, one line per '\n', aligned in the rect and centred vertically. The
  // pieces are views into the runs, collected in `pieces` (kept by the caller between
  // frames), so drawing text allocates nothing once the buffer has grown.
  // With `fit`, text wider than the rect is drawn smaller, down to kSmallestFit of its size.
  void Text(const std::vector<TextRun>& runs, const gb::Rect& r, float size, TextAlign align, float alpha,
            std::vector<TextPiece>& pieces, bool fit) const {
    pieces.clear();
    int lines = 1;
    for (const TextRun& run : runs) {
      std::string_view rest = run.text;
      for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest = rest.substr(nl + 1)) {
        pieces.push_back({rest.substr(0, nl), run.color, true});
        ++lines;
      }
      pieces.push_back({rest, run.color, false});
    }
    if (fit) size = FittedSize(pieces, r.size.x, size);
    const float line_height = size * 1.15f;
    float y = r.Center().y + line_height * static_cast<float>(lines) * 0.5f;
    for (std::size_t first = 0; first < pieces.size();) {
      std::size_t end = first;
      float width = 0.0f;
      for (;; ++end) {
        width += Width(pieces[end].text, size);
        if (pieces[end].lineEnd || end + 1 == pieces.size()) break;
      }
      float x = r.min.x;
      if (align == TextAlign::Center) x = r.Center().x - width * 0.5f;
      if (align == TextAlign::Right) x = r.Max().x - width;
      const float top = y - (line_height - size) * 0.5f;
      for (std::size_t i = first; i <= end; ++i) {
        const TextPiece& p = pieces[i];
        const ImVec2 at = P(Vec2(x, top));
        const char* b = p.text.data();
        const char* e = b + p.text.size();
        // A soft drop shadow keeps text readable over the scene.
        list->AddText(font, size, ImVec2(at.x + 1.0f, at.y + 1.5f), Colour(Vec4(0, 0, 0, 0.7f), alpha * p.colour.w), b,
                      e);
        list->AddText(font, size, at, Colour(p.colour, alpha), b, e);
        x += Width(p.text, size);
      }
      y -= line_height;
      first = end + 1;
    }
  }

  float FittedSize(const std::vector<TextPiece>& pieces, float room, float size) const {
    constexpr float kSmallestFit = 0.6f;
    float widest = 0.0f;
    float line = 0.0f;
    for (const TextPiece& p : pieces) {
      line += Width(p.text, size);
      widest = std::max(widest, line);
      if (p.lineEnd) line = 0.0f;
    }
    if (widest <= room || widest <= 0.0f) return size;
    return size * std::max(kSmallestFit, room / widest);
  }

  float Width(std::string_view text, float size) const {
    // FLT_MAX and 0 switch off clipping and wrapping. The end pointer is needed because a view
    // into a longer string has no terminator of its own.
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  }
};

Vec4 Shade(const Vec4& c, float k) { return Vec4(Vec3(c) * k, c.w); }

}  // namespace

ImGuiUi::ImGuiUi(GlWindow& window, GlRenderer& renderer, const std::string& font_path)
    : window_(window), renderer_(renderer) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // On a HiDPI display the glyphs are rasterised at the display's own density; text is
  // always drawn at an explicit size in logical pixels, so layouts do not change.
  const float dpi =
      std::max(1.0f, static_cast<float>(window.DrawableWidth()) / static_cast<float>(std::max(window.Width(), 1)));
  // The library aborts on a font file it cannot open or parse, so the file is checked
  // first, and a font that still fails to rasterise gives way to the built-in one.
  const auto problem = FontFileProblem(font_path);
  if (!problem) {
    fontLoaded_ = io.Fonts->AddFontFromFileTTF(font_path.c_str(), kAtlasPixels * dpi) != nullptr && io.Fonts->Build();
    if (!fontLoaded_) io.Fonts->Clear();
  }
  if (!fontLoaded_) {
    log::Warning("{}; the built-in font is used", problem ? *problem : font_path + ": the font cannot be rasterised");
    ImFontConfig config;
    config.SizePixels = kAtlasPixels * dpi;
    io.Fonts->AddFontDefault(&config);
  }
  ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.SdlWindow()), window.GlContext());
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // Where a press lands in a text field: the glyphs as drawn.
  ImFont* font = io.Fonts->Fonts[0];
  TextInput::measure = [font](std::string_view text, float size) {
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  };
}

ImGuiUi::~ImGuiUi() {
  TextInput::measure = nullptr;
  for (auto& [key, t] : sprites_) glDeleteTextures(1, &t.id);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// Returns the sprite's GL texture, uploading it when needed, or 0 when there are no pixels to
// show.
unsigned ImGuiUi::TextureFor(const std::shared_ptr<const Sprite>& sprite) {
  if (!sprite || sprite->rgba.empty()) return 0;
  SpriteTexture& t = sprites_[sprite.get()];
  // The key is a bare address, which a new sprite may get after an old one is freed. The weak
  // owner tells them apart: on a mismatch the pixels are uploaded again into the same texture
  // name.
  if (t.owner.lock() == sprite && t.id != 0) return t.id;
  if (t.id == 0) glGenTextures(1, &t.id);
  t.owner = sprite;
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width, sprite->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               sprite->rgba.data());
  // Only one level is uploaded, so the default mipmapped filter would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering from blending in the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t.id;
}

void ImGuiUi::DrawElements(Client& client) {
  ImGuiIO& io = ImGui::GetIO();
  Painter paint{ImGui::GetBackgroundDrawList(), io.Fonts->Fonts[0], client.Get<Screen>().Size().y,
                io.Fonts->TexUvWhitePixel};
  const ImTextureID font_texture = io.Fonts->TexID;
  const bool caret_on = std::fmod(client.time().GameTime(), 1.0) < 0.5;
  UiEventSystem::ForEachElement(client, [&](GameObject& object, Canvas& canvas) {
    const auto* rect_transform = object.GetComponent<RectTransform>();
    if (rect_transform == nullptr || object.GetComponent<Canvas>() != nullptr) return;
    const Rect r = rect_transform->ScreenRect();
    const float alpha = InteractionGroup::Alpha(object);
    const float scale = canvas.ScaleFactor();
    const float rounding = 6.0f * scale;
    for (const auto& component : object.Components()) {
      Component* c = component.get();
      if (c->IsDestroyed() || !c->Enabled()) continue;
      if (auto* button = dynamic_cast<Button*>(c)) {
        const bool live = button->IsInteractable();
        const Vec4 colour = !live               ? Shade(button->color, 0.5f)
                            : button->Pressed() ? Shade(button->color, 1.35f)
                                                : button->color;
        paint.Rect(r, colour, alpha * (live ? 1.0f : 0.6f), rounding);
        paint.Outline(r, Vec4(1, 1, 1, 0.18f), alpha, rounding, 1.5f * scale);
      } else if (auto* toggle = dynamic_cast<Toggle*>(c)) {
        paint.Rect(r, toggle->IsInteractable() ? toggle->color : Shade(toggle->color, 0.5f), alpha, rounding);
        if (toggle->IsOn()) paint.Outline(r, toggle->onColor, alpha, rounding, 3.0f * scale);
      } else if (auto* slider = dynamic_cast<Slider*>(c)) {
        paint.Rect(r, slider->backgroundColor, alpha, r.size.y * 0.5f);
        Rect fill = r;
        fill.size.x *= slider->NormalizedValue();
        if (fill.size.x > 0.5f) paint.Rect(fill, slider->fillColor, alpha, r.size.y * 0.5f);
      } else if (auto* field = dynamic_cast<TextInput*>(c)) {
        paint.Rect(r, field->color, alpha, rounding * 0.5f);
        paint.Outline(r, field->Focused() ? Vec4(0.95f, 0.75f, 0.25f, 1) : Vec4(1, 1, 1, 0.25f), alpha, rounding * 0.5f,
                      1.5f * scale);
        const float inset = TextInput::kTextInset * scale;
        Rect inner{r.min + Vec2(inset, 0), r.size - Vec2(2.0f * inset, 0)};
        const bool empty = field->Text().empty();
        const std::string& shown = empty && !field->Focused() ? field->placeholder : field->Text();
        const float size = field->fontSize * scale;
        // A text wider than the field is scrolled and cut at the field's inner edges (the
        // caret may stand on the right one).
        const float scroll = field->Scroll() * scale;
        paint.PushClip(Rect{inner.min - Vec2(2.0f * scale, 0), inner.size + Vec2(4.0f * scale, 0)});
        if (field->Focused()) {
          // The selection behind the text, the caret at the cursor.
          const auto at = [&](std::size_t offset) {
            return inner.min.x - scroll + paint.Width(std::string_view(field->Text()).substr(0, offset), size);
          };
          const float bottom = r.Center().y - size * 0.6f;
          if (field->SelectionEnd() > field->SelectionStart()) {
            const float x0 = at(field->SelectionStart());
            paint.Rect(Rect{Vec2(x0, bottom), Vec2(at(field->SelectionEnd()) - x0, size * 1.2f)},
                       Vec4(0.25f, 0.45f, 0.85f, 0.85f), alpha, 0.0f);
          }
          if (caret_on) {
            paint.Rect(Rect{Vec2(at(field->Cursor()), bottom), Vec2(std::max(1.5f * scale, 1.0f), size * 1.2f)},
                       field->textColor, alpha, 0.0f);
          }
        }
        const Vec4 colour = empty ? Vec4(Vec3(field->textColor), 0.45f) : field->textColor;
        Rect text = inner;
        text.min.x -= scroll;
        text.size.x += scroll;
        paint.Text({{shown, colour, false}}, text, size, TextAlign::Left, alpha, textPieces_, false);
        paint.PopClip();
      } else if (auto* label = dynamic_cast<Label*>(c)) {
        paint.Text(label->Runs(), r, label->fontSize * scale, label->alignment, alpha, textPieces_, label->shrinkToFit);
      } else if (auto* graphic = dynamic_cast<Graphic*>(c)) {
        // One mesh buffer for every element: cleared, not freed, between them.
        UiMesh& mesh = mesh_;
        mesh.Clear();
        graphic->OnPopulateMesh(mesh, r);
        auto* image = dynamic_cast<Image*>(graphic);
        if (image != nullptr && image->texture()) {
          const unsigned id = renderer_.TextureFor(image->texture());
          paint.Mesh(mesh, reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)), true, false, alpha);
        } else if (image != nullptr && TextureFor(image->sprite()) != 0) {
          const unsigned id = TextureFor(image->sprite());
          paint.Mesh(mesh, reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)), true, true, alpha);
        } else {
          paint.Mesh(mesh, font_texture, false, false, alpha);
        }
      }
    }
  });
}

// The backends' NewFrame calls must precede ImGui::NewFrame, and drawing is only valid between
// that and Render.
int ImGuiUi::Draw(Client& client) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Replaces the SDL backend's own timing with the client's. ImGui requires a positive step, so a
  // frame with zero delta still passes 0.0001.
  io.DeltaTime = std::max(client.time().DeltaTime(), 1e-4f);
  ImGui::NewFrame();
  DrawElements(client);
  // Calling an empty std::function would throw, so the overlay needs both the flag and a text
  // source.
  if (showOverlay && overlayText) {
    const std::string text = overlayText();
    ImDrawList* top = ImGui::GetForegroundDrawList();
    const ImVec2 size = io.Fonts->Fonts[0]->CalcTextSizeA(18.0f, FLT_MAX, 0.0f, text.c_str());
    // Leaves a margin of 6 pixels beside the text and 4 above and below it.
    top->AddRectFilled(ImVec2(6, 6), ImVec2(18 + size.x, 14 + size.y), IM_COL32(0, 0, 0, 170), 4.0f);
    top->AddText(io.Fonts->Fonts[0], 18.0f, ImVec2(12, 10), IM_COL32(255, 255, 160, 255), text.c_str());
  }
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  int calls = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
  // Targets the window itself, whichever framebuffer was bound before, at its drawable size, not
  // its logical one.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_.DrawableWidth(), window_.DrawableHeight());
  ImGui_ImplOpenGL3_RenderDrawData(data);
  return calls;
}

}  // namespace gb
