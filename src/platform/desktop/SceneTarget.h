// SceneTarget: where the 3D scene is drawn when it is drawn at fewer pixels than the window's: an
// offscreen colour and depth buffer at `scale` of each side, scaled up over the whole window with a
// linear filter before the UI is drawn on top at the window's own resolution. On a large window the
// scene's cost (most of it per pixel on a software GL driver) then follows the scene's pixels, not
// the window's, while text and buttons stay crisp.
//
//   SceneTarget target;                       // with the GL context current; destroy it before
//   const Size s = target.Begin(w, h, scale); // the scene draws into s.width × s.height
//   scene.Draw(world, s.width, s.height);
//   target.End(w, h);                         // the window's framebuffer is bound again
//
// Scale 1 (or a buffer the driver refuses, logged once) draws straight into the window. The buffers
// are an RGBA8 texture and a DEPTH_COMPONENT24 renderbuffer, which OpenGL 3.3 and WebGL2 both have;
// they are made again only when the scene's size changes. The scaling up is one triangle over the
// window sampling the texture linearly: on a software driver it costs less than glBlitFramebuffer
// of the same sizes, and it looks the same. Not here: choosing the scale (ChooseRenderScale), drawing.
#pragma once

#include <optional>

#include "platform/desktop/GlObjects.h"
#include "platform/engine/Math.h"

namespace crumble::desktop {

// The automatic scale draws the scene whole in a window of up to twice the pixels of 540x960 (the
// size the game is laid out for), and past that brings it down to 540x960's pixels. Measured on a
// software driver at 1080x1920, a frame costs about as much CPU at scales 0.6 to 1 as drawing the
// scene whole (0.85 costs more: the scaling-up pass eats what the smaller scene saves); at 0.5 it
// costs a quarter less. So the scale drops straight to a size that pays, not a little below 1.
inline constexpr double kWholeScenePixels = 2.0 * 540 * 960;
inline constexpr double kScaledScenePixels = 540.0 * 960;
inline constexpr float kSmallestRenderScale = 0.25f;

// The scale the scene is drawn at in a window of `width` × `height` pixels: `asked` when given (kept
// within kSmallestRenderScale..1), else 1 up to kWholeScenePixels and, past it, the scale that brings
// the scene to kScaledScenePixels (never below kSmallestRenderScale).
[[nodiscard]] float ChooseRenderScale(int width, int height, std::optional<float> asked) noexcept;

class SceneTarget {
 public:
  struct Size {
    int width = 0, height = 0;
  };

  SceneTarget() = default;
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Binds what the scene of a `width` × `height` window at `scale` draws into; returns its size.
  Size Begin(int width, int height, float scale);
  // Scales what Begin bound up over the window's framebuffer and binds that; nothing at scale 1.
  void End(int width, int height);
  // No scene this frame (the UI hides all of it): the window's framebuffer is bound and cleared to
  // `color`, which costs a software driver far less than painting it.
  void Fill(Vec4 color);
  // Whether the last Begin drew offscreen.
  [[nodiscard]] bool offscreen() const noexcept { return offscreen_; }

 private:
  GlFramebuffer framebuffer_;
  GlTexture color_;
  GlRenderbuffer depth_;
  GlProgram program_;       // draws the scene's texture over the window
  GlVertexArray triangle_;  // no attributes: the triangle's corners come from the vertex index
  Size made_;               // the buffers' size; 0 × 0: none made yet
  Size drawn_;
  bool offscreen_ = false;
  bool refused_ = false;  // the driver would not make a complete target: draw into the window
};

}  // namespace crumble::desktop
