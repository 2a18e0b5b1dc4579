// The small builders every screen of the game is laid out with: rectangles anchored on their parent,
// images, outlined labels and buttons, in the game's palette. Positions and sizes are in canvas
// units (the 1080×1920 reference screen); anchors are fractions of the parent from its bottom-left.
#pragma once

#include <string>

#include "content/Sprites.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace crumble::content {

inline constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kInk{0.16f, 0.13f, 0.26f, 1.0f};
inline constexpr Vec4 kOutline{0.16f, 0.13f, 0.26f, 1.0f};
inline constexpr Vec4 kGreen{0.30f, 0.80f, 0.36f, 1.0f};
inline constexpr Vec4 kOrange{1.0f, 0.62f, 0.16f, 1.0f};
inline constexpr Vec4 kBlue{0.20f, 0.56f, 1.0f, 1.0f};
inline constexpr Vec4 kPurple{0.56f, 0.36f, 0.96f, 1.0f};
inline constexpr Vec4 kRed{1.0f, 0.27f, 0.33f, 1.0f};
inline constexpr Vec4 kGrey{0.62f, 0.65f, 0.72f, 1.0f};
inline constexpr Vec4 kShade{0.08f, 0.06f, 0.16f, 0.55f};
inline constexpr Vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};

// Draw order of the screens' root canvases, bottom to top: the menu and the round's layers, the end
// panels, the calendar, the shop (its NEW SKIN card shows over the calendar's claim), the rate prompt.
inline constexpr int kEndPanelsAbove = 1;
inline constexpr int kCalendarAbove = 2;
inline constexpr int kShopAbove = 3;
inline constexpr int kRatePromptAbove = 5;

// A root canvas of its own for a modal panel, scaled to Fit: the whole `reference` area (the panel
// with its margins, in reference pixels, centred) shows on a screen of any shape, portrait or
// landscape, while its full-screen layers still cover the whole screen. It draws `above` places
// above `screen`'s root canvas (0 when `screen` is under none).
GameObject& PanelCanvas(World& w, const std::string& name, const GameObject& screen, int above,
                        Vec2 reference);
// A fixed-size rectangle placed at `anchor` of its parent.
GameObject& Box(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size);
// A rectangle covering its parent, `margin` in from every edge.
GameObject& Layer(World& w, const std::string& name, GameObject& parent, float margin = 0.0f);
// The object's image: a sprite tinted by `color` (an empty sprite name draws a plain rectangle).
Image& Fill(GameObject& o, Vec4 color, const std::string& sprite = "ui/rounded");
// The object's bold label, outlined in the game's ink unless `outline` is false.
Text& Label(GameObject& o, std::string text, float size, Vec4 color = kWhite, bool outline = true);
// A raised button in `color` with, when given, a centred caption child named `captionName`.
Button& MakeButton(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, Vec4 color, const std::string& caption, float captionSize = 64.0f,
                   const std::string& captionName = "label");
// Puts a small mark (the sprite, `side` reference pixels square) at the left end of `button` and moves
// its caption (its first child) right to make room: "video" on buttons that play a video, "coin" on
// those that cost money. The mark is named `name` and takes no pointer.
void MarkButton(World& w, Button& button, const std::string& name, const std::string& sprite,
                float side = 72.0f);
// A button that is only its sprite, kept square inside its rectangle.
Button& IconButton(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, Vec4 color, const std::string& sprite);

}  // namespace crumble::content
