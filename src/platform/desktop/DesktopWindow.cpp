/*
 * Opens an SDL window with a current OpenGL context, gives it a computed icon, and turns SDL's
 * event queue into pause and quit reports for the caller's loop. The constructor starts video,
 * then makes the window, then the context, and stops at the first failure with a message in
 * error_, so ok() has to be checked before the rest is used. PollEvents keeps focus and minimised
 * flags from the window events, and SetPaused reports a change when their combination flips.
 */
#include "platform/desktop/DesktopWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/GlApi.h"
#include "platform/engine/Log.h"

namespace crumble::desktop {

namespace {

// The window's icon, drawn here like every other picture of the game: a yellow hex tile on a
// turquoise disc.
void SetIcon(SDL_Window* window) {
  constexpr int kSize = 64;
  std::vector<std::uint32_t> pixels(kSize * kSize, 0);
  // Comes to 31.5, midway between pixels 31 and 32, so the picture is symmetric in its 64-pixel
  // square.
  const float c = (kSize - 1) * 0.5f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
      const float r = std::sqrt(dx * dx + dy * dy);
      // A pointy-topped hexagon: inside when within the apothem along all three axes.
      const float ax = std::abs(dx), ay = std::abs(dy);
      // The absolute values fold three axes into two tests; 0.5 and 0.8660254 are the cosine and
      // sine of 60 degrees. At dx 0.5, dy 20.5 this gives about 18, still bevel; at dx 20.5, dy
      // 0.5 it gives 20.5, already disc.
      const float hex = std::max(ax, ax * 0.5f + ay * 0.8660254f);
      std::uint32_t argb = 0;
      if (hex < 20.0f)
        argb = hex < 15.0f ? 0xFFFFCF3Au : 0xFFE0A020u;  // top face, then its bevel
      else if (r < 31.5f)
        argb = 0xFF35D0C6u;
      pixels[static_cast<std::size_t>(y * kSize + x)] = argb;
    }
  // The surface borrows the vector's memory instead of copying it, so pixels must outlive
  // SDL_FreeSurface below.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

DesktopWindow::DesktopWindow(const std::string& title, int width, int height, bool vsync, bool hidden, int x,
                             int y) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("cannot start SDL video: ") + SDL_GetError();
    return;
  }
#ifdef __EMSCRIPTEN__
  // The page's WebGL2: OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // SDL reads these attributes when it creates the window and context, so they all have to be set
  // before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  SetIcon(window_);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
    return;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  SDL_StartTextInput();
}

DesktopWindow::~DesktopWindow() {
  // The context goes before the window it was made for. Either may be null here, since a
  // constructor that stopped early still leaves an object to destroy.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // The window is the last SDL user: shutting SDL down also releases what it holds on D-Bus.
  SDL_Quit();
}

void DesktopWindow::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

void DesktopWindow::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log(std::string("desktop: cannot change fullscreen (") + SDL_GetError() + ")");
}

bool DesktopWindow::fullscreen() const noexcept {
  // The desktop mode is more than one bit and shares one with SDL_WINDOW_FULLSCREEN, so the whole
  // mask is compared; a plain non-zero test would also accept the other fullscreen mode.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Records only real changes. If the state flips twice in one pump, pauseChanged stays set and
// paused holds the last state.
void DesktopWindow::SetPaused(bool paused, WindowEvents& events) {
  if (paused == paused_) return;
  paused_ = paused;
  events.pauseChanged = true;
  events.paused = paused;
}

WindowEvents DesktopWindow::PollEvents(const std::function<void(const SDL_Event&)>& handle) {
  WindowEvents events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) events.quit = true;
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          events.quit = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          break;
        default:
          break;
      }
      // Both conditions must clear before the pause ends: a window restored without focus stays
      // paused until FOCUS_GAINED arrives.
      SetPaused(!focused_ || minimised_, events);
    }
    // Called after the window's own flags are updated, so the handler sees the new minimised
    // state.
    if (handle) handle(e);
  }
  return events;
}

void DesktopWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}

void DesktopWindow::Flush() {
  glFlush();
}

}  // namespace crumble::desktop
