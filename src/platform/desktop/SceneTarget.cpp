/*
 * Lets the scene be drawn with fewer pixels than the window has, then stretched over it.
 * ChooseRenderScale picks the factor, Begin binds an offscreen framebuffer of the scaled size and
 * returns the size to draw at, and End draws that framebuffer's colour texture across the window.
 * When Begin returns the window's own size, nothing was bound and End does nothing. Begin comes
 * before the scene's drawing and End after it, in the same GL context.
 */
#include "platform/desktop/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace crumble::desktop {

namespace {

// One triangle past the window's corners; its texture coordinates run 0 to 1 across the window, so
// each window pixel samples the scene where the blit of the same sizes would.
const char* kScaleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kScaleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace

// Both sides are multiplied by the result, hence the square root: a window with four times
// kScaledScenePixels gets 0.5, unless kSmallestRenderScale is larger. An asked value skips the
// pixel count but is still clamped.
float ChooseRenderScale(int width, int height, std::optional<float> asked) noexcept {
  if (asked) return std::clamp(*asked, kSmallestRenderScale, 1.0f);
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (pixels <= kWholeScenePixels) return 1.0f;
  return std::max(kSmallestRenderScale, static_cast<float>(std::sqrt(kScaledScenePixels / pixels)));
}

SceneTarget::Size SceneTarget::Begin(int width, int height, float scale) {
  offscreen_ = false;
  // At least 1 each way, since a narrow side times a small scale can round to 0, which leaves the
  // framebuffer incomplete.
  drawn_ = {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
  if (refused_ || width <= 0 || height <= 0 || (drawn_.width >= width && drawn_.height >= height))
    return {width, height};
  // Storage is made anew only when the scaled size changes; the GL objects themselves are created
  // once and reused.
  if (drawn_.width != made_.width || drawn_.height != made_.height) {
    if (!framebuffer_) {
      framebuffer_ = MakeFramebuffer();
      color_ = MakeTexture();
      depth_ = MakeRenderbuffer();
      program_ = MakeProgram("scene scale-up", kScaleVertex, kScaleFragment);
      if (program_) {  // the scene's texture is always on unit 0: told once, not looked up each frame
        glUseProgram(program_.id());
        glUniform1i(glGetUniformLocation(program_.id(), "uScene"), 0);
      }
      triangle_ = MakeVertexArray();
    }
    glBindTexture(GL_TEXTURE_2D, color_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, drawn_.width, drawn_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not sample the scene.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, drawn_.width, drawn_.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.id());
    const bool complete = program_ && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      Log("desktop: the driver cannot draw the scene offscreen; it is drawn at the window's full size");
      // Remembered for good, so later calls return early instead of retrying and logging each
      // frame.
      refused_ = true;
      framebuffer_.Reset();
      color_.Reset();
      depth_.Reset();
      program_.Reset();
      triangle_.Reset();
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
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // Every window pixel is written as the scene has it: nothing left over from the scene's own state
  // may test, blend, clip or mask it.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_.id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_.id());
  glBindVertexArray(triangle_.id());
  // Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), covering the window without any vertex
  // buffer.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Clearing depth obeys this mask, so leaving it off would make the next depth clear do nothing.
  glDepthMask(GL_TRUE);
}

void SceneTarget::Fill(Vec4 color) {
  // Makes a following End return at once, so it cannot draw an old scene over the fill.
  offscreen_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // glClear is limited by the scissor box and colour mask, so both are lifted first.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(color.x, color.y, color.z, color.w);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace crumble::desktop
