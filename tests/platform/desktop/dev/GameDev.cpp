// desktop_game_dev: the game's own scenes in the desktop front end, before the app wires it in.
//   desktop_game_dev [--autoplay] [--size WxH] [--screenshot FILE] [--quit-after S]
//                    [--benchmark-frames N] [--click PATH S] (clicks the UI object at PATH after S s)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/Autopilot.h"
#include "content/GameSetup.h"
#include "platform/audio/AudioMixer.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

int main(int argc, char** argv) {
  using namespace crumble;
  desktop::DesktopOptions options;
  bool autoplay = false;
  std::string clickPath;
  double clickAt = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (key == "--autoplay") {
      autoplay = true;
      continue;
    }
    // Every option from here on takes a value, already read above, so it is skipped before the key
    // is compared.
    ++i;
    if (key == "--size")
      std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height);
    else if (key == "--screenshot")
      options.screenshotPath = value;
    else if (key == "--quit-after")
      options.quitAfterSeconds = std::atof(value.c_str());
    else if (key == "--benchmark-frames")
      options.benchmarkFrames = std::atol(value.c_str());
    else if (key == "--click" && i + 1 < argc) {
      // PATH is the current argument and the seconds are the next one. If the seconds are missing,
      // the condition fails and the option is reported as unknown.
      clickPath = value;
      clickAt = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "desktop_game_dev: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  World world(1);
  AudioMixer::Install(world, AudioDrive::Device);
  content::SetupOptions setup;
  // The source folder is a compile-time string, so the data is found whatever the working
  // directory.
  setup.dataDir = CRUMBLE_SOURCE_DIR "/data";
  const content::SetupResult ready = content::SetUpGame(world, setup);
  if (ready.exitCode != 0) {
    std::fprintf(stderr, "desktop_game_dev: %s\n", ready.error.c_str());
    return ready.exitCode;
  }
  options.firstScene = content::kFirstScene;
  // A benchmark gets the autopilot even without --autoplay, so that the measured frames show a
  // game being played.
  if (autoplay || options.benchmarkFrames > 0) {
    GameObject& pilot = world.CreateObject("Autopilot");
    // Without this the pilot would be destroyed when a scene is loaded.
    world.DontDestroyOnLoad(pilot);
    pilot.AddComponent<content::Autopilot>();
  }
  int step = 0;
  options.beforeFrame = [&](World& w) {
    // Steps 0 and 1 are the press and the release; after both, the callback does nothing more.
    if (clickAt < 0 || step >= 2 || w.time().realtimeSinceStartup() < clickAt) return;
    // The path is looked up on each call because the object may appear later, with its scene.
    // Until then the step stays put and the click waits, even past its time.
    GameObject* target = FindByPath(w, clickPath).object();
    if (!target) return;
    int width = options.width, height = options.height;
    // The rectangle is worked out in drawable pixels, with the requested size as fallback when no
    // GL window is current.
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &width, &height);
    const Rect r = target->GetComponent<RectTransform>()->WorldRect(Vec2(float(width), float(height)));
    SDL_Event e{};
    e.type = step == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(r.center().x);
    e.button.y = static_cast<int>(r.center().y);
    SDL_PushEvent(&e);
    ++step;
  };
  return desktop::DesktopRunner().Run(world, options);
}
