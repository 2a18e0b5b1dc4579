// Index
// [SECTION] Shaders
// [SECTION] Geometry
// [SECTION] Framing
// [SECTION] Rendering
// [SECTION] Drawing
#include "platform/desktop/PortraitRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/MeshBuilder.h"
#include "platform/desktop/MeshUse.h"
#include "platform/desktop/SpriteAtlas.h"

namespace crumble::desktop {

// ---------------------------------------------------------------------------------------------
// [SECTION] Shaders
// ---------------------------------------------------------------------------------------------
namespace {

// The scene's lighting (SceneRenderer.cpp): a sky/ground ambient and one warm sun, flat-shaded; no fog.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vColor;
void main() {
  vNormal = aNormal;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vColor;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, uSunDir), 0.0);
  vec3 ambient = mix(vec3(0.45, 0.42, 0.48), vec3(0.66, 0.72, 0.82), n.y * 0.5 + 0.5);
  fragColor = vec4(vColor * (ambient + vec3(1.0, 0.95, 0.85) * sun * 0.62), 1.0);
}
)";

// The resolved figure (premultiplied) over a dark ring round its silhouette, `uRadius` pixels wide.
const char* kOutlineVertex = R"(#version 330 core
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kOutlineFragment = R"(#version 330 core
uniform sampler2D uFigure;
uniform float uRadius;
uniform vec3 uInk;
out vec4 fragColor;
void main() {
  ivec2 size = textureSize(uFigure, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 figure = texelFetch(uFigure, p, 0);
  int r = int(ceil(uRadius));
  float ring = 0.0;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      float w = clamp(uRadius + 0.5 - length(vec2(dx, dy)), 0.0, 1.0);
      if (w <= 0.0) continue;
      ivec2 q = clamp(p + ivec2(dx, dy), ivec2(0), size - 1);
      ring = max(ring, texelFetch(uFigure, q, 0).a * w);
    }
  fragColor = figure + vec4(uInk * ring, ring) * (1.0 - figure.a);
}
)";

constexpr int kSamples = 4;             // multisampling of the figure pass, for smooth edges
constexpr float kOutlinePixels = 5.0f;  // of the picture's kPixels; cells show about a third of that
const Vec3 kInk(0.16f, 0.13f, 0.26f);   // the UI's outline colour
constexpr float kYawDegrees = 20.0f;    // the camera's turn from the front, towards the figure's right
constexpr float kPitchDegrees = 10.0f;  // and its height above the figure's middle
constexpr float kFieldOfView = 24.0f;   // degrees; narrow, so the figure keeps its proportions

// ---------------------------------------------------------------------------------------------
// [SECTION] Geometry
// ---------------------------------------------------------------------------------------------

struct PortraitVertex {
  Vec3 position;
  Vec3 normal;
  Vec3 color;
};

// Adds `mesh`'s triangles placed by `model`; `color` gives the colour of each part index.
template <class ColorOf>
void AddMesh(std::vector<PortraitVertex>& out, const Mesh& mesh, const Mat4& model, ColorOf color) {
  const MeshData data = BuildMesh(mesh);
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  for (const MeshVertex& v : data.vertices)
    out.push_back({Vec3(model * Vec4(v.position, 1.0f)), glm::normalize(normalMatrix * v.normal),
                   Vec3(color(v.part)) * v.tint});
}

// A character figure in its rest pose, its parts coloured from the slots as the scene colours them.
void AddFigure(std::vector<PortraitVertex>& out, const FigureShape& figure,
               const std::vector<MaterialRef>& slots) {
  const std::unique_ptr<FigureMotion> rest = figure.rig->NewMotion();
  rest->Advance(nullptr, 0.0f);
  std::vector<PosedPart> parts;
  // A few more facets than the crowded arena uses: the picture is a close-up.
  rest->Pose(FigureDetail::CloseUp, figure.height, parts);
  const FigureColors colors = ColorsOf(figure, slots);
  for (const PosedPart& p : parts) {
    const Vec4 c = colors.Of(p.color);
    AddMesh(out, **p.mesh, p.local, [c](float) { return c; });
  }
}

std::vector<PortraitVertex> BuildPortrait(const SpritePortrait& portrait) {
  std::vector<PortraitVertex> out;
  if (!portrait.mesh) return out;
  const Mesh& mesh = *portrait.mesh;
  switch (UseOf(mesh)) {
    case MeshUse::Figure:
      AddFigure(out, *mesh.figure(), portrait.materials);
      break;
    case MeshUse::Plain: {
      const Vec4 c0 = SlotColor(portrait.materials, 0), c1 = SlotColor(portrait.materials, 1);
      AddMesh(out, mesh, Mat4(1.0f), [c0, c1](float part) { return part > 0.5f ? c1 : c0; });
      break;
    }
    case MeshUse::Water:
    case MeshUse::None:
      break;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Framing
// ---------------------------------------------------------------------------------------------

struct Framing {
  Mat4 viewProj;
  Vec3 sun;  // towards the light, world units
};

// A camera in front of the figure and a little to its right and above, its lens shifted and sized so
// the figure's outline (and the ring round it) just fits the square picture.
Framing Frame(const std::vector<PortraitVertex>& vertices) {
  Vec3 lo(1e30f), hi(-1e30f);
  for (const PortraitVertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  const Vec3 centre = (lo + hi) * 0.5f;
  const float radius = std::max(glm::length(hi - lo) * 0.5f, 1e-3f);
  const float yaw = glm::radians(kYawDegrees), pitch = glm::radians(kPitchDegrees);
  // The world is left-handed with +z the figure's facing (FigurePose.h); the view rows are right, up
  // and back, as the game's Camera builds them.
  const Vec3 back(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  const Vec3 forward = -back;
  const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), forward));
  const Vec3 up = glm::cross(forward, right);
  const float distance = radius / std::sin(glm::radians(kFieldOfView) * 0.5f);
  const Vec3 eye = centre + back * distance;
  Mat4 view(1.0f);
  for (int i = 0; i < 3; ++i) {
    view[i][0] = right[i];
    view[i][1] = up[i];
    view[i][2] = back[i];
  }
  view[3][0] = -glm::dot(right, eye);
  view[3][1] = -glm::dot(up, eye);
  view[3][2] = -glm::dot(back, eye);

  // The figure's extent on a screen one unit in front of the eye.
  Vec2 smin(1e30f), smax(-1e30f);
  for (const PortraitVertex& v : vertices) {
    const Vec3 p = Vec3(view * Vec4(v.position, 1.0f));
    const Vec2 s = Vec2(p.x, p.y) / std::max(-p.z, 1e-3f);
    smin = glm::min(smin, s);
    smax = glm::max(smax, s);
  }
  const Vec2 mid = (smin + smax) * 0.5f;
  // Square, with room for the outline ring and a pixel to spare on every side.
  const float margin = 1.0f + 2.0f * (kOutlinePixels + 1.5f) / static_cast<float>(PortraitRenderer::kPixels);
  const float half = std::max(smax.x - smin.x, smax.y - smin.y) * 0.5f * margin;
  const float nearPlane = std::max(distance - radius * 1.05f, 1e-3f), farPlane = distance + radius * 1.05f;
  const Mat4 projection =
      glm::frustum((mid.x - half) * nearPlane, (mid.x + half) * nearPlane, (mid.y - half) * nearPlane,
                   (mid.y + half) * nearPlane, nearPlane, farPlane);
  // The scene's sun stands behind the arena's characters; here a light over the camera's left
  // shoulder shows the face, with the same warmth and strength.
  const Vec3 sun = glm::normalize(back * 0.55f - right * 0.45f + Vec3(0, 1, 0) * 0.75f);
  return {projection * view, sun};
}

// The GL state a picture's passes change, put back afterwards (the frame's drawing goes on).
struct SavedState {
  SavedState() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    blend = glIsEnabled(GL_BLEND);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
  }
  ~SavedState() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glDepthMask(depthMask);
    const auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_DEPTH_TEST, depthTest);
    set(GL_CULL_FACE, cull);
    set(GL_BLEND, blend);
    set(GL_SCISSOR_TEST, scissor);
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

  GLint drawFramebuffer = 0, readFramebuffer = 0, viewport[4] = {0, 0, 0, 0}, program = 0, vertexArray = 0,
        arrayBuffer = 0, activeTexture = GL_TEXTURE0, texture = 0;
  GLfloat clear[4] = {0, 0, 0, 0};
  GLboolean depthMask = GL_TRUE, depthTest = GL_FALSE, cull = GL_FALSE, blend = GL_FALSE, scissor = GL_FALSE;
};

// The draw list's blending around a picture: premultiplied while it is drawn, as it was after.
void BlendPremultiplied(const ImDrawList*, const ImDrawCmd* cmd) {
  auto* saved = static_cast<GLint*>(cmd->UserCallbackData);
  glGetIntegerv(GL_BLEND_SRC_RGB, &saved[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &saved[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &saved[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &saved[3]);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void BlendAsBefore(const ImDrawList*, const ImDrawCmd* cmd) {
  const auto* saved = static_cast<const GLint*>(cmd->UserCallbackData);
  glBlendFuncSeparate(static_cast<GLenum>(saved[0]), static_cast<GLenum>(saved[1]),
                      static_cast<GLenum>(saved[2]), static_cast<GLenum>(saved[3]));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Rendering
// ---------------------------------------------------------------------------------------------

bool PortraitRenderer::Ready() {
  if (!tried_) {
    tried_ = true;
    meshProgram_ = MakeProgram("portrait", kMeshVertex, kMeshFragment);
    outlineProgram_ = MakeProgram("portrait outline", kOutlineVertex, kOutlineFragment);
    emptyVao_ = MakeVertexArray();
  }
  return meshProgram_ && outlineProgram_;
}

std::optional<GLuint> PortraitRenderer::Picture(const SpriteRef& sprite) {
  auto it = pictures_.find(sprite.name);
  if (it == pictures_.end()) {
    // A shop opening asks for all its pictures at once; a few a frame keeps that frame short.
    if (const int frame = ImGui::GetFrameCount(); frame != frame_) {
      frame_ = frame;
      madeThisFrame_ = 0;
    }
    if (madeThisFrame_ >= kNewPerFrame) return std::nullopt;
    ++madeThisFrame_;
    it = pictures_.emplace(sprite.name, Ready() ? Render(*sprite.portrait) : GlTexture()).first;
  }
  return it->second.id();
}

GlTexture PortraitRenderer::Render(const SpritePortrait& portrait) {
  const std::vector<PortraitVertex> vertices = BuildPortrait(portrait);
  if (vertices.empty()) return {};
  const Framing framing = Frame(vertices);
  const SavedState saved;
  const GLsizei side = kPixels;

  // The figure, multisampled, then resolved: premultiplied colour over a clear background.
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  const GLsizei samples = std::min(kSamples, static_cast<int>(most));
  GlRenderbuffer color = MakeRenderbuffer(), depth = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, color.id());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, side, side);
  glBindRenderbuffer(GL_RENDERBUFFER, depth.id());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, side, side);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  GlFramebuffer sampled = MakeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, sampled.id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return {};

  GlBuffer buffer = MakeBuffer();
  GlVertexArray layout = MakeVertexArray();
  glBindVertexArray(layout.id());
  glBindBuffer(GL_ARRAY_BUFFER, buffer.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(PortraitVertex)),
               vertices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(PortraitVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(PortraitVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(PortraitVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(PortraitVertex, color)));

  glViewport(0, 0, side, side);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // closed shapes; the depth test alone sorts them
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(meshProgram_.id());
  glUniformMatrix4fv(glGetUniformLocation(meshProgram_.id(), "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(framing.viewProj));
  glUniform3fv(glGetUniformLocation(meshProgram_.id(), "uSunDir"), 1, glm::value_ptr(framing.sun));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));

  GlTexture figure = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, figure.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GlFramebuffer resolved = MakeFramebuffer();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.id());
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, figure.id(), 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sampled.id());
  glBlitFramebuffer(0, 0, side, side, 0, 0, side, side, GL_COLOR_BUFFER_BIT, GL_NEAREST);

  // The outline ring under it, into the picture, then its smaller sizes for small cells.
  GlTexture picture = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, picture.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GlFramebuffer outlined = MakeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, outlined.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.id(), 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return {};
  glDisable(GL_DEPTH_TEST);
  glUseProgram(outlineProgram_.id());
  glBindTexture(GL_TEXTURE_2D, figure.id());
  glUniform1i(glGetUniformLocation(outlineProgram_.id(), "uFigure"), 0);
  glUniform1f(glGetUniformLocation(outlineProgram_.id(), "uRadius"), kOutlinePixels);
  glUniform3fv(glGetUniformLocation(outlineProgram_.id(), "uInk"), 1, glm::value_ptr(kInk));
  glBindVertexArray(emptyVao_.id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, picture.id());
  glGenerateMipmap(GL_TEXTURE_2D);
  return picture;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------------------------

bool PortraitRenderer::Draw(ImDrawList& list, const SpriteRef& sprite, ImVec2 min, ImVec2 max, Vec4 tint) {
  if (!sprite.portrait) return false;
  const std::optional<GLuint> picture = Picture(sprite);
  if (!picture) return true;  // made in a coming frame; until then the image shows nothing
  const GLuint id = *picture;
  if (id == 0) return false;
  // Premultiplied, the tint's opacity scales the colour too.
  const Vec4 premultiplied(Vec3(tint) * tint.w, tint.w);
  list.AddCallback(BlendPremultiplied, savedBlend_);
  // GL's rows run bottom to top.
  list.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)), min, max, ImVec2(0, 1),
                ImVec2(1, 0), ToImColor(premultiplied));
  list.AddCallback(BlendAsBefore, savedBlend_);
  return true;
}

}  // namespace crumble::desktop
