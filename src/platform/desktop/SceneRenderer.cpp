// Index
// [SECTION] Shaders
// [SECTION] Meshes
// [SECTION] Collecting the scene
// [SECTION] Particles
// [SECTION] Culling and the line of sight
// [SECTION] Drawing
#include "platform/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>
#include <variant>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/MeshBuilder.h"
#include "platform/desktop/MeshUse.h"
#include "platform/desktop/ParticleEffects.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/World.h"
#include "platform/ui/WorldLabel.h"

namespace crumble::desktop {

// ---------------------------------------------------------------------------------------------
// [SECTION] Shaders
// ---------------------------------------------------------------------------------------------
namespace {

// The world frame is left-handed and the camera's view matrix mirrors it (Camera.h), so faces that
// are counter-clockwise from outside in world terms reach the screen clockwise.
constexpr GLenum kFrontFace = GL_CW;

// Every face is flat, so its light is the same at each of its corners: the lighting is worked out per
// vertex and each triangle keeps its last corner's ("flat"), which lets faces that meet share their
// corners (ShareCorners) and a tile be shaded at a third of the corners. The fog follows the distance
// and stays smooth across a face; the fragments only mix it in. Built twice: with the fog, and without
// it for batches that lie wholly nearer than where the fog starts (there it is exactly nothing, and
// a software driver spends a good part of each fragment interpolating and mixing it).
const char* kLitVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aTint;
layout(location = 3) in float aPart;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor0;
layout(location = 9) in vec4 iColor1;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
flat out vec4 vColor;
#ifdef FOG
uniform vec3 uEye;
uniform vec2 uFog;
out float vFog;
#endif
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iModel) * aNormal);
  vec4 base = aPart > 0.5 ? iColor1 : iColor0;
  float sun = max(dot(n, uSunDir), 0.0);
  vec3 ambient = mix(vec3(0.45, 0.42, 0.48), vec3(0.66, 0.72, 0.82), n.y * 0.5 + 0.5);
  vec3 c = base.rgb * aTint * (ambient + vec3(1.0, 0.95, 0.85) * sun * 0.62);
  vColor = vec4(c, base.a);
#ifdef FOG
  vFog = smoothstep(uFog.x, uFog.y, distance(w.xyz, uEye));
#endif
  gl_Position = uViewProj * w;
}
)";

const char* kLitFragmentBody = R"(
flat in vec4 vColor;
out vec4 fragColor;
#ifdef FOG
in float vFog;
uniform vec3 uHorizon;
void main() { fragColor = vec4(mix(vColor.rgb, uHorizon, vFog), vColor.a); }
#else
void main() { fragColor = vColor; }
#endif
)";

// The version line first (the browser's build swaps it for its own), then the fog's switch.
std::string LitSource(const char* body, bool fog) {
  return std::string("#version 330 core\n") + (fog ? "#define FOG 1\n" : "") + body;
}

// The ray through a pixel runs from its point on the near plane to its point on the far plane; each
// of those moves evenly across the screen, so their difference is worked out at the corners and
// only normalised per pixel.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float up = max(dir.y, 0.0);
  vec3 c = mix(uHorizon, uZenith, pow(up, 0.55));
  // The sun's disc (s to the 90th) and its glow (to the 8th) by squaring, which costs a few
  // multiplications where pow costs a logarithm and an exponential per pixel.
  float s = max(dot(dir, uSunDir), 0.0);
  float s2 = s * s, s8 = s2 * s2 * s2 * s2, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
  c += vec3(1.0, 0.95, 0.8) * (s64 * s16 * s8 * s2 * 0.6 + s8 * 0.12);
  fragColor = vec4(c, 1.0);
}
)";

// The water is lit per corner from the slope of its waves, and each triangle keeps the colour of one
// corner ("flat"), which gives the faceted low-poly sea for a fraction of per-fragment lighting. The
// fog stays smooth across the triangles, which grow large towards the horizon.
const char* kWaterVertex = R"(#version 330 core
layout(location = 0) in vec2 aXZ;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform float uTime;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec4 uColor;
uniform vec2 uFog;
flat out vec3 vColor;
out float vFog;
void main() {
  vec2 p = aXZ + uCenter.xz;
  float a = p.x * 0.21 + uTime * 1.3, b = p.y * 0.27 - uTime * 1.1, d = (p.x + p.y) * 0.5 + uTime * 2.0;
  float y = uCenter.y + 0.35 * sin(a) + 0.28 * sin(b) + 0.15 * sin(d);
  vec3 world = vec3(p.x, y, p.y);
  // The waves' slope along x and z (derivatives of the height above).
  float sx = 0.0735 * cos(a) + 0.075 * cos(d), sz = 0.0756 * cos(b) + 0.075 * cos(d);
  vec3 n = normalize(vec3(-sx, 1.0, -sz));
  vec3 view = normalize(uEye - world);
  vec3 sun = uSunDir;
  vec3 c = uColor.rgb * (0.72 + 0.38 * max(dot(n, sun), 0.0));
  float f = 1.0 - max(dot(n, view), 0.0);
  c = mix(c, uHorizon, f * f * f * 0.45);  // the Fresnel term, cubed
  // The highlight, to the 120th power by squaring.
  float g = max(dot(n, normalize(view + sun)), 0.0);
  float g8 = g * g * g * g * g * g * g * g, g32 = g8 * g8 * g8 * g8;
  c += vec3(1.0) * (g32 * g32 * g32 * g8 * g8 * g8 * 0.7);
  vColor = c;
  vFog = smoothstep(uFog.x, uFog.y * 1.6, distance(world, uEye));
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kWaterFragment = R"(#version 330 core
flat in vec3 vColor;
in float vFog;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vColor, uHorizon, vFog), 1.0); }
)";

// The largest stretch `model` gives any direction: what a bounding sphere's radius grows by.
float ScaleOf(const Mat4& model) {
  return std::sqrt(
      std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                glm::dot(Vec3(model[2]), Vec3(model[2]))}));
}

// Clip w: a corner this close is at or behind the camera.
constexpr float kNearestClip = 0.05f;

// A point in clip space on a screen of `screen` pixels, y down.
Vec2 ToScreen(const Vec4& clip, Vec2 screen) {
  return {(clip.x / clip.w * 0.5f + 0.5f) * screen.x, (0.5f - clip.y / clip.w * 0.5f) * screen.y};
}

// The box [lo, hi] through `m` (to clip space) on the screen: its extent in pixels and the clip w of
// its nearest corner; false when a corner is at or behind the camera.
bool BoxOnScreen(const Mat4& m, Vec3 lo, Vec3 hi, Vec2 screen, Vec2& min, Vec2& max, float& nearest) {
  min = Vec2(std::numeric_limits<float>::infinity());
  max = Vec2(-std::numeric_limits<float>::infinity());
  nearest = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 8; ++k) {
    const Vec4 clip = m * Vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1.0f);
    if (clip.w < kNearestClip) return false;
    nearest = std::min(nearest, clip.w);
    const Vec2 p = ToScreen(clip, screen);
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  return true;
}

GLint U(const GlProgram& p, const char* name) {
  return glGetUniformLocation(p.id(), name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Meshes
// ---------------------------------------------------------------------------------------------

void SceneRenderer::MakePrograms() {
  if (programsMade_) return;
  programsMade_ = true;
  litProgram_ =
      MakeProgram("lit", LitSource(kLitVertexBody, true).c_str(), LitSource(kLitFragmentBody, true).c_str());
  clearProgram_ = MakeProgram("lit without fog", LitSource(kLitVertexBody, false).c_str(),
                              LitSource(kLitFragmentBody, false).c_str());
  skyProgram_ = MakeProgram("sky", kSkyVertex, kSkyFragment);
  waterProgram_ = MakeProgram("water", kWaterVertex, kWaterFragment);
  // Looked up once: a browser's WebGL answers each lookup with a call out of WebAssembly.
  litUniforms_ = {U(litProgram_, "uViewProj"), U(litProgram_, "uSunDir"), U(litProgram_, "uEye"),
                  U(litProgram_, "uHorizon"), U(litProgram_, "uFog")};
  clearUniforms_ = {U(clearProgram_, "uViewProj"), U(clearProgram_, "uSunDir")};
  skyUniforms_ = {U(skyProgram_, "uInvViewProj"), U(skyProgram_, "uZenith"), U(skyProgram_, "uHorizon"),
                  U(skyProgram_, "uSunDir")};
  waterUniforms_ = {U(waterProgram_, "uViewProj"), U(waterProgram_, "uCenter"),  U(waterProgram_, "uTime"),
                    U(waterProgram_, "uEye"),      U(waterProgram_, "uHorizon"), U(waterProgram_, "uSunDir"),
                    U(waterProgram_, "uColor"),    U(waterProgram_, "uFog")};
}

SceneRenderer::SceneRenderer() {
  emptyVao_ = MakeVertexArray();
#ifndef __EMSCRIPTEN__
  glProvokingVertex(GL_LAST_VERTEX_CONVENTION);  // the corner a flat face takes its light from
#endif
  instanceBuffer_ = MakeBuffer();

  // Water: a square grid of triangles centred on the camera, finer near the middle; indexed, so each
  // corner's waves are worked out once. Its indices go block by block (kWaterBlock cells a side), so
  // the blocks in view are runs of the index buffer and the rest, half of it behind the camera, is
  // never shaded.
  constexpr int kCells = kWaterCells;
  std::vector<Vec2> grid;
  auto coord = [](int i) {
    const float t = static_cast<float>(i) / kCells * 2.0f - 1.0f;  // -1..1
    return kWaterReach * t * (0.35f + 0.65f * std::abs(t));
  };
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) grid.emplace_back(coord(x), coord(z));
  std::vector<std::uint16_t> cells;
  const auto corner = [](int x, int z) { return static_cast<std::uint16_t>(z * (kCells + 1) + x); };
  for (int bz = 0; bz < kCells; bz += kWaterBlock)
    for (int bx = 0; bx < kCells; bx += kWaterBlock) {
      waterBlocks_.push_back(
          {Vec2(coord(bx), coord(bz)), Vec2(coord(bx + kWaterBlock), coord(bz + kWaterBlock))});
      for (int z = bz; z < bz + kWaterBlock; ++z)
        for (int x = bx; x < bx + kWaterBlock; ++x)
          cells.insert(cells.end(), {corner(x, z), corner(x + 1, z), corner(x + 1, z + 1), corner(x, z),
                                     corner(x + 1, z + 1), corner(x, z + 1)});
    }
  water_.vao = MakeVertexArray();
  water_.vbo = MakeBuffer();
  water_.ibo = MakeBuffer();
  water_.indexCount = static_cast<int>(cells.size());
  glBindVertexArray(water_.vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, water_.vbo.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(Vec2)), grid.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, water_.ibo.id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * sizeof(std::uint16_t)),
               cells.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
  glBindVertexArray(0);

  particleCube_ = MakeMesh("particleCube", BoxShape{});
  particleBall_ = MakeMesh("particleBall", SphereShape{.radius = 0.5f, .segments = 6, .rings = 2});
  // Flat: only its top ever showed, and a see-through disc's every triangle is blended.
  shadowDisc_ = MakeMesh("shadow", DiscShape{.radius = 1.0f});
  particleFlake_ = MakeMesh("particleFlake", BoxShape{Vec3(1.0f, 0.12f, 0.6f)});
}

SceneRenderer::~SceneRenderer() = default;

SceneRenderer::GpuMesh* SceneRenderer::MeshForSignature(const Mesh& mesh) {
  std::string key = ShapeKey(mesh);
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second.get();
  const MeshData data = BuildMesh(mesh);
  auto gpu = std::make_unique<GpuMesh>();
  gpu->indexCount = static_cast<int>(data.vertices.size());
  gpu->indexCountFromAbove = gpu->indexCount - static_cast<int>(3 * data.undersideTriangles);
  if (data.undersideTriangles > 0) {
    const MeshVertex& last = data.vertices.back();  // ShareCorners keeps the order of the triangles
    gpu->undersidePoint = last.position;
    gpu->undersideNormal = last.normal;
  }
  gpu->boundsMin = data.boundsMin;
  gpu->boundsMax = data.boundsMax;
  gpu->center = (data.boundsMin + data.boundsMax) * 0.5f;
  gpu->radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
  gpu->corners = data.occluder;
  if (gpu->indexCount > 0) {
    const SharedMesh indexed = ShareCorners(data.vertices);
    gpu->vertexCount = static_cast<int>(indexed.vertices.size());
    std::vector<bool> shaded(indexed.vertices.size(), false);
    for (int i = 0; i < gpu->indexCountFromAbove; ++i)
      shaded[indexed.indices[static_cast<std::size_t>(i)]] = true;
    gpu->vertexCountFromAbove = static_cast<int>(std::count(shaded.begin(), shaded.end(), true));
    if (std::holds_alternative<HexPrismShape>(mesh.shape)) gpu->kind = DrawnKind::Tile;
    gpu->vao = MakeVertexArray();
    gpu->vbo = MakeBuffer();
    gpu->ibo = MakeBuffer();
    glBindVertexArray(gpu->vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexed.vertices.size() * sizeof(MeshVertex)),
                 indexed.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo.id());
    if (indexed.vertices.size() <= 0xFFFF) {
      const std::vector<std::uint16_t> shorts(indexed.indices.begin(), indexed.indices.end());
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t)),
                   shorts.data(), GL_STATIC_DRAW);
      gpu->indexType = GL_UNSIGNED_SHORT;
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(indexed.indices.size() * sizeof(std::uint32_t)),
                   indexed.indices.data(), GL_STATIC_DRAW);
      gpu->indexType = GL_UNSIGNED_INT;
    }
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, tint)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, part)));
    for (GLuint a = 4; a < 10; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
  }
  GpuMesh* raw = gpu.get();
  meshes_.emplace(std::move(key), std::move(gpu));
  return raw;
}

const SceneRenderer::MeshMemo* SceneRenderer::MemoFor(const MeshRef& mesh) {
  if (!mesh) return nullptr;
  auto it = memo_.find(mesh.get());
  // The same mesh, not a new one at a freed one's address: the same owner (no reference counting).
  if (it != memo_.end() && !it->second.mesh.owner_before(mesh) && !mesh.owner_before(it->second.mesh))
    return &it->second;
  const MeshUse use = desktop::UseOf(*mesh);
  GpuMesh* gpu = use == MeshUse::Plain ? MeshForSignature(*mesh) : nullptr;
  MeshMemo& memo = memo_[mesh.get()];
  memo = {mesh, gpu, use};
  return &memo;
}

SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const MeshRef& mesh) {
  const MeshMemo* memo = MemoFor(mesh);
  return memo ? memo->gpu : nullptr;
}

SceneRenderer::ComponentUse SceneRenderer::UseOf(const Component& component) {
  // One dynamic_cast per component type the world has, not four per component per frame.
  const std::type_info* type = &typeid(component);
  RecentUse& recent = recentUses_[(reinterpret_cast<std::uintptr_t>(type) >> 4) % recentUses_.size()];
  if (recent.type == type) return recent.use;
  auto [it, fresh] = componentUses_.try_emplace(type, ComponentUse::None);
  if (fresh) {
    if (dynamic_cast<const SkinnedMeshRenderer*>(&component))
      it->second = ComponentUse::Skinned;
    else if (dynamic_cast<const MeshRenderer*>(&component))
      it->second = ComponentUse::Mesh;
    else if (dynamic_cast<const ParticleSystem*>(&component))
      it->second = ComponentUse::Particles;
    else if (dynamic_cast<const Camera*>(&component))
      it->second = ComponentUse::Camera;
    else if (dynamic_cast<const WorldLabel*>(&component))
      it->second = ComponentUse::Label;
  }
  recent = {type, it->second};
  return it->second;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Collecting the scene
// ---------------------------------------------------------------------------------------------

std::size_t SceneRenderer::BatchOf(GpuMesh* mesh, bool transparent) {
  const int k = transparent ? 1 : 0;
  if (mesh->batchFrame[k] != drawCount_) {
    mesh->batchFrame[k] = drawCount_;
    mesh->batch[k] = batches_.size();
    batches_.push_back({mesh, transparent, {}});
    // The instances go into a store an earlier frame's batch left, so a frame allocates nothing new.
    if (!spareInstances_.empty()) {
      batches_.back().instances.swap(spareInstances_.back());
      spareInstances_.pop_back();
    }
  }
  return mesh->batch[k];
}

void SceneRenderer::Add(GpuMesh* mesh, const Mat4& model, Vec4 c0, Vec4 c1) {
  if (!mesh || mesh->indexCount == 0) return;
  const bool transparent = c0.w < 0.999f || c1.w < 0.999f;
  batches_[BatchOf(mesh, transparent)].instances.push_back({model, c0, c1});
}

void SceneRenderer::AddFigure(const GameObject& object, const FigureShape& figure,
                              const std::vector<MaterialRef>& slots, std::int64_t frame, float dt) {
  const Animator* animator = object.GetComponentInParent<Animator>();
  if (!animator) animator = object.GetComponentInChildren<Animator>();
  FigureMemo& memo =
      figures_[animator ? static_cast<const void*>(animator) : static_cast<const void*>(&object)];
  if (memo.rig != figure.rig.get()) {  // a new character, or one that changed its body
    memo.motion = figure.rig->NewMotion();
    memo.rig = figure.rig.get();
    memo.lastFrame = 0;
  }
  if (memo.lastFrame != frame) {
    memo.motion->Advance(animator, dt);
    memo.lastFrame = frame;
  }
  const Mat4& world = object.transform().localToWorld();
  figureFeet_.push_back(Vec3(world[3]));
  // One under 40 pixels tall on the last frame's screen is built of fewer facets, and stays so until
  // it stands 44 tall, so that one walking at that distance does not flicker between the two.
  const float pixels = figure.height * pixelsPerUnit_ / std::max(glm::distance(Vec3(world[3]), eye_), 1e-3f);
  memo.far = pixelsPerUnit_ > 0.0f && pixels < (memo.far ? 44.0f : 40.0f);
  partScratch_.clear();
  memo.motion->Pose(memo.far ? FigureDetail::Far : FigureDetail::Crowd, figure.height, partScratch_);

  const FigureColors colors = ColorsOf(figure, slots);
  // A soft round shadow at the feet while they are on the ground.
  // A disc of radius 1 scaled to the feet, where a 0.01-thick cylinder 0.015 up had its top.
  const float shadowScale = figure.height * 0.28f;
  AddShadow(world * glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 0.015f + 0.005f * shadowScale, 0)),
                               Vec3(shadowScale)),
            (1.0f - memo.motion->airWeight()) * 0.3f);
  for (const PosedPart& p : partScratch_) {
    const Vec4 c = colors.Of(p.color);
    GpuMesh* mesh = MeshFor(*p.mesh);
    if (mesh) mesh->kind = DrawnKind::Character;
    Add(mesh, world * p.local, c, c);
  }
}

void SceneRenderer::AddShadow(const Mat4& objectToWorld, float strength) {
  if (strength <= 0.01f) return;
  // Flattened to the ground whatever the object's tilt, so a leaning runner keeps a round shadow.
  Mat4 m(1.0f);
  const Vec3 x(objectToWorld[0]), z(objectToWorld[2]);
  m[0] = Vec4(glm::length(x), 0, 0, 0);
  m[1] = Vec4(0, 1, 0, 0);
  m[2] = Vec4(0, 0, glm::length(z), 0);
  m[3] = objectToWorld[3];
  const Vec4 c(0.12f, 0.1f, 0.16f, strength);
  GpuMesh* disc = MeshFor(shadowDisc_);
  if (disc) disc->kind = DrawnKind::Shadow;
  Add(disc, m, c, c);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Particles
// ---------------------------------------------------------------------------------------------

void SceneRenderer::AddParticles(const ParticleSystem& ps, float now) {
  particleScratch_.clear();
  EmitParticles(ps, now, particleScratch_);
  GpuMesh* meshes[3] = {MeshFor(particleBall_), MeshFor(particleCube_), MeshFor(particleFlake_)};
  for (GpuMesh* mesh : meshes)
    if (mesh) mesh->kind = DrawnKind::Particle;
  for (const Particle& p : particleScratch_)
    Add(meshes[static_cast<int>(p.shape)], p.model, p.color, p.color);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Culling and the line of sight
// ---------------------------------------------------------------------------------------------

void SceneRenderer::Cull(const Mat4& viewProj, int width, int height) {
  // The six planes of the view volume (left, right, bottom, top, near, far), pointing inwards, from
  // the rows of the projection: a point is inside where all six are positive.
  const Mat4 t = glm::transpose(viewProj);
  Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : planes) p /= glm::length(Vec3(p));
  const auto visible = [&planes](const GpuMesh& mesh, const Mat4& model) {
    const Vec3 c = Vec3(model * Vec4(mesh.center, 1.0f));
    const float scale = std::sqrt(
        std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                  glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    const float r = mesh.radius * scale;
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  };
  const Vec3 eye = eye_;
  // Whether the camera sees the underside of an instance: it is on the outer side of its plane.
  const auto seesUnderside = [&eye](const GpuMesh& mesh, const Mat4& model) {
    if (mesh.undersideNormal == Vec3(0.0f)) return true;
    const Vec3 point = Vec3(model * Vec4(mesh.undersidePoint, 1.0f));
    const Vec3 normal = glm::inverseTranspose(glm::mat3(model)) * mesh.undersideNormal;
    return glm::dot(eye - point, normal) > 0.0f;
  };
  for (Batch& b : batches_)
    std::erase_if(b.instances, [&](const Instance& i) { return !visible(*b.mesh, i.model); });
  CullHidden(viewProj, width, height);
  for (Batch& b : batches_) {
    // Those that show their underside first (drawn whole), then the rest. Within each, opaque things
    // near to far, so the depth test turns away what they cover before it is shaded; see-through ones
    // far to near, so each blends over what lies behind it. Ties keep the order they came in. Each
    // instance's key is worked out once and the instances moved once, into a kept buffer.
    drawOrder_.clear();
    b.fromBelow = 0;
    b.reach = 0.0f;
    for (std::size_t i = 0; i < b.instances.size(); ++i) {
      const Mat4& model = b.instances[i].model;
      const Vec3 d = Vec3(model[3]) - eye;
      b.reach = std::max(b.reach, glm::distance(Vec3(model * Vec4(b.mesh->center, 1.0f)), eye) +
                                      b.mesh->radius * ScaleOf(model));
      const bool below = seesUnderside(*b.mesh, model);
      b.fromBelow += below ? 1 : 0;
      drawOrder_.push_back(
          {below ? 0u : 1u, b.transparent ? -glm::dot(d, d) : glm::dot(d, d), static_cast<std::uint32_t>(i)});
    }
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const DrawKey& x, const DrawKey& y) {
      if (x.group != y.group) return x.group < y.group;
      if (x.distance != y.distance) return x.distance < y.distance;
      return x.index < y.index;
    });
    orderedScratch_.clear();
    for (const DrawKey& k : drawOrder_) orderedScratch_.push_back(b.instances[k.index]);
    b.instances.swap(orderedScratch_);
  }
  // What is out of view cannot stand between the camera and a label on screen.
  std::erase_if(occluders_, [&](const Occluder& o) { return !visible(*o.mesh, o.model); });
}

void SceneRenderer::CullHidden(const Mat4& viewProj, int width, int height) {
  // A sample every two pixels of a screen of up to 1439 rows, coarser above that (one every
  // height / 480): what shows through a crack is a matter of its size on screen, and a larger screen
  // draws it larger.
  occlusion_.Reset(width, height, std::max(2, height / 480));
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  occlusionScreen_ = screen;
  // The solids that hide others are the scenery's (the floor's tiles, the walls): the characters'
  // small parts, each a convex shape of its own, hide next to nothing and were most of the work.
  sceneryBatches_.assign(batches_.size(), false);
  for (const Occluder& o : occluders_)
    if (o.mesh->batchFrame[0] == drawCount_) sceneryBatches_[o.mesh->batch[0]] = true;
  // Every opaque instance's box on screen, once.
  boxScratch_.clear();
  occluderOrder_.clear();
  for (std::size_t bi = 0; bi < batches_.size(); ++bi) {
    const Batch& b = batches_[bi];
    if (b.transparent) continue;
    const bool hides = sceneryBatches_[bi] && !b.mesh->corners.empty();
    for (std::size_t ii = 0; ii < b.instances.size(); ++ii) {
      const Mat4& model = b.instances[ii].model;
      ScreenBox box{};
      box.batch = static_cast<std::uint32_t>(bi);
      box.instance = static_cast<std::uint32_t>(ii);
      box.onScreen = BoxOnScreen(viewProj * model, b.mesh->boundsMin, b.mesh->boundsMax, screen, box.min,
                                 box.max, box.nearest);
      if (hides) {
        const Vec3 d = Vec3(model[3]) - eye_;
        occluderOrder_.emplace_back(glm::dot(d, d), static_cast<std::uint32_t>(boxScratch_.size()));
      }
      boxScratch_.push_back(box);
    }
  }
  // The solids near to far: one already hidden by nearer ones when its turn comes covers nothing
  // they do not (the grid only ever gets nearer), so it is left out, and out of the frame.
  std::sort(occluderOrder_.begin(), occluderOrder_.end());
  bool any = false;
  for (const auto& [distance2, index] : occluderOrder_) {
    ScreenBox& box = boxScratch_[index];
    if (box.onScreen && occlusion_.Hidden(box.min, box.max, box.nearest)) {
      box.hidden = true;
      continue;
    }
    const Batch& b = batches_[box.batch];
    const Mat4 m = viewProj * b.instances[box.instance].model;
    cornerScratch_.clear();
    float farthest = 0.0f;
    bool behind = false;
    for (const Vec3& c : b.mesh->corners) {
      const Vec4 clip = m * Vec4(c, 1.0f);
      if (clip.w < kNearestClip) {
        behind = true;
        break;
      }
      farthest = std::max(farthest, clip.w);
      cornerScratch_.push_back(ToScreen(clip, screen));
    }
    if (behind) continue;
    occlusion_.AddConvex(cornerScratch_, farthest);
    any = true;
  }
  if (!any) return;
  std::size_t at = 0;
  for (Batch& b : batches_) {
    if (b.transparent) continue;
    std::erase_if(b.instances, [&](const Instance&) {
      const ScreenBox& box = boxScratch_[at++];
      return box.hidden || (box.onScreen && occlusion_.Hidden(box.min, box.max, box.nearest));
    });
  }
}

void SceneRenderer::ClearSightOfSubject() {
  // The subject: the character closest to the camera's centre line, if one stands on it.
  const Vec3 forward = glm::normalize(camera_->transform().forward());
  const Vec3* subject = nullptr;
  float best = 0.6f;  // world units off the line; a following camera keeps its target on it
  for (const Vec3& feet : figureFeet_) {
    const float along = glm::dot(feet - eye_, forward);
    if (along <= 0.0f) continue;
    const float off = glm::length(feet - eye_ - forward * along);
    if (off < best) {
      best = off;
      subject = &feet;
    }
  }
  if (!subject) return;

  // The line of sight ends at the chest. Around it a cone from the camera, so the clearing keeps one
  // size on screen however far the things in the way are; it starts above the subject's head. What
  // reaches into the cone fades, fully where it covers the middle (about the subject's size).
  constexpr float kChest = 0.8f, kAboveHead = 1.6f, kRise = 0.5f;
  constexpr float kOwnRoom = 2.0f;  // along the line short of the subject: its own marker, its hat
  constexpr float kClear = 0.06f, kSoftEdge = 0.08f;  // radians off the line: clear, then fading
  constexpr float kSeeThrough = 0.25f;                // opacity of what is right in the way
  const Vec3 target = *subject + Vec3(0.0f, kChest, 0.0f);
  const Vec3 sight = target - eye_;
  const float length2 = glm::dot(sight, sight);
  const float length = std::sqrt(length2);
  const float feetY = subject->y;
  const auto opacity = [&](const GpuMesh& mesh, const Mat4& model) {
    const Vec3 c = Vec3(model * Vec4(mesh.center, 1.0f));
    const float above = glm::smoothstep(kAboveHead, kAboveHead + kRise, c.y - feetY);
    if (above <= 0.0f) return 1.0f;
    const float t = glm::dot(c - eye_, sight) / length2;
    if (t <= 0.0f) return 1.0f;
    const float scale = std::sqrt(
        std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                  glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    // How near the line the instance comes: its bounding sphere's closest point.
    const float off = glm::length(c - eye_ - sight * t) - mesh.radius * scale;
    const float away = t * length;  // from the camera, along the line
    if (away > length - kOwnRoom) return 1.0f;
    const float edge = glm::smoothstep(kClear * away, (kClear + kSoftEdge) * away, off);
    return glm::mix(1.0f, kSeeThrough, above * (1.0f - edge));
  };
  // Faded instances move to their mesh's see-through batch, which blends after the opaque world.
  const std::size_t opaqueBatches = batches_.size();
  for (std::size_t bi = 0; bi < opaqueBatches; ++bi) {
    if (batches_[bi].transparent) continue;
    GpuMesh* mesh = batches_[bi].mesh;
    fadedScratch_.clear();
    std::erase_if(batches_[bi].instances, [&](const Instance& instance) {
      const float a = opacity(*mesh, instance.model);
      if (a > 0.995f) return false;
      Instance faded = instance;
      faded.color0.w *= a;
      faded.color1.w *= a;
      fadedScratch_.push_back(faded);
      return true;
    });
    if (fadedScratch_.empty()) continue;
    std::vector<Instance>& see = batches_[BatchOf(mesh, true)].instances;
    see.insert(see.end(), fadedScratch_.begin(), fadedScratch_.end());
  }
  std::erase_if(occluders_, [&](const Occluder& o) { return opacity(*o.mesh, o.model) < 0.995f; });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------------------------

void SceneRenderer::Draw(const World& world, int width, int height,
                         const std::function<void()>& beforeDrawing) {
  MakePrograms();
  Collect(world);
  Render(width, height, world.time().time(), beforeDrawing);
}

void SceneRenderer::Collect(const World& world) {
  stats_ = {};
  for (Batch& b : batches_) {
    b.instances.clear();
    spareInstances_.push_back(std::move(b.instances));
  }
  batches_.clear();
  ++drawCount_;
  occluders_.clear();
  labels_.clear();
  occluderSight_.clear();
  figureFeet_.clear();
  drawnWaterLevel_ = -1e30f;
  camera_ = nullptr;
  sceneWater_ = false;
  const std::int64_t frame = world.time().frameCount();
  const float now = world.time().time();
  const float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(now - lastTime_);
  lastTime_ = now;

  for (const auto& owned : world.objects()) {
    const GameObject& object = *owned;
    if (!object.activeInHierarchy()) continue;
    for (const auto& c : object.components())
      if (c->enabled()) CollectComponent(object, *c, frame, now, dt);
  }
  // Forget meshes that are gone (a reloaded scene makes new ones) and the animation of characters
  // not drawn for a while.
  if (frame % 600 == 0)
    for (auto it = memo_.begin(); it != memo_.end();)
      it = it->second.mesh.expired() ? memo_.erase(it) : std::next(it);
  for (auto it = figures_.begin(); it != figures_.end();)
    it = it->second.lastFrame + 30 < frame ? figures_.erase(it) : std::next(it);
}

void SceneRenderer::CollectComponent(const GameObject& object, const Component& component, std::int64_t frame,
                                     float now, float dt) {
  switch (UseOf(component)) {
    case ComponentUse::Skinned: {
      const auto& skinned = static_cast<const SkinnedMeshRenderer&>(component);
      AddRendered(object, skinned.sharedMesh, skinned.materials, frame, dt, false);
      break;
    }
    case ComponentUse::Mesh: {
      const MeshFilter* filter = object.GetComponent<MeshFilter>();
      if (filter)
        AddRendered(object, filter->mesh, static_cast<const MeshRenderer&>(component).materials, frame, dt,
                    true);
      break;
    }
    case ComponentUse::Particles: {
      const auto& ps = static_cast<const ParticleSystem&>(component);
      if (ps.isPlaying()) AddParticles(ps, now);
      break;
    }
    case ComponentUse::Camera:
      if (!camera_) camera_ = static_cast<const Camera*>(&component);
      break;
    case ComponentUse::Label:
      // Once per object, and the one GetComponent finds, as the UI would look it up.
      if (labels_.empty() || &labels_.back()->gameObject() != &object)
        if (const WorldLabel* label = object.GetComponent<WorldLabel>()) labels_.push_back(label);
      break;
    case ComponentUse::None:
      break;
  }
}

void SceneRenderer::AddRendered(const GameObject& object, const MeshRef& mesh,
                                const std::vector<MaterialRef>& slots, std::int64_t frame, float dt,
                                bool scenery) {
  const MeshMemo* memo = MemoFor(mesh);
  if (!memo) return;
  if (memo->use == MeshUse::Figure) {
    AddFigure(object, *mesh->figure(), slots, frame, dt);
    return;
  }
  const Vec4 c0 = slots.empty() || !slots[0] ? Vec4(1) : slots[0]->color;
  const Vec4 c1 = slots.size() > 1 && slots[1] ? slots[1]->color : c0;
  // The sea is a plain object's: drawn by the water pass, which reaches the horizon whatever its size.
  if (memo->use == MeshUse::Water && scenery) {
    sceneWater_ = true;
    waterHeight_ = object.transform().position().y;
    waterColor_ = c0;
    return;
  }
  Add(memo->gpu, object.transform().localToWorld(), c0, c1);
  // Solid scenery hides the labels behind it.
  if (scenery && memo->gpu && memo->gpu->indexCount > 0 && c0.w > 0.999f)
    occluders_.push_back({memo->gpu, object.transform().localToWorld()});
}

void SceneRenderer::Render(int width, int height, float now, const std::function<void()>& beforeDrawing) {
  const bool scene = camera_ && width > 0 && height > 0;
  if (!scene) {
    if (beforeDrawing) beforeDrawing();
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0.6f, 0.8f, 0.95f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Mat4 projection = camera_->ProjectionMatrix(aspect);
  const Mat4 viewProj = projection * camera_->ViewMatrix();
  const Vec3 eye = camera_->transform().position();
  pixelsPerUnit_ = projection[1][1] * static_cast<float>(height) * 0.5f;
  // A deeper blue overhead than the camera's background, which the horizon keeps, paled.
  Vec3 zenith = glm::mix(Vec3(camera_->backgroundColor), Vec3(0.3f, 0.6f, 0.95f), 0.45f);
  Vec3 horizon = glm::mix(Vec3(camera_->backgroundColor), Vec3(0.97f, 0.97f, 1.0f), 0.62f);
  // A camera that follows a faller under the surface sees deep water all round, not the sky.
  const float level = sceneWater_ ? waterHeight_ : style.waterHeight;
  const Vec3 water = Vec3(sceneWater_ ? waterColor_ : style.waterColor);
  const bool underwater = eye.y < level;
  eye_ = eye;
  drawnWaterLevel_ = level;
  if (underwater) {
    zenith = water * 0.8f;
    horizon = water * 0.45f;
  }

  // What is drawn is worked out before anything is: the driver may still be finishing the last frame.
  ClearSightOfSubject();
  Cull(viewProj, width, height);
  if (beforeDrawing) beforeDrawing();
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0.6f, 0.8f, 0.95f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Near to far, so that the depth test spares the pixels that the floor and characters cover.
  UploadInstances();
  DrawBatches(viewProj, eye, horizon, false);
  DrawWater(viewProj, eye, underwater ? water * 0.8f : horizon, now);
  DrawSky(viewProj, zenith, horizon, width, height, underwater);
  DrawBatches(viewProj, eye, horizon, true);
}

bool SceneRenderer::Hidden(Vec3 point) const {
  if (!camera_) return false;
  // Under the water seen from above it (or above it seen from below).
  if ((eye_.y > drawnWaterLevel_) != (point.y > drawnWaterLevel_)) return true;
  if (occluderSight_.size() != occluders_.size()) {
    occluderSight_.clear();
    for (const Occluder& o : occluders_) {
      const Mat4& m = o.model;
      const float scale =
          std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                              glm::dot(Vec3(m[2]), Vec3(m[2]))}));
      occluderSight_.push_back(
          {Vec3(m * Vec4(o.mesh->center, 1.0f)), o.mesh->radius * scale, false, Mat4(1.0f)});
    }
  }
  // The segment from the eye to just short of the point.
  const Vec3 reach = (point - eye_) * 0.97f;
  const float reach2 = glm::dot(reach, reach);
  for (std::size_t i = 0; i < occluders_.size(); ++i) {
    // Most solids are nowhere near the line: their bounding sphere (which holds the box) says so.
    OccluderSight& sight = occluderSight_[i];
    const Vec3 toCenter = sight.center - eye_;
    const float along = reach2 > 0.0f ? std::clamp(glm::dot(toCenter, reach) / reach2, 0.0f, 1.0f) : 0.0f;
    const Vec3 off = toCenter - reach * along;
    if (glm::dot(off, off) > sight.radius * sight.radius) continue;
    if (!sight.inverted) {
      sight.inverse = glm::inverse(occluders_[i].model);
      sight.inverted = true;
    }
    // The segment against the box in mesh space.
    const Mat4& inv = sight.inverse;
    const Vec3 a = Vec3(inv * Vec4(eye_, 1.0f)), b = Vec3(inv * Vec4(point, 1.0f));
    const Vec3 d = (b - a) * 0.97f;
    const Vec3 lo = occluders_[i].mesh->boundsMin, hi = occluders_[i].mesh->boundsMax;
    float t0 = 0.0f, t1 = 1.0f;
    bool miss = false;
    for (int k = 0; k < 3 && !miss; ++k) {
      if (std::abs(d[k]) < 1e-9f) {
        miss = a[k] < lo[k] || a[k] > hi[k];
        continue;
      }
      float n = (lo[k] - a[k]) / d[k], f = (hi[k] - a[k]) / d[k];
      if (n > f) std::swap(n, f);
      t0 = std::max(t0, n);
      t1 = std::min(t1, f);
      miss = t0 > t1;
    }
    if (!miss) return true;
  }
  return false;
}

Vec3 SceneRenderer::WaterCenter(Vec3 eye) const {
  // The grid follows the camera in whole steps so the waves do not slide with it.
  const float level = sceneWater_ ? waterHeight_ : style.waterHeight;
  return {std::floor(eye.x / 8.0f) * 8.0f, level, std::floor(eye.z / 8.0f) * 8.0f};
}

int SceneRenderer::SkyRows(const Mat4& viewProj, int height) const {
  // Seen from above, the water covers the screen from its far edge down, so the sky shows only above
  // the lowest point of that edge on screen. The edge at the waves' lowest and highest, each side
  // clipped to the view's left and right and to the front of the camera, is a run of straight lines
  // on screen, whose lowest points are the ends of the runs.
  constexpr float kWaveReach = 0.8f;
  const Vec3 c = WaterCenter(eye_);
  float lowest = 0.0f;  // pixels from the top
  bool any = false;
  for (const float dy : {-kWaveReach, kWaveReach})
    for (int side = 0; side < 4; ++side) {
      const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
      const int next = (side + 1) % 4;
      Vec4 a = viewProj * Vec4(c.x + sx[side] * kWaterReach, c.y + dy, c.z + sz[side] * kWaterReach, 1.0f);
      Vec4 b = viewProj * Vec4(c.x + sx[next] * kWaterReach, c.y + dy, c.z + sz[next] * kWaterReach, 1.0f);
      bool empty = false;
      // Inside where w - x, w + x and w - kNearestClip are all at least 0.
      for (const auto& inside :
           {+[](const Vec4& p) { return p.w - p.x; }, +[](const Vec4& p) { return p.w + p.x; },
            +[](const Vec4& p) { return p.w - kNearestClip; }}) {
        const float da = inside(a), db = inside(b);
        if (da < 0 && db < 0) {
          empty = true;
          break;
        }
        if (da < 0) a = a + (b - a) * (da / (da - db));
        if (db < 0) b = b + (a - b) * (db / (db - da));
      }
      if (empty) continue;
      for (const Vec4& p : {a, b}) {
        lowest = std::max(lowest, (0.5f - p.y / p.w * 0.5f) * static_cast<float>(height));
        any = true;
      }
    }
  if (!any) return 0;
  return std::min(height, static_cast<int>(std::ceil(lowest)) + 2);  // and a little for rounding
}

void SceneRenderer::DrawSky(const Mat4& viewProj, Vec3 zenith, Vec3 horizon, int width, int height,
                            bool underwater) {
  if (!skyProgram_) return;
  // Under the surface nothing stands in for the far water: the whole screen is the deep's colour.
  const int rows = underwater || !waterProgram_ ? height : SkyRows(viewProj, height);
  if (rows <= 0) return;
  const Mat4 invViewProj = glm::inverse(viewProj);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, height - rows, width, rows);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // the sky sits on the far plane: only where nothing else was drawn
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(skyProgram_.id());
  glUniformMatrix4fv(skyUniforms_.invViewProj, 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3fv(skyUniforms_.zenith, 1, glm::value_ptr(zenith));
  glUniform3fv(skyUniforms_.horizon, 1, glm::value_ptr(horizon));
  const Vec3 sun = glm::normalize(style.sunDirection);
  glUniform3fv(skyUniforms_.sunDir, 1, glm::value_ptr(sun));
  glBindVertexArray(emptyVao_.id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  ++stats_.drawCalls;
}

void SceneRenderer::UploadInstances() {
  if (batches_.empty()) return;
  // The floor's tiles after the other opaque things: those stand on it, so cover it and never the
  // other way round, and the depth test then spares the floor's pixels under them. (A batch's place
  // among the see-through ones, whose order the blending needs, stays as it was.)
  std::stable_partition(batches_.begin(), batches_.end(),
                        [](const Batch& b) { return b.transparent || b.mesh->kind != DrawnKind::Tile; });
  // Every batch's instances in drawing order, in one call, and none at all when the buffer already
  // holds just these (a still camera over a still floor).
  packedScratch_.clear();
  for (const Batch& b : batches_)
    packedScratch_.insert(packedScratch_.end(), b.instances.begin(), b.instances.end());
  if (packedScratch_.size() == uploaded_.size() &&
      std::memcmp(packedScratch_.data(), uploaded_.data(), packedScratch_.size() * sizeof(Instance)) == 0)
    return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
  // A fresh store, so the upload never waits for last frame's draws to be done with the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packedScratch_.size() * sizeof(Instance)),
               packedScratch_.data(), GL_STREAM_DRAW);
  uploaded_.swap(packedScratch_);
}

void SceneRenderer::DrawBatches(const Mat4& viewProj, Vec3 eye, Vec3 horizon, bool transparent) {
  if (!litProgram_ || batches_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(kFrontFace);
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);  // see-through things neither hide each other nor what comes after
  } else {
    glDisable(GL_BLEND);
  }
  const Vec3 sun = glm::normalize(style.sunDirection);
  if (clearProgram_) {
    glUseProgram(clearProgram_.id());
    glUniformMatrix4fv(clearUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(clearUniforms_.sunDir, 1, glm::value_ptr(sun));
  }
  glUseProgram(litProgram_.id());
  glUniformMatrix4fv(litUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(litUniforms_.sunDir, 1, glm::value_ptr(sun));
  glUniform3fv(litUniforms_.eye, 1, glm::value_ptr(eye));
  glUniform3fv(litUniforms_.horizon, 1, glm::value_ptr(horizon));
  glUniform2f(litUniforms_.fog, style.fogStart, style.fogEnd);
  GLuint inUse = litProgram_.id();

  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const GpuMesh* bound = nullptr;
  // `count` of batch `b`'s instances from its `first`; `offset` is where its instances start in the
  // instance buffer.
  const auto draw = [&](const Batch& b, std::size_t offset, std::size_t first, std::size_t count,
                        int indices) {
    if (count == 0) return;
    // Short of where the fog starts it adds exactly nothing: drawn without it.
    const GLuint program = clearProgram_ && b.reach <= style.fogStart ? clearProgram_.id() : litProgram_.id();
    if (program != inUse) {
      glUseProgram(program);
      inUse = program;
    }
    if (bound != b.mesh) {
      glBindVertexArray(b.mesh->vao.id());
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
      bound = b.mesh;
    }
    // GL 3.3 has no base instance: the instance attributes are pointed at the first one instead.
    const std::size_t base = (offset + first) * sizeof(Instance);
    for (GLuint col = 0; col < 4; ++col)
      glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + col * sizeof(Vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color0)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color1)));
    glDrawElementsInstanced(GL_TRIANGLES, indices, b.mesh->indexType, nullptr, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.triangles += indices / 3 * static_cast<int>(count);
  };
  // The floor's variants are drawn in bands of distance, each band's tiles of every variant before
  // the next band's, so that a near tile of one variant is never drawn after the far ones of another
  // it covers: the depth test turns those away before they are shaded.
  tileRuns_.clear();
  std::size_t offset = 0;
  for (const Batch& b : batches_) {
    const std::size_t n = b.instances.size();
    if (b.transparent == transparent && n > 0) {
      draw(b, offset, 0, b.fromBelow, b.mesh->indexCount);
      if (!transparent && b.mesh->kind == DrawnKind::Tile)
        tileRuns_.push_back({&b, offset, b.fromBelow});
      else
        draw(b, offset, b.fromBelow, n - b.fromBelow, b.mesh->indexCountFromAbove);
      stats_.vertices[static_cast<int>(b.mesh->kind)] +=
          static_cast<int>(b.fromBelow) * b.mesh->vertexCount +
          static_cast<int>(n - b.fromBelow) * b.mesh->vertexCountFromAbove;
      stats_.instances += static_cast<int>(n);
    }
    offset += n;
  }
  constexpr float kBand = 2.5f;  // world units: about two tiles
  const auto distance = [&](const TileRun& r) {
    return glm::distance(Vec3(r.batch->instances[r.next].model[3]), eye);
  };
  for (;;) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const TileRun& r : tileRuns_)
      if (r.next < r.batch->instances.size()) nearest = std::min(nearest, distance(r));
    if (nearest == std::numeric_limits<float>::infinity()) break;
    const float edge = (std::floor(nearest / kBand) + 1.0f) * kBand;
    for (TileRun& r : tileRuns_) {
      const std::size_t first = r.next;
      while (r.next < r.batch->instances.size() && distance(r) < edge) ++r.next;
      draw(*r.batch, r.offset, first, r.next - first, r.batch->mesh->indexCountFromAbove);
    }
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::DrawWater(const Mat4& viewProj, Vec3 eye, Vec3 horizon, float time) {
  if (!waterProgram_) return;
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(waterProgram_.id());
  const Vec3 center = WaterCenter(eye);
  const float level = center.y;
  glUniformMatrix4fv(waterUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(waterUniforms_.center, 1, glm::value_ptr(center));
  glUniform1f(waterUniforms_.time, time);
  glUniform3fv(waterUniforms_.eye, 1, glm::value_ptr(eye));
  glUniform3fv(waterUniforms_.horizon, 1, glm::value_ptr(horizon));
  const Vec3 sun = glm::normalize(style.sunDirection);
  glUniform3fv(waterUniforms_.sunDir, 1, glm::value_ptr(sun));
  const Vec4 color = sceneWater_ ? waterColor_ : style.waterColor;
  glUniform4fv(waterUniforms_.color, 1, glm::value_ptr(color));
  glUniform2f(waterUniforms_.fog, style.fogStart, style.fogEnd);
  // The blocks that reach into the view, as runs of the index buffer: a block's box spans the
  // waves' whole height (their amplitudes add up to under 0.8).
  const Mat4 t = glm::transpose(viewProj);
  Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  constexpr float kWaveReach = 0.8f;
  constexpr GLsizei kBlockIndices = 6 * kWaterBlock * kWaterBlock;
  waterCounts_.clear();
  waterOffsets_.clear();
  for (std::size_t b = 0; b < waterBlocks_.size(); ++b) {
    const Vec3 lo(center.x + waterBlocks_[b].min.x, level - kWaveReach, center.z + waterBlocks_[b].min.y);
    const Vec3 hi(center.x + waterBlocks_[b].max.x, level + kWaveReach, center.z + waterBlocks_[b].max.y);
    bool inside = true;
    for (const Vec4& p : planes) {
      const Vec3 far(p.x > 0 ? hi.x : lo.x, p.y > 0 ? hi.y : lo.y, p.z > 0 ? hi.z : lo.z);
      if (glm::dot(Vec3(p), far) + p.w < 0.0f) {
        inside = false;
        break;
      }
    }
    if (!inside) continue;
    // Under the floor from where the camera stands.
    Vec2 min, max;
    float nearest;
    if (BoxOnScreen(viewProj, lo, hi, occlusionScreen_, min, max, nearest) &&
        occlusion_.Hidden(min, max, nearest))
      continue;
    const std::size_t first = b * kBlockIndices * sizeof(std::uint16_t);
    if (!waterCounts_.empty() &&
        reinterpret_cast<std::size_t>(waterOffsets_.back()) +
                static_cast<std::size_t>(waterCounts_.back()) * sizeof(std::uint16_t) ==
            first)
      waterCounts_.back() += kBlockIndices;
    else {
      waterCounts_.push_back(kBlockIndices);
      waterOffsets_.push_back(reinterpret_cast<const void*>(first));
    }
  }
  if (waterCounts_.empty()) return;
  glBindVertexArray(water_.vao.id());
#ifdef __EMSCRIPTEN__
  for (std::size_t run = 0; run < waterCounts_.size(); ++run)
    glDrawElements(GL_TRIANGLES, waterCounts_[run], GL_UNSIGNED_SHORT, waterOffsets_[run]);
#else
  glMultiDrawElements(GL_TRIANGLES, waterCounts_.data(), GL_UNSIGNED_SHORT, waterOffsets_.data(),
                      static_cast<GLsizei>(waterCounts_.size()));
#endif
  glBindVertexArray(0);
  ++stats_.drawCalls;
}

}  // namespace crumble::desktop
