// desktop_dev: opens the desktop front end on the dev scene (DesktopDevScene.h), for looking at
// the renderer and the UI before the game's scenes exist.
//   desktop_dev [--size WxH] [--bots N] [--rings N] [--screenshot FILE] [--quit-after S] [--benchmark-frames
//   N]
//               [--closeup] [--no-menu] [--sprites] [--click-start S] [--focus-field S]   (presses and
//               releases the start button through SDL after S s)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../DesktopDevScene.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/ui/RectTransform.h"

int main(int argc, char** argv) {
  using namespace crumble;
  desktop::DesktopOptions options;
  int bots = 20, rings = 8;
  double clickAt = -1;
  bool closeup = false, noMenu = false, sprites = false;
  // As with clickAt, a negative time means the action was not asked for.
  double focusAt = -1;
  // Options come as a key and a value, hence the step of two; a bare flag takes one step back to
  // make up for having no value.
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i], value = i + 1 < argc ? argv[i + 1] : "";
    if (key == "--closeup" || key == "--no-menu" || key == "--sprites") {
      (key == "--closeup" ? closeup : key == "--sprites" ? sprites : noMenu) = true;
      --i;
      continue;
    }
    if (key == "--size")
      std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height);
    else if (key == "--rings")
      rings = std::atoi(value.c_str());
    else if (key == "--bots")
      bots = std::atoi(value.c_str());
    else if (key == "--screenshot")
      options.screenshotPath = value;
    else if (key == "--quit-after")
      options.quitAfterSeconds = std::atof(value.c_str());
    else if (key == "--benchmark-frames")
      options.benchmarkFrames = std::atol(value.c_str());
    else if (key == "--focus-field")
      focusAt = std::atof(value.c_str());
    else if (key == "--click-start")
      clickAt = std::atof(value.c_str());
    else {
      std::fprintf(stderr, "desktop_dev: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  World world(7);
  const desktop::dev::DevScene scene = desktop::dev::BuildDevScene(world, bots, rings);
  if (closeup) {
    GameObject* cam = world.Find("Main Camera");
    cam->transform().SetPosition(Vec3(0.0f, 4.5f, -6.5f));
    cam->transform().LookAt(Vec3(0.0f, 0.5f, 1.5f));
  }
  if (noMenu || sprites) scene.menu->SetActive(false);
  if (sprites) desktop::dev::BuildSpriteGallery(world);
  // A handle rather than a reference, because the button may be destroyed while the callback still
  // runs; get() then gives null.
  Handle<GameObject> start = scene.startButton->handle();
  int step = 0;
  int focusStep = 0;
  // Each action sends one event per call and counts it in its step, so a press and its release
  // come from separate calls. The lambda captures main's locals by reference, which is fine
  // because they outlive Run.
  options.beforeFrame = [&](World& w) {
    // Steps 0, 1 and 2 press, release and type. There is no return here, so the start click below
    // can proceed in the same call.
    if (focusAt >= 0 && focusStep < 3 && w.time().realtimeSinceStartup() > focusAt) {
      const Rect r =
          FindByPath(w, "nameField")
              .object()
              ->GetComponent<RectTransform>()
              ->WorldRect(Vec2(static_cast<float>(options.width), static_cast<float>(options.height)));
      SDL_Event e{};
      e.type = focusStep == 0 ? SDL_MOUSEBUTTONDOWN : focusStep == 1 ? SDL_MOUSEBUTTONUP : SDL_TEXTINPUT;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(r.center().x);
      e.button.y = static_cast<int>(r.center().y);
      // SDL_Event is a union: the text shares memory with the button fields, so it is written
      // after them.
      if (focusStep == 2) std::strcpy(e.text.text, "Zed");
      SDL_PushEvent(&e);
      ++focusStep;
    }
    // With --click-start 2, the button is pressed and released from 2 s on, and the joystick is
    // touched once 2.5 s have passed, which leaves the click time to take effect.
    if (clickAt >= 0 && step >= 2 && step < 4 && w.time().realtimeSinceStartup() > clickAt + 0.5) {
      // Then hold the joystick, pushed up and to the right.
      SDL_Event e{};
      if (step == 2) {
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 270;
        e.button.y = 760;
      } else {
        // The pointer moves from (270, 760) to (300, 710), 30 right and 50 up as screen y runs
        // down. No release follows, so the stick stays held.
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 300;
        e.motion.y = 710;
      }
      SDL_PushEvent(&e);
      ++step;
      return;
    }
    // Step 2 also ends up here while the half second before the joystick is running.
    if (clickAt < 0 || step >= 2 || w.time().realtimeSinceStartup() < clickAt) return;
    GameObject* button = start.get();
    if (!button) return;
    int width = options.width, height = options.height;
    // The button is laid out in the drawable's pixels, which can differ from the requested size;
    // that size is the fallback when no GL window is current.
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &width, &height);
    const Rect r = button->GetComponent<RectTransform>()->WorldRect(
        Vec2(static_cast<float>(width), static_cast<float>(height)));
    SDL_Event e{};
    e.type = step == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = step == 0 ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(r.center().x);
    e.button.y = static_cast<int>(r.center().y);
    SDL_PushEvent(&e);
    // The step advances after an event is pushed, so a call that found no button is tried again.
    ++step;
  };
  return desktop::DesktopRunner().Run(world, options);
}
