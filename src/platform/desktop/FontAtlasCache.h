// FontAtlasCache: the label font's baked atlas (its pixels, glyph quads and metrics) kept in a file,
// so that a launch after the first reads it back instead of rasterising and thickening every glyph.
//
// A cache file is named by its caller and holds one atlas made by one recipe: a text naming
// everything that decides the atlas (program version, font file, sizes, code point ranges). It is
// checked before it is believed: its magic and format, the recipe, the payload's length and
// checksum, and every size and rectangle against the atlas it is to fill. A file that fails any
// check is ignored (one log line) and the atlas is built and written again, atomically (a
// temporary file renamed over the old one). A cache that cannot be written costs nothing but time.
// Needs no GL context: it fills an ImFontAtlas; uploading it is the caller's.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace crumble::desktop {

// An atlas as baked: what ImFontAtlas::Build leaves, plus whatever the caller did to its pixels
// and glyphs afterwards.
struct FontAtlasImage {
  struct Glyph {
    std::uint32_t codepoint = 0;
    bool visible = false;
    bool colored = false;
    float advanceX = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  struct Font {
    float ascent = 0, descent = 0;
    std::vector<Glyph> glyphs;
  };
  struct Rect {  // a custom rectangle's place (ImGui's white pixel, mouse cursors, line strips)
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
  };
  int width = 0, height = 0;
  std::vector<unsigned char> alpha;  // width × height coverage bytes, rows top first
  std::vector<Rect> rects;
  std::vector<Font> fonts;
};

// The image of a built atlas (its alpha pixels still held: before ClearTexData).
[[nodiscard]] FontAtlasImage ImageOfAtlas(const ImFontAtlas& atlas);

// Fills `atlas`, whose fonts are added but not built, from `image`, as Build would have. False, the
// atlas left unbuilt, when the image does not fit it (another count of fonts or rectangles, a glyph
// or rectangle outside the texture).
[[nodiscard]] bool RestoreAtlas(ImFontAtlas& atlas, const FontAtlasImage& image);

// The cache file's atlas for `recipe`, or nothing when the file is missing, damaged or of another
// recipe (said in the log, but for a missing file).
[[nodiscard]] std::optional<FontAtlasImage> ReadFontAtlasCache(const std::filesystem::path& file,
                                                               const std::string& recipe);
// Writes `image` for `recipe` to `file` (its folder made as needed) by way of a temporary file
// renamed over it. False, and a log line, when it could not.
bool WriteFontAtlasCache(const std::filesystem::path& file, const std::string& recipe,
                         const FontAtlasImage& image);

enum class AtlasSource : std::uint8_t { Cache, Built };

// Builds `atlas` (its fonts added), from `file` when that holds this recipe's atlas; otherwise with
// Build, then `finish` (may be empty) on the built atlas, and the result kept in `file` for the
// next launch. An empty `file` keeps nothing and reads nothing. Either way the atlas is built and
// its alpha pixels are held (GetTexDataAsAlpha8 returns them) when it returns.
AtlasSource BuildAtlasWithCache(ImFontAtlas& atlas, const std::filesystem::path& file,
                                const std::string& recipe, const std::function<void(ImFontAtlas&)>& finish);

}  // namespace crumble::desktop
