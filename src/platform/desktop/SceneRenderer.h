// SceneRenderer: draws the 3D world of a World with OpenGL 3.3: a soft sky gradient, low-poly water
// far below, every MeshRenderer/SkinnedMeshRenderer with its procedural mesh, characters (figure
// meshes, posed by their rig's motion from their Animator, with fewer facets when a few dozen pixels
// tall) with a soft shadow at their feet, and the particle effects that are playing (ParticleEffects.h).
//
// Drawing is instanced: objects sharing a mesh go out in one draw call whatever their materials (the
// colours travel with each instance), so the whole floor costs a call per tile variant for each few
// units of distance from the camera (drawn near to far across the variants). Meshes are
// built once per distinct shape and parameters (MeshBuilder.h) and drawn indexed over shared corners
// (ShareCorners: each triangle takes its flat light from its last corner), so a corner where faces
// meet is shaded once. Instances whose bounding sphere lies outside the view
// are left out before anything is uploaded, and so is a tile's bottom face when the camera is above it;
// so are opaque instances that the scenery's convex solids nearer the camera hide wholly (the layers
// of a floor under its top one: OcclusionGrid.h).
// Opaque things go out near to far, the floor's tiles after what stands on them; colours with alpha
// below 1 are drawn blended after the opaque world. Lighting: one sun and a sky/ground
// ambient, flat-shaded; distance fades into the horizon colour. The water is the scene's own plane mesh
// with waves (its height and colour; it reaches the horizon whatever its size), else SceneStyle's; only the
// blocks of its grid in view are drawn; a camera below its surface sees deep water instead of the sky. The
// main camera is the first enabled Camera on an active object; with none, only a clear colour. The camera's
// subject (the character nearest the middle of its view, when one stands on its centre line, as a following
// camera keeps its target) is never lost behind what lies above it: things higher than its head and near the
// line from the camera to it are drawn see-through, fading out towards the edge of a cone around that line,
// and hide no labels. Requires a current GL 3.3 core context for its whole life. Not here: UI and world
// labels (UiRenderer.h), the window, textures (materials draw with their colour).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/desktop/GlObjects.h"
#include "platform/desktop/MeshUse.h"
#include "platform/desktop/OcclusionGrid.h"
#include "platform/desktop/ParticleEffects.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble {
class World;
class GameObject;
class Camera;
class ParticleSystem;
class Component;
class WorldLabel;
}  // namespace crumble

namespace crumble::desktop {

struct SceneStyle {
  float waterHeight = -14.0f;                  // world y of the water surface
  Vec4 waterColor{0.16f, 0.78f, 0.80f, 1.0f};  // turquoise
  Vec3 sunDirection{0.35f, 0.85f, -0.4f};      // towards the sun
  float fogStart = 70.0f, fogEnd = 260.0f;     // world units from the camera
};

// What a drawn instance is, for counting the frame's vertex work.
enum class DrawnKind : std::uint8_t { Tile, Character, Shadow, Scenery, Particle };
inline constexpr int kDrawnKinds = 5;

// What one frame drew, for the benchmark line and tests.
struct SceneStats {
  int drawCalls = 0;
  int instances = 0;
  int triangles = 0;
  // The corners the instances' draws shade (each mesh's distinct corners once per instance), by kind;
  // the water's grid not among them.
  std::array<int, kDrawnKinds> vertices{};
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Used when the scene has no water plane of its own (a plane mesh with waves).
  SceneStyle style;

  // Compiles the scene's programs, once. Draw does it at the latest; the window asks for it once the
  // splash is on screen, so the first frame waits for none of them and the first scene frame neither.
  void MakePrograms();
  // Draws the world into the current framebuffer of `width` × `height` pixels (clears it first).
  // `beforeDrawing` runs once what to draw is worked out and before the first drawing command: the
  // moment to put the last frame on screen, when that waits for the driver to finish it.
  void Draw(const World& world, int width, int height, const std::function<void()>& beforeDrawing = {});
  [[nodiscard]] const SceneStats& stats() const noexcept { return stats_; }
  // The camera the last Draw used, or null.
  [[nodiscard]] const Camera* camera() const noexcept { return camera_; }
  // The world labels the last Draw came across, in creation order: each active object's first
  // WorldLabel (as GetComponent finds it; enabled or not) when the object has an enabled one. Valid
  // until the world changes (drawing the UI right after, in the same frame).
  [[nodiscard]] const std::vector<const WorldLabel*>& labels() const noexcept { return labels_; }
  // Whether something solid drawn by the last Draw (a mesh's bounding box, or the water surface)
  // lies between the camera and `point`, so a label there is hidden, as world text would be.
  [[nodiscard]] bool Hidden(Vec3 point) const;

 private:
  struct GpuMesh {
    GlVertexArray vao;
    GlBuffer vbo, ibo;
    int indexCount = 0;                             // three per triangle
    int vertexCount = 0, vertexCountFromAbove = 0;  // the distinct corners either range of indices shades
    DrawnKind kind = DrawnKind::Scenery;            // who drew it last
    // Without the underside (MeshData): what is drawn from a point on the inner side of its plane.
    int indexCountFromAbove = 0;
    Vec3 undersidePoint{0.0f}, undersideNormal{0.0f};  // mesh space; a zero normal: no underside
    GLenum indexType = GL_UNSIGNED_SHORT;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};  // mesh space
    Vec3 center{0.0f};                      // of the bounding sphere, mesh space
    float radius = 0.0f;
    std::vector<Vec3> corners;  // mesh space, when the mesh is convex: what hides things behind it
    // This frame's batch of the mesh (opaque, see-through), valid while batchFrame is the frame's.
    std::size_t batch[2] = {0, 0};
    std::uint64_t batchFrame[2] = {0, 0};
  };
  // A solid drawn this frame that can hide a world label behind it.
  struct Occluder {
    const GpuMesh* mesh;
    Mat4 model;
  };
  // What Hidden knows of an occluder: its bounding sphere in the world and, once a sight line
  // reaches that sphere, the way back into mesh space.
  struct OccluderSight {
    Vec3 center;
    float radius;
    bool inverted;
    Mat4 inverse;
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
    std::size_t fromBelow = 0;  // after culling: the first this many show their underside
    float reach = 0.0f;         // after culling: how far from the camera its farthest instance reaches
  };
  // What the renderer does with a mesh (MeshUse.h), decided once per mesh rather than each frame.
  struct MeshMemo {
    std::weak_ptr<const Mesh> mesh;
    GpuMesh* gpu;
    MeshUse use;
  };
  // Which of the drawn component types a component is, by its dynamic type.
  enum class ComponentUse : std::uint8_t { None, Skinned, Mesh, Particles, Camera, Label };
  struct FigureMemo {
    std::unique_ptr<FigureMotion> motion;
    const FigureRig* rig = nullptr;  // the rig the motion is of
    std::int64_t lastFrame = 0;
    bool far = false;  // drawn at the far detail
  };

  // Draw's two halves: what the world holds this frame into batches, then the batches to the screen.
  void Collect(const World& world);
  void Render(int width, int height, float now, const std::function<void()>& beforeDrawing);
  void CollectComponent(const GameObject& object, const Component& component, std::int64_t frame, float now,
                        float dt);
  // A renderer's mesh with its slots; `scenery` (a MeshRenderer's) may be the sea and hides labels.
  void AddRendered(const GameObject& object, const MeshRef& mesh, const std::vector<MaterialRef>& slots,
                   std::int64_t frame, float dt, bool scenery);
  const MeshMemo* MemoFor(const MeshRef& mesh);
  GpuMesh* MeshFor(const MeshRef& mesh);
  ComponentUse UseOf(const Component& component);
  GpuMesh* MeshForSignature(const Mesh& mesh);
  std::size_t BatchOf(GpuMesh* mesh, bool transparent);  // this frame's batch, made when new
  void Add(GpuMesh* mesh, const Mat4& model, Vec4 c0, Vec4 c1);
  void AddFigure(const GameObject& object, const FigureShape& figure, const std::vector<MaterialRef>& slots,
                 std::int64_t frame, float dt);
  void AddParticles(const ParticleSystem& ps, float now);
  void DrawSky(const Mat4& viewProj, Vec3 zenith, Vec3 horizon, int width, int height, bool underwater);
  // How far down the screen (pixels from the top) the sky can show: above the water's far edge.
  [[nodiscard]] int SkyRows(const Mat4& viewProj, int height) const;
  [[nodiscard]] Vec3 WaterCenter(Vec3 eye) const;
  void DrawWater(const Mat4& viewProj, Vec3 eye, Vec3 horizon, float time);
  void Cull(const Mat4& viewProj, int width, int height);
  // Leaves out the opaque instances wholly behind opaque convex ones (OcclusionGrid.h).
  void CullHidden(const Mat4& viewProj, int width, int height);
  void ClearSightOfSubject();
  void UploadInstances();
  void DrawBatches(const Mat4& viewProj, Vec3 eye, Vec3 horizon, bool transparent);
  void AddShadow(const Mat4& objectToWorld, float strength);

  bool programsMade_ = false;
  GlProgram litProgram_, skyProgram_, waterProgram_;
  GlProgram clearProgram_;  // the lit program without the fog
  struct ClearUniforms {
    GLint viewProj = -1, sunDir = -1;
  } clearUniforms_;
  struct LitUniforms {
    GLint viewProj = -1, sunDir = -1, eye = -1, horizon = -1, fog = -1;
  } litUniforms_;
  struct SkyUniforms {
    GLint invViewProj = -1, zenith = -1, horizon = -1, sunDir = -1;
  } skyUniforms_;
  struct WaterUniforms {
    GLint viewProj = -1, center = -1, time = -1, eye = -1, horizon = -1, sunDir = -1, color = -1, fog = -1;
  } waterUniforms_;
  GlVertexArray emptyVao_;
  GlBuffer instanceBuffer_;
  std::vector<Instance> uploaded_, packedScratch_;         // what instanceBuffer_ holds; the frame's, packed
  static constexpr int kWaterCells = 64, kWaterBlock = 8;  // the grid's cells a side, a block's
  static constexpr float kWaterReach = 300.0f;             // from the grid's centre to its edges
  struct WaterBlock {
    Vec2 min, max;  // x and z about the grid's centre
  };
  GpuMesh water_;
  std::vector<WaterBlock> waterBlocks_;  // in the order of their indices
  std::vector<GLsizei> waterCounts_;     // this frame's runs of blocks in view
  std::vector<const void*> waterOffsets_;
  std::unordered_map<std::string, std::unique_ptr<GpuMesh>> meshes_;  // by shape signature
  std::unordered_map<const Mesh*, MeshMemo> memo_;
  std::unordered_map<const std::type_info*, ComponentUse> componentUses_;  // a type_info is unique
  // In front of it, the last answers by the type's address: a frame asks for a few types thousands
  // of times.
  struct RecentUse {
    const std::type_info* type = nullptr;
    ComponentUse use = ComponentUse::None;
  };
  std::array<RecentUse, 16> recentUses_{};
  std::unordered_map<const void*, FigureMemo> figures_;  // by the character's Animator (or object)
  std::uint64_t drawCount_ = 0;  // Draw calls so far: the frame stamp of GpuMesh::batchFrame
  std::vector<Batch> batches_;
  std::vector<std::vector<Instance>> spareInstances_;  // emptied stores of earlier frames' batches
  // A batch's draw order, worked out by Cull: which group (underside shown first), distance², place.
  struct DrawKey {
    std::uint32_t group;
    float distance;
    std::uint32_t index;
  };
  std::vector<DrawKey> drawOrder_;
  // A floor batch's instances seen from above, as DrawBatches draws them band by band.
  struct TileRun {
    const Batch* batch;
    std::size_t offset;  // of its first instance in the instance buffer
    std::size_t next;    // its first instance not drawn yet
  };
  std::vector<TileRun> tileRuns_;
  std::vector<Instance> orderedScratch_;
  std::vector<Occluder> occluders_;
  std::vector<const WorldLabel*> labels_;
  mutable std::vector<OccluderSight> occluderSight_;  // worked out on the first Hidden of a frame
  Vec3 eye_{0.0f};
  // Last frame's height in pixels of a thing one unit tall and one unit away; 0 before any.
  float pixelsPerUnit_ = 0.0f;
  float drawnWaterLevel_ = -1e30f;
  std::vector<PosedPart> partScratch_;
  std::vector<Particle> particleScratch_;
  std::vector<Vec3> figureFeet_;  // where each character drawn this frame stands
  std::vector<Instance> fadedScratch_;
  OcclusionGrid occlusion_;
  std::vector<Vec2> cornerScratch_;
  // An opaque instance's box on screen, worked out once a frame for the occlusion grid.
  struct ScreenBox {
    Vec2 min, max;
    float nearest;  // clip w of its nearest corner
    std::uint32_t batch, instance;
    bool onScreen;  // false when a corner is at or behind the camera: never hidden
    bool hidden;
  };
  std::vector<ScreenBox> boxScratch_;
  std::vector<bool> sceneryBatches_;  // this frame's batches of the scenery's solids, by index
  Vec2 occlusionScreen_{0.0f};        // the screen the occlusion grid was made for
  std::vector<std::pair<float, std::uint32_t>> occluderOrder_;  // distance², index into boxScratch_
  MeshRef particleCube_, particleBall_, particleFlake_, shadowDisc_;
  const Camera* camera_ = nullptr;
  bool sceneWater_ = false;  // the scene has its own water plane this frame
  float waterHeight_ = 0.0f;
  Vec4 waterColor_{0.0f};
  SceneStats stats_;
  double lastTime_ = -1.0;
};

}  // namespace crumble::desktop
