/*
 * Maps sprite names to immutable painting recipes. The static table is the single source: on first
 * use it is turned into a book of shared recipe objects, and lookups hand out pointers into that
 * book, so references to the same name share one recipe. Sprite wraps a lookup in a SpriteRef, and
 * SpriteNames lists the table itself.
 */
#include "content/Sprites.h"

#include <utility>

namespace crumble::content {
namespace {

struct Named {
  // A view of a string literal, which lives as long as the program, so the book can keep it
  // without copying.
  std::string_view name;
  SpriteRecipe recipe;
};

using K = SpriteKind;

// The trophy tiers' metals, the shop's rarity colours and the countdown's digits.
const Named kSprites[] = {
    {"coin", {K::Coin}},
    {"sound_on", {K::Speaker}},
    {"sound_off", {K::SpeakerMuted}},
    {"names_on", {K::NameTag}},
    {"names_off", {K::NameTagOff}},
    {"trophy_bronze", {K::Cup, {0.86f, 0.55f, 0.3f, 1}}},
    {"trophy_silver", {K::Cup, {0.8f, 0.83f, 0.9f, 1}}},
    {"trophy_gold", {K::Cup, {1.0f, 0.8f, 0.15f, 1}}},
    {"trophy_platinum", {K::Cup, {0.55f, 0.92f, 0.86f, 1}}},
    {"trophy_diamond", {K::Cup, {0.5f, 0.75f, 1.0f, 1}}},
    {"dot_empty", {K::DotEmpty}},
    {"dot_full", {K::DotFull}},
    {"dot_green", {K::DotFull}},
    {"pill", {K::Pill}},
    {"card", {K::Card}},
    {"field", {K::Field}},
    {"bot", {K::BotHead}},
    {"splash", {K::Splash}},
    {"crown", {K::Crown}},
    {"frame_uncommon", {K::Frame, {0.45f, 0.85f, 0.4f, 1}}},
    {"frame_rare", {K::Frame, {0.3f, 0.65f, 1.0f, 1}}},
    {"frame_epic", {K::Frame, {0.7f, 0.4f, 1.0f, 1}}},
    {"frame_uncommon_active", {K::FrameActive, {0.45f, 0.85f, 0.4f, 1}}},
    {"frame_rare_active", {K::FrameActive, {0.3f, 0.65f, 1.0f, 1}}},
    {"frame_epic_active", {K::FrameActive, {0.7f, 0.4f, 1.0f, 1}}},
    {"badge", {K::Badge}},
    {"countdown_1", {K::BigText, {1.0f, 0.45f, 0.4f, 1}, "1"}},
    {"countdown_2", {K::BigText, {1.0f, 0.8f, 0.2f, 1}, "2"}},
    {"countdown_3", {K::BigText, {0.4f, 0.85f, 1.0f, 1}, "3"}},
    {"go", {K::BigText, {0.45f, 0.95f, 0.4f, 1}, "GO!"}},
    {"panel", {K::Panel}},
    {"button", {K::Button}},
    {"circle", {K::Circle}},
    {"ring", {K::Ring}},
    {"rounded", {K::Rounded}},
    {"close", {K::Close}},
    {"play", {K::Play}},
    {"video", {K::Video}},
    {"lock", {K::Lock}},
    {"check", {K::Check}},
    {"star", {K::Star}},
    {"gift", {K::Gift}},
    {"arrow_left", {K::ChevronLeft}},
    {"arrow_right", {K::ChevronRight}},
    {"joystick_base", {K::JoystickBase}},
    {"joystick_knob", {K::JoystickKnob}},
};

// Made once and shared by every SpriteRef of the name; never changed.
struct Book {
  // Kept in table order and searched from the front, so the first of two equal names would win.
  std::vector<std::pair<std::string_view, std::shared_ptr<const SpriteRecipe>>> entries;
  // One recipe serves all "skin" names; what tells them apart is the name carried in the
  // SpriteRef.
  std::shared_ptr<const SpriteRecipe> portrait =
      std::make_shared<const SpriteRecipe>(SpriteRecipe{K::Portrait});

  Book() {
    for (const Named& n : kSprites)
      entries.emplace_back(n.name, std::make_shared<const SpriteRecipe>(n.recipe));
  }
};

// Built on the first lookup; C++ makes this initialisation thread-safe.
const Book& TheBook() {
  static const Book book;
  return book;
}

}  // namespace

std::shared_ptr<const SpriteRecipe> SpriteRecipeFor(std::string_view name) {
  // Stripped before both tests below, so "ui/coin" finds "coin" and "ui/skin" names still reach
  // the portrait. Just one leading "ui/" is removed.
  if (name.starts_with("ui/")) name.remove_prefix(3);  // the UI's sprites may be named by folder
  const Book& book = TheBook();
  for (const auto& [known, recipe] : book.entries)
    if (known == name) return recipe;
  // Tested after the table, so an exact entry whose name begins with "skin" would take precedence
  // over the portrait.
  if (name.starts_with("skin")) return book.portrait;
  return nullptr;
}

// The reference keeps the name as the caller wrote it, with any "ui/" prefix; only the lookup
// ignores that prefix. For an unknown name the recipe is null.
SpriteRef Sprite(const std::string& name) {
  return SpriteRef{name, nullptr, SpriteRecipeFor(name)};
}

std::vector<std::string> SpriteNames() {
  std::vector<std::string> names;
  for (const Named& n : kSprites) names.emplace_back(n.name);
  return names;
}

}  // namespace crumble::content
