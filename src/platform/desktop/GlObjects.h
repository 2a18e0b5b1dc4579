// GlObjects: RAII owners for the OpenGL objects the desktop renderer makes (buffers, vertex arrays,
// textures, shader programs, framebuffers and renderbuffers), and shader compilation.
//
// Every owner must be destroyed while the GL context that made it is current (the renderers are
// members of the runner and die before the window). Not here: state tracking, error queries.
#pragma once

#include <string>
#include <utility>

#include "platform/desktop/GlApi.h"

namespace crumble::desktop {

// One GL name with its delete function; movable, not copyable.
template <void (*Delete)(GLuint)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(GLuint id) noexcept : id_(id) {}
  ~GlName() { Reset(); }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  GlName(GlName&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  GlName& operator=(GlName&& o) noexcept {
    if (this != &o) {
      Reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  void Reset() noexcept {
    if (id_) Delete(id_);
    id_ = 0;
  }
  [[nodiscard]] GLuint id() const noexcept { return id_; }
  explicit operator bool() const noexcept { return id_ != 0; }

 private:
  GLuint id_ = 0;
};

namespace gl_detail {
inline void DeleteBuffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
inline void DeleteVertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
inline void DeleteTexture(GLuint id) {
  glDeleteTextures(1, &id);
}
inline void DeleteProgram(GLuint id) {
  glDeleteProgram(id);
}
inline void DeleteFramebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
inline void DeleteRenderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
}  // namespace gl_detail

using GlBuffer = GlName<gl_detail::DeleteBuffer>;
using GlVertexArray = GlName<gl_detail::DeleteVertexArray>;
using GlTexture = GlName<gl_detail::DeleteTexture>;
using GlProgram = GlName<gl_detail::DeleteProgram>;
using GlFramebuffer = GlName<gl_detail::DeleteFramebuffer>;
using GlRenderbuffer = GlName<gl_detail::DeleteRenderbuffer>;

[[nodiscard]] GlBuffer MakeBuffer();
[[nodiscard]] GlVertexArray MakeVertexArray();
[[nodiscard]] GlTexture MakeTexture();
[[nodiscard]] GlFramebuffer MakeFramebuffer();
[[nodiscard]] GlRenderbuffer MakeRenderbuffer();
// Compiles and links a GLSL 330 core program (in the browser: as GLSL ES 3.00, see GlApi.h); on failure logs
// the compiler's message under `name` and returns an empty program (drawing with it then does nothing).
[[nodiscard]] GlProgram MakeProgram(const std::string& name, const char* vertexSource,
                                    const char* fragmentSource);

}  // namespace crumble::desktop
