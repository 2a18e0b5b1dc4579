// ImGuiBackend: Dear ImGui on our own SDL2 input feeding and OpenGL 3.3 renderer (Debian ships the
// library without its back ends).
//
// Owns the ImGui context for its lifetime. Fonts: DejaVu Sans Bold (fonts-dejavu-core) rasterised
// at a large size so scaled-up labels stay crisp, with a second copy of its glyphs thickened for
// one-pass outlines, the two baked once and kept in a cache file when given one (the letters of the
// game's own texts; a name's other letters are baked in at the NewFrame after a text asks for them,
// WantLabelGlyphs); else ImGui's built-in font (outlines then drawn as offset copies). Call order each frame:
// ProcessEvent for every SDL event, NewFrame, any ImGui drawing, Render (into the current framebuffer).
// Requires a current GL 3.3 core context for its whole life. Not here: what the UI shows (UiRenderer.h).
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/GlObjects.h"
#include "platform/desktop/SpriteAtlas.h"

namespace crumble::desktop {

// The code points the label font can draw: Latin with its Extended-A and Vietnamese letters,
// Greek, Cyrillic, and the punctuation a cut name or a notification uses (the ellipsis among it), so
// every player's and rival's name draws. Zero-terminated pairs, as ImFontAtlas takes them.
[[nodiscard]] const ImWchar* NameGlyphRanges() noexcept;
// The code points the label font's atlas is baked with at the start: Latin-1 and that punctuation,
// all the game's own texts use. The rest of NameGlyphRanges (four fifths of the atlas's pixels) is
// added when a text on screen asks for it (WantLabelGlyphs).
[[nodiscard]] const ImWchar* LabelGlyphRanges() noexcept;

// The font file the labels are drawn with, when the system has it.
inline constexpr const char* kLabelFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Where the label font's baked atlas is kept between launches (FontAtlasCache.h), and the program
// version it is made by; an empty file: it is built at every start and kept nowhere.
struct FontCache {
  std::filesystem::path file;
  std::string version;
};

// The label font in an atlas: its face, the thickened copy the outlines draw with (null with ImGui's
// built-in font), and the pixel size both are baked at.
struct LabelFontFaces {
  ImFont* face = nullptr;
  ImFont* outline = nullptr;
  float pixels = 13.0f;
};
// Adds the label font to `atlas` (ImGui's built-in font when the font file is missing) and bakes it:
// from the cache file when that holds this recipe's atlas, else rasterised, thickened and written
// there. The backend's constructor starts with this; the web page's build runs it ahead of time so
// the page starts from the atlas it carries. Needs an ImGui context, no GL.
[[nodiscard]] LabelFontFaces BakeLabelFont(ImFontAtlas& atlas, const FontCache& fontCache);

// Notes the letters of `text` (UTF-8) the label font can draw but its atlas does not hold yet; the
// backend of the current ImGui context adds them at its next NewFrame, and until then they draw as
// ImGui's fallback. Cheap for a text of ASCII alone; nothing without a backend.
void WantLabelGlyphs(std::string_view text);

class ImGuiBackend {
 public:
  explicit ImGuiBackend(const FontCache& fontCache = {});
  ~ImGuiBackend();
  ImGuiBackend(const ImGuiBackend&) = delete;
  ImGuiBackend& operator=(const ImGuiBackend&) = delete;

  void ProcessEvent(const SDL_Event& event);
  // `width` × `height` pixels of window; `deltaSeconds` since the last frame.
  void NewFrame(int width, int height, float deltaSeconds);
  void Render();

  // The font every label uses (with its thickened copy for outlines when it has one), and the
  // pixel size its face was rasterised at.
  [[nodiscard]] const LabelFont& labelFont() const noexcept { return labelFont_; }
  [[nodiscard]] float fontPixels() const noexcept { return fontPixels_; }

  // See WantLabelGlyphs.
  void WantGlyphs(std::string_view text);

 private:
  void UploadFontTexture();
  // Bakes the atlas again with the wanted glyphs added, into the same fonts (every LabelFont copy
  // stays valid), and uploads it. Between frames only.
  void AddWantedGlyphs();

  ImGuiContext* context_ = nullptr;
  ImFont* font_ = nullptr;
  LabelFont labelFont_;
  float fontPixels_ = 13.0f;
  GlProgram program_;
  GlProgram plainProgram_;  // for the commands of kPlainColorTexture (SpriteAtlas.h)
  GlVertexArray vao_;
  GlBuffer vbo_, ibo_;
  GlTexture fontTexture_;
  std::vector<ImWchar> addedGlyphs_;   // beyond LabelGlyphRanges, in the atlas or being added
  std::vector<ImWchar> wantedGlyphs_;  // noted since the last NewFrame
  std::vector<ImWchar> ranges_;        // the ranges the atlas was last baked with
};

}  // namespace crumble::desktop
