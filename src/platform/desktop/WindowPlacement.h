// WindowPlacement: where the player left the game's window, kept between launches in a small JSON
// file of the save directory (`window.json`: {"x":..,"y":..,"width":..,"height":..,"fullscreen":..}),
// with the display's one setting, "renderScale" (0.25 to 1), when the player chose one.
//
// The place and size are the window's when it was last windowed (in window points, SDL's units for
// placing windows), so leaving fullscreen comes back to them. Writing goes through a temporary file
// renamed over the old one, so a crash mid-write leaves the previous placement whole. A file that
// cannot be read as a placement is ignored with one log line, and the window opens at its default;
// a render scale out of its range is ignored alone (a log line), the place and size are kept.
// Not here: the profile (prefs.sqlite3), opening the window (DesktopWindow.h).
#pragma once

#include <filesystem>
#include <optional>

namespace crumble::desktop {

struct WindowPlacement {
  int x = 0, y = 0;
  int width = 540, height = 960;
  bool fullscreen = false;
  float renderScale = 0;  // the scene's share of the window's sides (SceneTarget.h); 0: automatic
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The placement in `file`; nullopt when there is none yet (silently) or it is damaged (a log line).
[[nodiscard]] std::optional<WindowPlacement> ReadWindowPlacement(const std::filesystem::path& file);
// Keeps `placement` in `file`; false (and a log line) when it could not be written.
bool WriteWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement);

}  // namespace crumble::desktop
