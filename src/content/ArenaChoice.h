// ArenaChoice: which arena the game scene lays, as the menu's switch beside the start button keeps it
// in the preference store. The key "Arena" holds the arena's name as a string, "hex" (the hexagon
// layers) or "path" (the path run); a missing or unknown value reads as the caller's fallback, so a
// damaged store never stops the game. The value is written the moment the switch is pressed.
// Not here: the switch's widget (the menu), reading the arenas' files (GameData, PathArenaContent).
#pragma once

#include <string>
#include <string_view>

namespace crumble {
class PrefsStore;
}

namespace crumble::content {

inline constexpr std::string_view kArenaKey = "Arena";
inline constexpr std::string_view kHexArena = "hex";
inline constexpr std::string_view kPathArena = "path";

[[nodiscard]] bool IsKnownArena(std::string_view name) noexcept;
// The stored choice, or `fallback` when none is stored or it names no known arena.
[[nodiscard]] std::string ChosenArena(const PrefsStore& store, std::string_view fallback);
// The switch: the other arena than the current choice, stored at once; returns it.
std::string ToggleArena(PrefsStore& store, std::string_view fallback);

}  // namespace crumble::content
