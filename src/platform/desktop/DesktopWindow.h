// DesktopWindow: the SDL2 window with its OpenGL 3.3 core context, and the event pump.
//
// The window opens resizable at the asked size (pixels). PollEvents hands every SDL event to the
// caller after taking what belongs to the window itself: focus lost or minimised reports a pause,
// focus regained or restored the end of it, a close request a quit. Vsync is on unless asked off.
// Not here: input meaning (DesktopRunner), drawing.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace crumble::desktop {

struct WindowEvents {
  bool quit = false;
  // Set when the application's pause state changed during the pump, to `paused`.
  bool pauseChanged = false;
  bool paused = false;
};

class DesktopWindow {
 public:
  // Opens the window (`width` × `height` window points, at `x`, `y`: SDL_WINDOWPOS_CENTERED by
  // default); on failure ok() is false and error() says why (no display, no GL 3.3).
  DesktopWindow(const std::string& title, int width, int height, bool vsync, bool hidden = false,
                int x = SDL_WINDOWPOS_CENTERED, int y = SDL_WINDOWPOS_CENTERED);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  [[nodiscard]] bool ok() const noexcept { return context_ != nullptr; }
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  [[nodiscard]] SDL_Window* window() const noexcept { return window_; }

  // Drawable size in pixels (on a high-density screen larger than the window's size in points).
  void DrawableSize(int& width, int& height) const;
  // Fullscreen on the window's display at the desktop's resolution, or back to the window.
  void SetFullscreen(bool fullscreen);
  [[nodiscard]] bool fullscreen() const noexcept;
  [[nodiscard]] bool minimised() const noexcept { return minimised_; }
  // Takes every pending event; `handle` sees each one (the window's own included).
  WindowEvents PollEvents(const std::function<void(const SDL_Event&)>& handle);
  void Swap();
  // Hands what was drawn to the driver to finish, without waiting for it (a later Swap shows it).
  void Flush();

 private:
  void SetPaused(bool paused, WindowEvents& events);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
  bool paused_ = false;
  bool minimised_ = false;
  bool focused_ = true;
};

}  // namespace crumble::desktop
