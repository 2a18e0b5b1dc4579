// DesktopRunner: plays a World in a desktop window. The one entry point of the desktop front end.
//
//   crumble::desktop::DesktopOptions options;   // size, screenshot, benchmark...
//   return crumble::desktop::DesktopRunner().Run(world, options);
//
// Like the headless runner it loads `firstScene` before the first frame and shuts the world down
// (the quit callbacks run) when the run ends. Each frame: SDL events (window pause/quit, pointer and keys
// into the UI, or into the ad overlay while an ad shows: AdOverlay.h), the per-frame hook,
// World::Frame(realDelta, draw) where draw renders the 3D scene (at the render scale, SceneTarget.h; not
// at all under a full-screen opaque fill such as the splash, UiRenderer::ScreenFill, which is then a
// clear of the window), the UI at the window's full resolution and over them a showing ad,
// the audio device topped up, then the swap. Keys and pads: F11 or Alt+Enter toggles fullscreen;
// Escape, the Back key and a pad's B raise "back", Enter (outside a text field) and a pad's A
// "confirm" (UiKeys.h, KeyActions.h, GamepadInput.h); a pad's left stick steers like the arrow keys. The wall
// clock drives the frames, except in a benchmark, where every frame steps a fixed 1/60 s and runs
// unthrottled. Losing focus or being minimised pauses the application (World::SetApplicationPaused(true):
// game time stands still, the sound device pauses, the window still draws), coming back ends the pause;
// closing the window or World::Quit ends the run. Exit codes: 0 done, 1 no window could be opened (nothing
// ran: the caller may play headless instead) or the screenshot could not be written. With
// CRUMBLE_REPORT_STARTUP=1 in the environment one line "desktop: first frame after <ms> ms" (from Run,
// window opening included) goes to standard error after the first swap, for start-up benchmarks. Not here:
// the command line, setting up the game (the app does both).
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace crumble {
class World;
}

namespace crumble::desktop {

struct DesktopOptions {
  int width = 540;  // window size in pixels
  int height = 960;
  std::string title = "Crumble";
  // When set, a PNG of the window is written after `quitAfterSeconds` of real time, then the run ends.
  std::string screenshotPath;
  double quitAfterSeconds = -1;  // negative: no time limit (with a screenshot path: 3 s)
  // When positive: draw this many frames as fast as possible, print "fps=<frames per second>" on
  // standard output and end the run.
  long benchmarkFrames = 0;
  bool vsync = true;
  bool sound = true;          // false: no audio device (silent, no log line)
  bool hiddenWindow = false;  // tests: render without showing the window
  int firstScene = -1;        // the scene to load before the first frame; negative: none
  bool shutdownWorld = true;  // World::Shutdown when the run ends
  long frames = 0;            // positive: stop after this many frames
  // Losing the focus or being minimised pauses the application. Tests whose windows share a display
  // (and take the focus from one another) but time their steps by the game's clocks turn it off.
  bool pauseWhenAway = true;
  // Where the window's place and size are kept between launches (WindowPlacement.h); empty: nowhere.
  // The run opens where the file says and writes where it was left.
  std::filesystem::path placementFile;
  bool sizeGiven = false;  // width × height were asked for: they win over the remembered size
  // The share of the window's width and height the 3D scene is drawn at (SceneTarget.h): unset, the
  // one the placement file keeps; 0, chosen for the window's size (ChooseRenderScale); else 0.25 to 1.
  // A given one is kept in the placement file for the next launch.
  std::optional<float> renderScale;
  // Called before each frame's World::Frame (an autopilot, scripted input).
  std::function<void(World&)> beforeFrame;
  // Asked before every frame; false ends the run.
  std::function<bool()> keepGoing;
  // When set, decides the world's frames instead of the clock (replays, recordings): asked each loop
  // with the clock's seconds since the last loop and index 0, 1, 2 ... until it returns false; each
  // true steps one frame of frameSeconds at once, before the next ask (at most 16 a loop). The
  // picture is drawn after the loop's frames; none holds the world still and redraws it.
  std::function<bool(double clockSeconds, int index, double& frameSeconds)> nextFrame;
  // False: the pointer, keys, focus and ad taps reach nothing in the world (a replay brings its own).
  bool playerInput = true;
  // Told of every key pressed, by its SDL name ("Space", "Right", "2"), before anything else sees it.
  std::function<void(const char* key)> onKey;
  // Where the label font's baked atlas is kept between launches, and the version that made it (a
  // file of another version is built again); empty: built at every start, kept nowhere.
  std::filesystem::path fontCacheFile;
  std::string version;
  // Set to non-zero from a signal handler to end the run.
  const volatile std::sig_atomic_t* interrupted = nullptr;
};

class DesktopRunner {
 public:
  // Whether a window can be shown here (SDL's video starts and sees a display; it is left started
  // for the window). Ask before setting the game up, to choose between the desktop and headless (and
  // which audio drive to install).
  [[nodiscard]] static bool DisplayAvailable();

  // Runs until the window closes, the world quits, the time limit or the benchmark ends.
  [[nodiscard]] int Run(World& world, const DesktopOptions& options);
};

}  // namespace crumble::desktop
