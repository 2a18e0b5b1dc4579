/*
 * Creates OpenGL objects and hands each one back in a move-only owner, so a GL context must
 * already be current. For a program, MakeProgram passes both stages through Compile, which adapts
 * the source with ForThisGl first, and then links them. A stage that fails yields 0, which
 * MakeProgram turns into an empty owner.
 */
#include "platform/desktop/GlObjects.h"

#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace crumble::desktop {

GlBuffer MakeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return GlBuffer(id);
}

GlVertexArray MakeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return GlVertexArray(id);
}

GlTexture MakeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return GlTexture(id);
}

GlFramebuffer MakeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return GlFramebuffer(id);
}

GlRenderbuffer MakeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return GlRenderbuffer(id);
}

namespace {
#ifdef __EMSCRIPTEN__
// WebGL2 reads GLSL ES 3.00: the same source with the version line swapped for ES's and a precision.
std::string ForThisGl(const char* source) {
  constexpr std::string_view kDesktop = "#version 330 core";
  std::string_view body(source);
  if (body.starts_with(kDesktop)) body.remove_prefix(kDesktop.size());
  // No newline after the last precision: the body still starts with the one that ended its version
  // line.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;" +
         std::string(body);
}
#else
std::string ForThisGl(const char* source) {
  return source;
}
#endif

GLuint Compile(const std::string& name, GLenum kind, const char* sourceText) {
  const std::string text = ForThisGl(sourceText);
  // Points into `text`, which must live until glShaderSource has copied it.
  const char* source = text.c_str();
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Zero-filled with a spare byte, so the message is terminated even when the log is empty
    // (length 0 gives 2 bytes).
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    Warn("desktop: shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
         " does not compile: " + text.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

GlProgram MakeProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return {};
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Still attached, the shaders are only marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to fit.
    char text[1024] = {};
    glGetProgramInfoLog(program, sizeof text - 1, nullptr, text);
    Warn("desktop: shader " + name + " does not link: " + text);
    glDeleteProgram(program);
    return {};
  }
  return GlProgram(program);
}

}  // namespace crumble::desktop
