#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
#include "platform/desktop/WebPage.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace crumble::desktop {

namespace {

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

namespace {

// One run of the window: everything that lives while it is open, and one frame at a time. The desktop
// loops over Frame() itself; the browser calls it from its own frame callback.
class Session {
 public:
  Session(World& world, const DesktopOptions& options)
      : world_(world),
        options_(options),
        benchmark_(options.benchmarkFrames > 0),
        runStart_(Clock::now()),
        window_(options.title, options.width, options.height, options.vsync && !benchmark_,
                options.hiddenWindow) {
    const char* report = std::getenv("CRUMBLE_REPORT_STARTUP");
    reportStartup_ = report && std::string(report) == "1";
    if (!window_.ok()) return;
    // Everything that holds GL objects is made now that the context is current, and goes before it.
    parts_ = std::make_unique<Parts>(world, options.sound && !benchmark_);
    if (options.firstScene >= 0) world.LoadSceneNow(options.firstScene);
    quitAfter_ = options.quitAfterSeconds >= 0 ? options.quitAfterSeconds
                                               : (options.screenshotPath.empty() ? -1.0 : 3.0);
    start_ = last_ = Clock::now();
  }

  [[nodiscard]] bool ok() const { return window_.ok(); }
  [[nodiscard]] const std::string& error() const { return window_.error(); }
  [[nodiscard]] bool benchmark() const { return benchmark_; }
  [[nodiscard]] bool paused() const { return paused_; }
  [[nodiscard]] int exitCode() const { return exitCode_; }

  // The application's pause, from the window's focus or (in the browser) the page's visibility.
  void SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_.SetApplicationPaused(paused);
    if (!paused) last_ = Clock::now();  // the time away is no frame's time
  }

  // One frame: events, the world's frame, drawing, sound, the swap. False when the run is over.
  bool Frame();

  // After the last frame: the benchmark's figure, then the world's shutdown if asked.
  void Finish() {
    if (benchmark_) {
      const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
      std::printf("fps=%.1f\n", seconds > 0 ? static_cast<double>(frames_) / seconds : 0.0);
      std::fflush(stdout);
      const SceneStats& s = parts_->scene.stats();
      Log("desktop: last frame " + std::to_string(s.drawCalls) + " draw calls, " +
          std::to_string(s.instances) + " instances, " + std::to_string(s.triangles) + " triangles");
    }
    parts_.reset();
    if (options_.shutdownWorld) world_.Shutdown();
  }

  // How long to wait before the next frame on the desktop (the swap may not wait for the display).
  void WaitForNextFrame(Clock::time_point frameStart) const {
    if (benchmark_) return;
    if (paused_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      return;
    }
    // Where the swap does not wait for the display (no vsync, a virtual X server), cap the rate
    // rather than spin: nothing is gained past the screen's refresh.
    const auto spent = Clock::now() - frameStart;
    constexpr auto kShortest = std::chrono::microseconds(1'000'000 / 144);
    if (spent < kShortest) std::this_thread::sleep_for(kShortest - spent);
  }

  [[nodiscard]] Clock::time_point lastFrameStart() const { return last_; }

 private:
  struct Parts {
    Parts(World& world, bool sound) : ui(imgui.labelFont(), imgui.fontPixels()), pointer(world),
                                      ad(imgui.labelFont()), audio(sound) {}
    ImGuiBackend imgui;
    SceneRenderer scene;
    UiRenderer ui;
    PointerInput pointer;
    AdOverlay ad;
    AudioDevice audio;
    SteerKeys keys;
  };

  World& world_;
  const DesktopOptions options_;
  const bool benchmark_;
  const Clock::time_point runStart_;
  bool reportStartup_ = false;
  DesktopWindow window_;
  std::unique_ptr<Parts> parts_;
  double quitAfter_ = -1;
  Clock::time_point start_, last_;
  long frames_ = 0;
  bool paused_ = false;
  int exitCode_ = 0;
};

bool Session::Frame() {
  World& world = world_;
  const DesktopOptions& options = options_;
  ImGuiBackend& imgui = parts_->imgui;
  SceneRenderer& scene = parts_->scene;
  UiRenderer& ui = parts_->ui;
  PointerInput& pointer = parts_->pointer;
  AdOverlay& ad = parts_->ad;
  SteerKeys& keys = parts_->keys;

  int width = 0, height = 0;
  window_.DrawableSize(width, height);
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  // Mouse positions come in window points; everything here works in drawable pixels (they differ
  // on high-density screens).
  int pointsW = width, pointsH = height;
  SDL_GetWindowSize(window_.window(), &pointsW, &pointsH);
  const float sx = pointsW > 0 ? static_cast<float>(width) / static_cast<float>(pointsW) : 1.0f;
  const float sy = pointsH > 0 ? static_cast<float>(height) / static_cast<float>(pointsH) : 1.0f;
  const WindowEvents events = window_.PollEvents([&](const SDL_Event& original) {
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
  if (events.pauseChanged) SetPaused(events.paused);
  if (events.quit || world.quitRequested() || (options.interrupted && *options.interrupted)) return false;
  if (options.keepGoing && !options.keepGoing()) return false;
  if (AdOverlay::Showing(world)) {
    pointer.Cancel();  // a joystick or button held when the ad came up is let go
    keys = {};
  }
  if (pointer.focusedField()) keys = {};
  pointer.Steer(keys);

  const Clock::time_point now = Clock::now();
  double delta = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  if (benchmark_) delta = 1.0 / 60.0;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const bool lastFrame = (quitAfter_ >= 0 && elapsed >= quitAfter_) ||
                         (benchmark_ && frames_ + 1 >= options.benchmarkFrames) ||
                         (options.frames > 0 && frames_ + 1 >= options.frames);

  if (options.beforeFrame) options.beforeFrame(world);
  world.Frame(delta, [&] {
    scene.Draw(world, width, height);
    imgui.NewFrame(width, height, static_cast<float>(delta));
    ui.Draw(world, scene.camera(), screen, [&scene](Vec3 p) { return scene.Hidden(p); }, &scene.labels());
    ad.Draw(world, screen);
    imgui.Render();
  });
  ui.ApplyFinishedEdits();
  parts_->audio.Pump(world, delta);
  ++frames_;

  if (lastFrame && !options.screenshotPath.empty()) {
    if (!WriteScreenshot(options.screenshotPath, width, height)) exitCode_ = 1;
  }
  window_.Swap();
  if (frames_ == 1) {
    if (reportStartup_) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - runStart_).count();
      Log("desktop: first frame after " + std::to_string(static_cast<long>(ms + 0.5)) + " ms");
    }
    web::FirstFrameDrawn();
  }
  return !lastFrame;
}

}  // namespace

int DesktopRunner::Run(World& world, const DesktopOptions& options) {
  auto session = std::make_unique<Session>(world, options);
  if (!session->ok()) {
    Log("desktop: " + session->error());
    return 1;
  }
#ifdef __EMSCRIPTEN__
  // The page runs the frames: this call does not come back (see WebPage.h), the session lives on.
  Session* s = session.release();
  web::RunFrames(
      [s](bool stop) {
        if (!stop && s->Frame()) return true;
        s->Finish();
        delete s;
        return false;
      },
      [s](bool hidden) { s->SetPaused(hidden); }, s->benchmark());
#else
  for (;;) {
    const bool more = session->Frame();
    if (!more) break;
    session->WaitForNextFrame(session->lastFrameStart());
  }
  session->Finish();
  return session->exitCode();
#endif
}

}  // namespace crumble::desktop
