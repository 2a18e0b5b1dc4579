#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/desktop/AdOverlay.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GamepadInput.h"
#include "platform/desktop/ImGuiBackend.h"
#include "platform/desktop/KeyActions.h"
#include "platform/desktop/PointerInput.h"
#include "platform/desktop/SavingNotice.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SceneTarget.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/desktop/WebPage.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiKeys.h"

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
constexpr int kMostFramesPerLoop = 16;  // frames a replay or recording may step in one loop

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

// A remembered place that no display shows any more (a screen unplugged, resolution changed) is
// given up for the middle of the first screen, and a size larger than the screen's usable area is
// cut to it: a window the player cannot reach is worse than one in a new place.
void KeepOnScreen(SDL_Window* window) {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  // The top strip, where a title bar is grabbed, must be on a display.
  const SDL_Rect top{x, y, w, 32};
  int display = -1;
  for (int i = 0; i < SDL_GetNumVideoDisplays() && display < 0; ++i) {
    SDL_Rect bounds, seen;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&top, &bounds, &seen) && seen.w >= 64 &&
        seen.h >= 16)
      display = i;
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) == 0 && (w > usable.w || h > usable.h))
    SDL_SetWindowSize(window, std::min(w, usable.w), std::min(h, usable.h));
  if (display < 0) SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}
// The window the player left last time, unless the command line asked for a size.
std::optional<WindowPlacement> Remembered(const DesktopOptions& options) {
  return options.placementFile.empty() ? std::nullopt : ReadWindowPlacement(options.placementFile);
}

WindowPlacement PlacementToOpen(const DesktopOptions& options,
                                const std::optional<WindowPlacement>& remembered) {
  WindowPlacement placement{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                            false};
  if (remembered) {
    placement.x = remembered->x;
    placement.y = remembered->y;
    if (!options.sizeGiven) placement = *remembered;
  }
  return placement;
}

}  // namespace

bool DesktopRunner::DisplayAvailable() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Video stays started for the window that follows (its own start then costs nothing, and its
  // end still shuts everything down): starting it twice doubled the display connection's cost.
  if (SDL_GetNumVideoDisplays() > 0) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

namespace {

// The sound device and the pads start once the first frame is on screen. The desktop's swap shows
// it; a page's frame is shown only when its frame function has returned, and opening the browser's
// audio takes a good part of a frame, so there they start with the second frame.
#ifdef __EMSCRIPTEN__
constexpr long kDevicesAfterFrames = 2;
#else
constexpr long kDevicesAfterFrames = 1;
#endif

// One run of the window: everything that lives while it is open, and one frame at a time. The desktop
// loops over Frame() itself; the browser calls it from its own frame callback.
class Session {
 public:
  Session(World& world, const DesktopOptions& options)
      : world_(world),
        options_(options),
        benchmark_(options.benchmarkFrames > 0),
        runStart_(Clock::now()),
        remembered_(Remembered(options)),
        placement_(PlacementToOpen(options, remembered_)),
        window_(options.title, placement_.width, placement_.height, options.vsync && !benchmark_,
                options.hiddenWindow, placement_.x, placement_.y) {
    const char* report = std::getenv("CRUMBLE_REPORT_STARTUP");
    reportStartup_ = report && std::string(report) == "1";
    // A scale asked for wins and is kept; else the one kept, else automatic.
    placement_.renderScale =
        options.renderScale ? *options.renderScale : (remembered_ ? remembered_->renderScale : 0.0f);
    if (!window_.ok()) return;
    web::MarkStart("window");
    if (remembered_) KeepOnScreen(window_.window());
    if (placement_.fullscreen) window_.SetFullscreen(true);
    // Everything that holds GL objects is made now that the context is current, and goes before it.
    parts_ = std::make_unique<Parts>(world, options, options.sound && !benchmark_);
    web::MarkStart("renderers");
    if (options.firstScene >= 0) world.LoadSceneNow(options.firstScene);
    quitAfter_ = options.quitAfterSeconds >= 0 ? options.quitAfterSeconds
                                               : (options.screenshotPath.empty() ? -1.0 : 3.0);
    start_ = last_ = Clock::now();
  }

  [[nodiscard]] bool ok() const { return window_.ok(); }
  [[nodiscard]] const std::string& error() const { return window_.error(); }
  [[nodiscard]] bool paused() const { return paused_; }
  [[nodiscard]] int exitCode() const { return exitCode_; }

  // The application's pause, from the window's focus or (in the browser) the page's visibility.
  void SetPaused(bool paused) {
    if (paused == paused_ || !options_.pauseWhenAway) return;
    paused_ = paused;
    world_.SetApplicationPaused(paused);
    if (!paused) last_ = Clock::now();  // the time away is no frame's time
  }

  // One frame: events, the world's frame, drawing, sound, the swap. False when the run is over.
  bool Frame();

  // After the last frame: the benchmark's figure, then the world's shutdown if asked.
  void Finish() {
    ShowFinishedFrame();
    if (benchmark_) {
      const double seconds = std::chrono::duration<double>(Clock::now() - sceneStart_).count();
      std::printf("fps=%.1f\n",
                  sceneFrames_ > 0 && seconds > 0 ? static_cast<double>(sceneFrames_) / seconds : 0.0);
      std::fflush(stdout);
      const SceneStats& s = parts_->scene.stats();
      Log("desktop: last frame " + std::to_string(s.drawCalls) + " draw calls, " +
          std::to_string(s.instances) + " instances, " + std::to_string(s.triangles) +
          " triangles; vertices " + std::to_string(s.vertices[0]) + " tiles, " +
          std::to_string(s.vertices[1]) + " characters, " + std::to_string(s.vertices[2]) + " shadows, " +
          std::to_string(s.vertices[3]) + " scenery, " + std::to_string(s.vertices[4]) + " particles");
    }
    parts_.reset();
    placement_.fullscreen = window_.fullscreen();
    if (!options_.placementFile.empty() && placement_ != remembered_)
      WriteWindowPlacement(options_.placementFile, placement_);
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
  // This frame's events into the window, the ad, the UI and the steering; false when the run ends.
  bool TakeInput(Vec2 screen);
  void HandleEvent(const SDL_Event& event, Vec2 screen);
  // ImGui's share of an event, and whether a showing ad took it (nothing behind the ad sees it).
  bool HandleOverAd(const SDL_Event& event, Vec2 screen);
  // The world's frame or frames of `delta` seconds of the clock, the picture, the sound topped up.
  void Step(double delta, int width, int height);
  // Puts the frame finished last on screen, if it is not there yet.
  void ShowFinishedFrame() {
    if (!frameToShow_) return;
    frameToShow_ = false;
    window_.Swap();
  }

  struct Parts {
    Parts(World& world, const DesktopOptions& options, bool sound)
        : imgui(FontCache{options.fontCacheFile, options.version}),
          ui(imgui.labelFont(), imgui.fontPixels()),
          pointer(world),
          ad(imgui.labelFont()),
          audio(sound ? AudioStart::OnOpen : AudioStart::Silent),
          gamepad(false) {}
    ImGuiBackend imgui;
    SceneTarget target;
    SceneRenderer scene;
    UiRenderer ui;
    PointerInput pointer;
    AdOverlay ad;
    AudioDevice audio;
    GamepadInput gamepad;
    SteerKeys keys;
  };

  World& world_;
  const DesktopOptions options_;
  const bool benchmark_;
  const Clock::time_point runStart_;
  bool reportStartup_ = false;
  const std::optional<WindowPlacement> remembered_;
  WindowPlacement placement_;  // where the window is now, kept for the next launch
  DesktopWindow window_;
  std::unique_ptr<Parts> parts_;
  double quitAfter_ = -1;
  Clock::time_point start_, last_;
  long frames_ = 0;
  // The benchmark's figure counts the frames that draw the scene, from the start of the first one:
  // the splash's plain fill costs next to nothing and would flatter the frame rate of play.
  bool sceneDrawn_ = false;  // this frame drew the scene
  Clock::time_point sceneStart_;
  long sceneFrames_ = 0;
  bool paused_ = false;
  int exitCode_ = 0;
  // A finished frame the driver is still drawing. The swap that shows it waits for the driver, so it
  // comes as late as the next frame allows: after that frame's game step and the working out of its
  // scene, just before its first drawing, and meanwhile a software driver's threads draw.
  bool frameToShow_ = false;
};

// Mouse positions come in window points; everything here works in drawable pixels (they differ on
// high-density screens).
SDL_Event InPixels(const SDL_Event& original, Vec2 points, Vec2 screen) {
  SDL_Event e = original;
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    const Vec2 at =
        PointsToPixels(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), points, screen);
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
  } else if (e.type == SDL_MOUSEMOTION) {
    const Vec2 at =
        PointsToPixels(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), points, screen);
    e.motion.x = static_cast<Sint32>(at.x);
    e.motion.y = static_cast<Sint32>(at.y);
  }
  return e;
}

void Session::HandleEvent(const SDL_Event& e, Vec2 screen) {
  World& world = world_;
  if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && options_.onKey)
    options_.onKey(SDL_GetScancodeName(e.key.keysym.scancode));
  if (!options_.playerInput) return;
  // The window's own keys work over everything, an ad included.
  if (e.type == SDL_KEYDOWN && KeyActionOf(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0,
                                           false) == KeyAction::ToggleFullscreen) {
    window_.SetFullscreen(!window_.fullscreen());
    return;
  }
  if (const PadRequest pad = parts_->gamepad.Handle(e); pad != PadRequest::None) {
    // B and A are the pad's Escape and Enter: they close a showing ad as those do.
    if (AdOverlay::Showing(world))
      parts_->ad.Key(world, true, SDL_SCANCODE_ESCAPE);
    else if (pad == PadRequest::Back)
      PressBack(world);
    else
      PressConfirm(world);
    return;
  }
  if (HandleOverAd(e, screen)) return;
  PointerInput& pointer = parts_->pointer;
  // A touch screen's fingers come as finger events, each its own pointer; SDL also sends the first
  // finger as the mouse, which the pointer leaves to the fingers (ImGui and the ad still take it).
  const auto fingerAt = [screen](const SDL_TouchFingerEvent& f) {
    return Vec2(f.x * screen.x, f.y * screen.y);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        pointer.Down(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), screen);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        pointer.Up(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), screen);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pointer.Move(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), screen);
      break;
    case SDL_FINGERDOWN:
      if (!AdOverlay::Showing(world)) pointer.Down(fingerAt(e.tfinger), screen, e.tfinger.fingerId);
      break;
    case SDL_FINGERMOTION:
      pointer.Move(fingerAt(e.tfinger), screen, e.tfinger.fingerId);
      break;
    case SDL_FINGERUP:
      pointer.Up(fingerAt(e.tfinger), screen, e.tfinger.fingerId);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!pointer.focusedField()) TrackKey(parts_->keys, e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      if (e.type != SDL_KEYDOWN) break;
      switch (KeyActionOf(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0,
                          pointer.focusedField() != nullptr)) {
        case KeyAction::Back:
          PressBack(world);
          break;
        case KeyAction::Confirm:
          PressConfirm(world);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

bool Session::HandleOverAd(const SDL_Event& e, Vec2 screen) {
  World& world = world_;
  AdOverlay& ad = parts_->ad;
  // A showing ad owns the screen: the game's UI, its name field and joystick get none of the input
  // (ImGui still sees releases and motion, so nothing it saw pressed stays held).
  const bool adShowing = AdOverlay::Showing(world);
  if (!adShowing || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION) parts_->imgui.ProcessEvent(e);
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      {
        const Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        return e.type == SDL_MOUSEBUTTONDOWN ? ad.Down(world, at, screen) : ad.Up(world, at, screen);
      }
    case SDL_MOUSEMOTION:
      return adShowing;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return ad.Key(world, e.type == SDL_KEYDOWN, e.key.keysym.scancode);
    default:
      return false;
  }
}

bool Session::TakeInput(Vec2 screen) {
  World& world = world_;
  int pointsW = 0, pointsH = 0;
  SDL_GetWindowSize(window_.window(), &pointsW, &pointsH);
  const Vec2 points(static_cast<float>(pointsW), static_cast<float>(pointsH));
  const WindowEvents events = window_.PollEvents(
      [&](const SDL_Event& original) { HandleEvent(InPixels(original, points, screen), screen); });
  if (events.pauseChanged && options_.playerInput) SetPaused(events.paused);
  if (events.quit || world.quitRequested() || (options_.interrupted && *options_.interrupted)) return false;
  if (options_.keepGoing && !options_.keepGoing()) return false;
  PointerInput& pointer = parts_->pointer;
  SteerKeys& keys = parts_->keys;
  Vec2 pad = parts_->gamepad.stick();
  if (AdOverlay::Showing(world)) {
    pointer.Cancel();  // a joystick or button held when the ad came up is let go
    keys = {};
    pad = Vec2(0.0f);
  }
  if (pointer.focusedField()) keys = {};
  pointer.Steer(keys, pad);
  // The windowed place and size, to come back to after fullscreen and at the next launch.
  if (!window_.fullscreen() && !window_.minimised()) {
    SDL_GetWindowPosition(window_.window(), &placement_.x, &placement_.y);
    SDL_GetWindowSize(window_.window(), &placement_.width, &placement_.height);
  }
  return true;
}

void Session::Step(double delta, int width, int height) {
  World& world = world_;
  Parts& p = *parts_;
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  auto draw = [&] {
    // Under a full-screen opaque fill (the splash) the scene is not drawn at all and the fill is a
    // clear of the window: every pixel drawn before it would be painted over.
    const GameObject* fill = UiRenderer::ScreenFill(world, screen);
    sceneDrawn_ = !fill;
    if (fill) {
      ShowFinishedFrame();
      p.target.Fill(UiRenderer::FillColor(*fill));
    } else {
      const float asked = placement_.renderScale;
      const SceneTarget::Size drawn = p.target.Begin(
          width, height, ChooseRenderScale(width, height, asked > 0 ? std::optional(asked) : std::nullopt));
      p.scene.Draw(world, drawn.width, drawn.height, [this] { ShowFinishedFrame(); });
      p.target.End(width, height);
    }
    ShowFinishedFrame();  // in case nothing above drew
    p.imgui.NewFrame(width, height, static_cast<float>(delta));
    p.ui.Draw(
        world, fill ? nullptr : p.scene.camera(), screen, [&p](Vec3 at) { return p.scene.Hidden(at); },
        &p.scene.labels(), fill);
    p.ad.Draw(world, screen);
    DrawSavingNotice(world, screen, p.imgui.labelFont());
    p.imgui.Render();
  };
  if (options_.nextFrame) {
    // As many frames as nextFrame gives, each asked for after the one before has run (its input
    // comes just before it); the picture after the last.
    double frameSeconds = 0;
    for (int i = 0; i < kMostFramesPerLoop && options_.nextFrame(delta, i, frameSeconds); ++i) {
      if (options_.beforeFrame) options_.beforeFrame(world);
      world.Frame(frameSeconds);
      p.ui.ApplyFinishedEdits();
      p.audio.Pump(world, frameSeconds);
    }
    draw();
  } else {
    if (options_.beforeFrame) options_.beforeFrame(world);
    world.Frame(delta, draw);
    p.ui.ApplyFinishedEdits();
    p.audio.Pump(world, delta);
  }
}

bool Session::Frame() {
  const World::Scope current(world_);  // presses and keys reach the game before its frame runs
  int width = 0, height = 0;
  window_.DrawableSize(width, height);
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  ShowCanvasesOn(world_, screen);
  if (!TakeInput(screen)) return false;

  const Clock::time_point now = Clock::now();
  double delta = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  if (benchmark_) delta = 1.0 / 60.0;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const bool lastFrame = (quitAfter_ >= 0 && elapsed >= quitAfter_) ||
                         (benchmark_ && frames_ + 1 >= options_.benchmarkFrames) ||
                         (options_.frames > 0 && frames_ + 1 >= options_.frames);
  sceneDrawn_ = false;
  Step(delta, width, height);
  ++frames_;
  if (sceneDrawn_ && sceneFrames_++ == 0) sceneStart_ = now;

  if (lastFrame && !options_.screenshotPath.empty()) {
    if (!WriteScreenshot(options_.screenshotPath, width, height)) exitCode_ = 1;
  }
  // The first frame is shown at once (the sound starts once it is on screen), and so is the last.
#ifdef __EMSCRIPTEN__
  window_.Swap();
#else
  if (frames_ == 1 || lastFrame) {
    window_.Swap();
  } else {
    window_.Flush();
    frameToShow_ = true;
  }
#endif
  if (frames_ == 1) {
    if (reportStartup_) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - runStart_).count();
      // Straight to standard error, which the benchmark reads: the log reaches it only with --verbose.
      std::fprintf(stderr, "desktop: first frame after %ld ms\n", static_cast<long>(ms + 0.5));
      std::fflush(stderr);
    }
    web::FirstFrameDrawn();
  }
  if (frames_ == kDevicesAfterFrames) {
    parts_->audio.Open();  // with the first frame on screen, not before it
    parts_->gamepad.Start();
    parts_->scene.MakePrograms();  // the splash needs none of them
  }
  return !lastFrame;
}

}  // namespace

int DesktopRunner::Run(World& world, const DesktopOptions& options) {
  auto session = std::make_unique<Session>(world, options);
  if (!session->ok()) {
    Warn("desktop: " + session->error());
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
      [s](bool hidden) { s->SetPaused(hidden); });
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
