/*
 * Reads and flips the stored arena name, with each read checked against the known names.
 */
#include "content/ArenaChoice.h"

#include "platform/prefs/PrefsStore.h"

namespace crumble::content {

bool IsKnownArena(std::string_view name) noexcept {
  return name == kHexArena || name == kPathArena;
}

std::string ChosenArena(const PrefsStore& store, std::string_view fallback) {
  const std::string stored = store.GetString(kArenaKey);
  return IsKnownArena(stored) ? stored : std::string(fallback);
}

std::string ToggleArena(PrefsStore& store, std::string_view fallback) {
  // With nothing stored and "hex" as fallback, the first switch stores "path".
  const std::string next(ChosenArena(store, fallback) == kPathArena ? kHexArena : kPathArena);
  store.SetString(kArenaKey, next);
  return next;
}

}  // namespace crumble::content
