#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/desktop/AdOverlay.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/ImGuiBackend.h"
#include "platform/desktop/PointerInput.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"

namespace crumble::desktop {

namespace {

// Every canvas learns the screen it is shown on, for game code that places things where the player
// sees them.
void ShowCanvasesOn(World& world, Vec2 screen) {
  std::vector<Canvas*> canvases;
  world.FindObjectsOfType(canvases);
  for (Canvas* c : canvases) c->screenSize = screen;
}

using Clock = std::chrono::steady_clock;

void TrackKey(SteerKeys& keys, SDL_Scancode code, bool down) {
  switch (code) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
      keys.left = down;
      break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
      keys.right = down;
      break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
      keys.up = down;
      break;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S:
      keys.down = down;
      break;
    default:
      break;
  }
}

}  // namespace

bool DesktopRunner::DisplayAvailable() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool any = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return any;
}

int DesktopRunner::Run(World& world, const DesktopOptions& options) {
  const bool benchmark = options.benchmarkFrames > 0;
  // Start-up benchmarks ask for one line when the first frame is on screen (window opening included).
  const Clock::time_point runStart = Clock::now();
  const char* report = std::getenv("CRUMBLE_REPORT_STARTUP");
  const bool reportStartup = report && std::string(report) == "1";
  DesktopWindow window(options.title, options.width, options.height, options.vsync && !benchmark,
                       options.hiddenWindow);
  if (!window.ok()) {
    Warn("desktop: " + window.error());
    return 1;
  }
  int exitCode = 0;
  {
    // Everything that holds GL objects lives in this scope, so it goes before the context does.
    ImGuiBackend imgui;
    SceneRenderer scene;
    UiRenderer ui(imgui.labelFont(), imgui.fontPixels());
    PointerInput pointer(world);
    AdOverlay ad(imgui.labelFont());
    AudioDevice audio(options.sound && !benchmark);
    SteerKeys keys;

    if (options.firstScene >= 0) world.LoadSceneNow(options.firstScene);
    const double quitAfter = options.quitAfterSeconds >= 0 ? options.quitAfterSeconds
                                                           : (options.screenshotPath.empty() ? -1.0 : 3.0);
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    long frames = 0;
    bool paused = false;
    int width = 0, height = 0;

    for (;;) {
      window.DrawableSize(width, height);
      const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
      ShowCanvasesOn(world, screen);
      // Mouse positions come in window points; everything here works in drawable pixels (they differ
      // on high-density screens).
      int pointsW = width, pointsH = height;
      SDL_GetWindowSize(window.window(), &pointsW, &pointsH);
      const float sx = pointsW > 0 ? static_cast<float>(width) / static_cast<float>(pointsW) : 1.0f;
      const float sy = pointsH > 0 ? static_cast<float>(height) / static_cast<float>(pointsH) : 1.0f;
      const WindowEvents events = window.PollEvents([&](const SDL_Event& original) {
        SDL_Event e = original;
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
          e.button.x = static_cast<Sint32>(static_cast<float>(e.button.x) * sx);
          e.button.y = static_cast<Sint32>(static_cast<float>(e.button.y) * sy);
        } else if (e.type == SDL_MOUSEMOTION) {
          e.motion.x = static_cast<Sint32>(static_cast<float>(e.motion.x) * sx);
          e.motion.y = static_cast<Sint32>(static_cast<float>(e.motion.y) * sy);
        }
        // A showing ad owns the screen: the game's UI, its name field and joystick get none of the input
        // (ImGui still sees releases and motion, so nothing it saw pressed stays held).
        const bool adShowing = AdOverlay::Showing(world);
        if (!adShowing || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) imgui.ProcessEvent(e);
        switch (e.type) {
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
              const Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
              if (e.type == SDL_MOUSEBUTTONDOWN ? ad.Down(world, at, screen) : ad.Up(world, at, screen))
                return;
            }
            break;
          case SDL_MOUSEMOTION:
            if (adShowing) return;
            break;
          case SDL_KEYDOWN:
          case SDL_KEYUP:
            if (ad.Key(world, e.type == SDL_KEYDOWN, e.key.keysym.scancode)) return;
            break;
          default:
            break;
        }
        switch (e.type) {
          case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
              pointer.Down(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), screen);
            break;
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
              pointer.Up(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), screen);
            break;
          case SDL_MOUSEMOTION:
            pointer.Move(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), screen);
            break;
          case SDL_KEYDOWN:
          case SDL_KEYUP:
            if (!pointer.focusedField()) TrackKey(keys, e.key.keysym.scancode, e.type == SDL_KEYDOWN);
            break;
          default:
            break;
        }
      });
      if (events.pauseChanged && events.paused != paused) {
        paused = events.paused;
        world.SetApplicationPaused(paused);
      }
      if (events.quit || world.quitRequested() || (options.interrupted && *options.interrupted)) break;
      if (options.keepGoing && !options.keepGoing()) break;
      if (AdOverlay::Showing(world)) {
        pointer.Cancel();  // a joystick or button held when the ad came up is let go
        keys = {};
      }
      if (pointer.focusedField()) keys = {};
      pointer.Steer(keys);

      const Clock::time_point now = Clock::now();
      double delta = std::chrono::duration<double>(now - last).count();
      last = now;
      if (benchmark) delta = 1.0 / 60.0;
      const double elapsed = std::chrono::duration<double>(now - start).count();
      const bool lastFrame = (quitAfter >= 0 && elapsed >= quitAfter) ||
                             (benchmark && frames + 1 >= options.benchmarkFrames) ||
                             (options.frames > 0 && frames + 1 >= options.frames);

      if (options.beforeFrame) options.beforeFrame(world);
      world.Frame(delta, [&] {
        scene.Draw(world, width, height);
        imgui.NewFrame(width, height, static_cast<float>(delta));
        ui.Draw(world, scene.camera(), screen, [&scene](Vec3 p) { return scene.Hidden(p); }, &scene.labels());
        ad.Draw(world, screen);
        imgui.Render();
      });
      ui.ApplyFinishedEdits();
      audio.Pump(world, delta);
      ++frames;

      if (lastFrame && !options.screenshotPath.empty()) {
        if (!WriteScreenshot(options.screenshotPath, width, height)) exitCode = 1;
      }
      window.Swap();
      if (frames == 1 && reportStartup) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - runStart).count();
        Log("desktop: first frame after " + std::to_string(static_cast<long>(ms + 0.5)) + " ms");
      }
      if (lastFrame) break;
      if (benchmark) continue;
      if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      } else {
        // Where the swap does not wait for the display (no vsync, a virtual X server), cap the rate
        // rather than spin: nothing is gained past the screen's refresh.
        const auto spent = Clock::now() - now;
        constexpr auto kShortest = std::chrono::microseconds(1'000'000 / 144);
        if (spent < kShortest) std::this_thread::sleep_for(kShortest - spent);
      }
    }

    if (benchmark) {
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("fps=%.1f\n", seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
      std::fflush(stdout);
      const SceneStats& s = scene.stats();
      Log("desktop: last frame " + std::to_string(s.drawCalls) + " draw calls, " +
          std::to_string(s.instances) + " instances, " + std::to_string(s.triangles) + " triangles");
    }
  }
  if (options.shutdownWorld) world.Shutdown();
  return exitCode;
}

}  // namespace crumble::desktop
