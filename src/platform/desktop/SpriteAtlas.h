// SpriteAtlas: the game's sprites, drawn by our own code as vector shapes into ImGui draw lists, so
// they stay crisp at any window size and the repository carries no pictures.
//
// Known names: "coin", "sound_on", "sound_off", "names_on", "names_off", "trophy_bronze",
// "trophy_silver", "trophy_gold", "trophy_platinum", "trophy_diamond", "dot_empty", "dot_full",
// "badge", "countdown_1", "countdown_2", "countdown_3", "go", "panel", "button", "circle", "ring",
// "rounded", "close", "play", "video", "lock", "check", "star", "gift", "arrow_left", "arrow_right",
// "joystick_base", "joystick_knob", "dot_green", "pill", "card", "field", "bot", "splash", "crown",
// "frame_uncommon", "frame_rare", "frame_epic" and their "_active" forms, and any name starting
// "skin" (a character's head-and-shoulders portrait coloured from the name); each may be written
// with a "ui/" folder in front. An unknown name draws as a plain rounded rectangle.
// The sprite fills the rectangle given in screen pixels; its own colours are multiplied by `tint`
// (RGBA 0 to 1, alpha the opacity), so white sprites ("panel", "button", "circle") take the tint;
// the round icons ("sound_on", "names_on", "close", "check"...) keep their white symbol and take a
// coloured tint as their body's colour.
// Not here: fill amounts and clipping (UiRenderer), layout.
#pragma once

#include <imgui.h>

#include <string_view>

#include "platform/engine/Math.h"

namespace crumble::desktop {

// The font labels are drawn with: its face, and optionally the same glyphs thickened by
// `outlineRadius` font pixels (made by ImGuiBackend), which draws an outline in one pass.
struct LabelFont {
  ImFont* face = nullptr;  // null: ImGui's current font
  ImFont* outline = nullptr;
  float outlineRadius = 0.0f;
};

[[nodiscard]] bool IsKnownSprite(std::string_view name) noexcept;

// Draws `name` over [min, max]; `font` draws the number sprites.
void DrawSprite(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, Vec4 tint,
                const LabelFont& font);

// Colour helpers shared with the UI renderer.
[[nodiscard]] ImU32 ToImColor(Vec4 c) noexcept;
// Text with an outline about `outline` pixels wide: the thickened glyphs when the font has them
// (exact to within a third), else copies of the text offset all round.
void DrawOutlinedText(ImDrawList& list, const LabelFont& font, float size, ImVec2 pos, ImU32 color,
                      ImU32 outlineColor, float outline, std::string_view text);

}  // namespace crumble::desktop
