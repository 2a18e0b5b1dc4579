// SpriteAtlas: the renderer's vector pictures (Rendering.h SpriteKind), drawn by our own code as
// shapes into ImGui draw lists, so they stay crisp at any window size and the repository carries no
// pictures. Which sprite name is which picture is the game's (its recipes, carried by each SpriteRef).
// The sprite fills the rectangle given in screen pixels; its own colours are multiplied by `tint`
// (RGBA 0 to 1, alpha the opacity), so white sprites (Panel, Button, Circle) take the tint; the round
// icons (Speaker, NameTag, Close, Check...) keep their white symbol and take a coloured tint as their
// body's colour.
// Not here: fill amounts and clipping (UiRenderer), layout.
#pragma once

#include <imgui.h>

#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble::desktop {

// The font labels are drawn with: its face, and optionally the same glyphs thickened by
// `outlineRadius` font pixels (made by ImGuiBackend), which draws an outline in one pass.
struct LabelFont {
  ImFont* face = nullptr;  // null: ImGui's current font
  ImFont* outline = nullptr;
  float outlineRadius = 0.0f;
};

// The texture of the draw commands that paint plain colours (a sprite's shapes, a plain image): none.
// Their vertices keep ImGui's white-pixel coordinates, but ImGuiBackend draws them with a program
// that reads no texture, which costs a software driver much less a pixel for the same colours.
inline constexpr ImTextureID kPlainColorTexture = nullptr;

// Draws the recipe's picture over [min, max] (its shapes in plain colours, its letters with the font's
// texture); `name` (the sprite's) colours a Portrait, `font` draws the text of a BigText.
void DrawSprite(ImDrawList& list, const SpriteRecipe& recipe, std::string_view name, ImVec2 min, ImVec2 max,
                Vec4 tint, const LabelFont& font);

// Colour helpers shared with the UI renderer.
[[nodiscard]] ImU32 ToImColor(Vec4 c) noexcept;
// Text with an outline about `outline` pixels wide: the thickened glyphs when the font has them
// (exact to within a third), else copies of the text offset all round.
void DrawOutlinedText(ImDrawList& list, const LabelFont& font, float size, ImVec2 pos, ImU32 color,
                      ImU32 outlineColor, float outline, std::string_view text);

}  // namespace crumble::desktop
