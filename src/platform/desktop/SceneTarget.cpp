#include "platform/desktop/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace crumble::desktop {

float ChooseRenderScale(int width, int height, std::optional<float> asked) noexcept {
  if (asked) return std::clamp(*asked, kSmallestRenderScale, 1.0f);
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (pixels <= kWholeScenePixels) return 1.0f;
  return std::max(kSmallestRenderScale, static_cast<float>(std::sqrt(kScaledScenePixels / pixels)));
}

SceneTarget::Size SceneTarget::Begin(int width, int height, float scale) {
  offscreen_ = false;
  drawn_ = {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
  if (refused_ || width <= 0 || height <= 0 || (drawn_.width >= width && drawn_.height >= height))
    return {width, height};
  if (drawn_.width != made_.width || drawn_.height != made_.height) {
    if (!framebuffer_) {
      framebuffer_ = MakeFramebuffer();
      color_ = MakeRenderbuffer();
      depth_ = MakeRenderbuffer();
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, drawn_.width, drawn_.height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, drawn_.width, drawn_.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.id());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      Log("desktop: the driver cannot draw the scene offscreen; it is drawn at the window's full size");
      refused_ = true;
      framebuffer_.Reset();
      color_.Reset();
      depth_.Reset();
      return {width, height};
    }
    made_ = drawn_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
  offscreen_ = true;
  return drawn_;
}

void SceneTarget::End(int width, int height) {
  if (!offscreen_) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The blit is clipped by the scissor box and writes only unmasked colours: neither may be left over.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(0, 0, drawn_.width, drawn_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTarget::Fill(Vec4 color) {
  offscreen_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(color.x, color.y, color.z, color.w);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace crumble::desktop
