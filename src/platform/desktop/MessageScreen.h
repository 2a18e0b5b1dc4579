// MessageScreen: a window that shows one message and an OK button, for what stops the program before
// it can start (its save directory in use by another running copy, a broken data file). A player who
// started the game from a desktop icon sees why it did not open, not only a line nobody reads.
//
// Closes on OK, Enter, Escape, a pad's A or B, or the window's close button; with `quitAfterSeconds`
// at or above zero, by itself after that much real time, writing `screenshotPath` first when one is
// set (with a path and no time: after 3 s, as the game's own window does).
// Not for the browser page, which never blocks in a loop of its own.
#pragma once

#include <string>

namespace crumble::desktop {

struct MessageScreenOptions {
  std::string title = "Crumble";
  std::string heading;  // a few words, large
  std::string message;  // the whole story, wrapped to the window
  int width = 540;      // window points
  int height = 960;
  double quitAfterSeconds = -1;
  std::string screenshotPath;
};

// False when no window could open (the reason on standard error) or the screenshot could not be
// written.
[[nodiscard]] bool ShowMessageScreen(const MessageScreenOptions& options);

}  // namespace crumble::desktop
