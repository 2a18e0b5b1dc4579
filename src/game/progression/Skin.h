// Skin: one record of the skins catalogue, and the rules both shop layouts share for it: the
// ownership keys in the preference store and the draw of a random skin not yet owned.
//
// A shop's list owns its records (shared_ptr); cells, the random-skin window and the calendar hold the
// same records, so a change of Bought through any of them is seen by all. Records are compared by
// identity, never by value.
// Store keys: "Skin<i>Bought" for the skin at catalogue index i (decimal, no leading zeros); only the
// value 1 means owned, and the shop only ever writes 1. Because the key holds the list position,
// reordering the catalogue moves ownership to other skins.
// Not here: prices and money (the shops), equipping (CharactersManager), the cells' looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace crumble {

class PrefsStore;
class Random;

// A skin's rarity.
enum class SkinType : std::int32_t { Uncommon = 0, Rare = 1, Epic = 2 };

struct Skin {
  SpriteRef Sprite;       // the skin's picture in the shop and in the random-skin window
  std::int32_t Cost = 0;  // price in money (the grid layout sells by it)
  bool Bought = false;    // owned; the catalogue's value is the initial one
  SkinType Type = SkinType::Uncommon;
  std::string meshName;  // the character look it puts on the player
};

using SkinList = std::vector<std::shared_ptr<Skin>>;

// "Skin" + index + "Bought".
[[nodiscard]] std::string SkinBoughtKey(std::size_t index);
// Marks owned every skin whose key holds 1; any other value leaves the record as it is.
void LoadBoughtSkins(const PrefsStore& prefs, const SkinList& skins);
// Marks owned, and writes 1 under the key of, every index whose record is `skin` itself.
void StoreSkinBought(PrefsStore* prefs, const SkinList& skins, const Skin& skin);
// Whether some skin of the list is not owned (in memory).
[[nodiscard]] bool AnySkinLeft(const SkinList& skins) noexcept;
// A uniform draw among the skins not owned, in catalogue order: among those of `preferred` when
// one of that rarity is left, else among all not owned. Null when every skin is owned (no draw).
[[nodiscard]] std::shared_ptr<Skin> DrawSkinNotOwned(Random& random, const SkinList& skins,
                                                     std::optional<SkinType> preferred = std::nullopt);

}  // namespace crumble
