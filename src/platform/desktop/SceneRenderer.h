// SceneRenderer: draws the 3D world of a World with OpenGL 3.3: a soft sky gradient, low-poly water
// far below, every MeshRenderer/SkinnedMeshRenderer with its procedural mesh, characters ("figure"
// and "stickFigure" meshes) posed from their Animator with a soft shadow at their feet, and the
// particle effects that are playing (ParticleEffects.h).
//
// Drawing is instanced: objects sharing a mesh go out in one draw call whatever their materials (the
// colours travel with each instance), so the whole floor costs one call per tile variant. Meshes are
// built once per distinct shape and parameters (MeshBuilder.h). Colours with alpha below 1 are drawn
// blended after the opaque world. Lighting: one sun and a sky/ground ambient, flat-shaded; distance
// fades into the horizon colour. The water is the scene's own "plane" mesh with "waves" (its height
// and colour; it reaches the horizon whatever its size), else SceneStyle's; a camera below its
// surface sees deep water instead of the sky.
// The main camera is the first enabled Camera on an active object; with none, only a clear colour.
// Requires a current GL 3.3 core context for its whole life. Not here: UI and world labels
// (UiRenderer.h), the window, textures (materials draw with their colour).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/FigurePose.h"
#include "platform/desktop/GlObjects.h"
#include "platform/desktop/ParticleEffects.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble {
class World;
class GameObject;
class Camera;
class ParticleSystem;
}  // namespace crumble

namespace crumble::desktop {

struct SceneStyle {
  float waterHeight = -14.0f;                  // world y of the water surface
  Vec4 waterColor{0.16f, 0.78f, 0.80f, 1.0f};  // turquoise
  Vec3 sunDirection{0.35f, 0.85f, -0.4f};      // towards the sun
  float fogStart = 70.0f, fogEnd = 260.0f;     // world units from the camera
};

// What one frame drew, for the benchmark line and tests.
struct SceneStats {
  int drawCalls = 0;
  int instances = 0;
  int triangles = 0;
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Used when the scene has no water plane of its own (a "plane" mesh with "waves").
  SceneStyle style;

  // Draws the world into the current framebuffer of `width` × `height` pixels (clears it first).
  void Draw(const World& world, int width, int height);
  [[nodiscard]] const SceneStats& stats() const noexcept { return stats_; }
  // The camera the last Draw used, or null.
  [[nodiscard]] const Camera* camera() const noexcept { return camera_; }
  // Whether something solid drawn by the last Draw (a mesh's bounding box, or the water surface)
  // lies between the camera and `point`, so a label there is hidden, as world text would be.
  [[nodiscard]] bool Hidden(Vec3 point) const;

 private:
  struct GpuMesh {
    GlVertexArray vao;
    GlBuffer vbo;
    int vertexCount = 0;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};  // mesh space
  };
  // A solid drawn this frame that can hide a world label behind it.
  struct Occluder {
    const GpuMesh* mesh;
    Mat4 model;
  };
  struct Instance {
    Mat4 model;
    Vec4 color0;
    Vec4 color1;
  };
  struct Batch {
    GpuMesh* mesh = nullptr;
    bool transparent = false;  // some colour is not opaque: drawn blended, after the opaque world
    std::vector<Instance> instances;
  };
  struct MeshMemo {
    std::weak_ptr<const Mesh> mesh;
    GpuMesh* gpu;
  };
  struct FigureMemo {
    FigureAnimation animation;
    std::int64_t lastFrame = 0;
  };

  GpuMesh* MeshFor(const MeshRef& mesh);
  GpuMesh* MeshForSignature(const Mesh& mesh);
  void Add(GpuMesh* mesh, const Mat4& model, Vec4 c0, Vec4 c1);
  void AddFigure(const GameObject& object, const Mesh& mesh, const std::vector<MaterialRef>& slots,
                 std::int64_t frame, float dt);
  void AddParticles(const ParticleSystem& ps, float now);
  void DrawSky(const Mat4& invViewProj, Vec3 zenith, Vec3 horizon);
  void DrawWater(const Mat4& viewProj, Vec3 eye, Vec3 horizon, float time);
  void UploadInstances();
  void DrawBatches(const Mat4& viewProj, Vec3 eye, Vec3 horizon, bool transparent);
  void AddShadow(const Mat4& objectToWorld, float strength);

  GlProgram litProgram_, skyProgram_, waterProgram_;
  GlVertexArray emptyVao_;
  GlBuffer instanceBuffer_;
  std::size_t instanceCapacity_ = 0;
  GpuMesh water_;
  std::unordered_map<std::string, std::unique_ptr<GpuMesh>> meshes_;  // by shape signature
  std::unordered_map<const Mesh*, MeshMemo> memo_;
  std::unordered_map<const void*, FigureMemo> figures_;      // by the character's Animator (or object)
  std::unordered_map<GpuMesh*, std::size_t> batchIndex_[2];  // opaque, transparent
  std::vector<Batch> batches_;
  std::vector<Occluder> occluders_;
  mutable std::vector<Mat4> occluderInverse_;  // worked out on the first Hidden of a frame
  Vec3 eye_{0.0f};
  float drawnWaterLevel_ = -1e30f;
  std::vector<FigurePartPose> partScratch_;
  std::vector<Particle> particleScratch_;
  MeshRef figureParts_[2][5];                   // by family and FigurePart (all but the hat)
  std::unordered_map<int, MeshRef> hatMeshes_;  // by hat × 16 + piece
  MeshRef particleCube_, particleBall_, particleFlake_, shadowDisc_;
  const Camera* camera_ = nullptr;
  bool sceneWater_ = false;  // the scene has its own water plane this frame
  float waterHeight_ = 0.0f;
  Vec4 waterColor_{0.0f};
  SceneStats stats_;
  double lastTime_ = -1.0;
};

}  // namespace crumble::desktop
