// Sprites: the game's sprite names and the recipe each is painted with (Rendering.h SpriteRecipe):
// which of the renderer's pictures, in which colour or with which text. A name may be written with
// the UI's "ui/" folder in front; any name starting "skin" is a character's head-and-shoulders
// portrait coloured from the name (the shop's cells show the real figure when the look is known).
// Not here: the pictures themselves (the desktop renderer's SpriteAtlas).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Rendering.h"
#include "platform/ui/Image.h"

namespace crumble::content {

// The recipe of `name`, or null for a name the game has no sprite of.
[[nodiscard]] std::shared_ptr<const SpriteRecipe> SpriteRecipeFor(std::string_view name);

// The sprite `name` with its recipe (none for an unknown name: it draws as a plain rounded rectangle).
[[nodiscard]] SpriteRef Sprite(const std::string& name);

// Every sprite name with a recipe of its own (the "skin" portraits aside), in the table's order.
[[nodiscard]] std::vector<std::string> SpriteNames();

}  // namespace crumble::content
