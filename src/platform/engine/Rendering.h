// Rendering-side scene state: what the desktop renderer draws, kept as plain data on components so
// that headless runs and tests hold and inspect the same state.
//
// A Mesh is a name plus a typed description of what to build (MeshShape: one of the primitive shapes
// below with its sizes, in the object's local units, or a figure); a Material is a name and a colour
// (linear RGBA, 0 to 1). Both are shared, immutable values held by shared_ptr. Renderers hold an
// ordered list of material slots; a mesh with several parts draws part i with slot i.
//
// A figure is an animated body whose look the game describes (FigureRig): each frame the renderer
// asks its motion for the posed parts, each a mesh of the rig's with a colour role. A SpriteRecipe
// says how the renderer paints a named sprite: one of its vector pictures with a colour or a text.
//
// Not here: drawing, lighting, textures, GPU resources (all belong to the desktop renderer).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

class Animator;

// ---- mesh shapes (sizes in local units; segments and rings are clamped to 3..64 and 1..32)

// Centred on the origin.
struct BoxShape {
  Vec3 size{1.0f};
};
// Pointy-topped (a corner along +z, as the physics prism), centred on the origin. `variant` 0..3 picks
// the top's relief; unset `bevel` is radius × 0.12. An imported tile's frame: `upAxis` and
// `cornerAxis` name the axes its up and its corner lie on (0 x, 1 y, 2 z); `topAtOrigin` puts the top
// face at 0 instead of the centre. The bottom face comes last, as the mesh's underside.
struct HexPrismShape {
  float radius = 0.5f;  // centre to corner
  float height = 0.25f;
  std::optional<float> bevel;
  int variant = 0;
  int upAxis = 1, cornerAxis = 2;
  bool topAtOrigin = false;
};
// Along y, centred; `height` tip to tip.
struct CapsuleShape {
  float radius = 0.5f, height = 2.0f;
  int segments = 10, rings = 3;  // around; per cap
};
struct SphereShape {
  float radius = 0.5f;
  int segments = 12, rings = 4;  // around; per half
};
// Along y, centred.
struct CylinderShape {
  float radius = 0.5f, height = 1.0f;
};
// Flat, facing +y at y = 0 (a cylinder's top alone).
struct DiscShape {
  float radius = 0.5f;
  int segments = 12;
};
// A flat band between the two radii, facing +y at y = 0; unset `inner` is radius × 0.7.
struct RingShape {
  float radius = 0.5f;
  std::optional<float> inner;
  int segments = 24;
};
// Facing +y at y = 0; with `waves` the renderer draws it as the sea instead (its height and colour).
struct PlaneShape {
  float width = 10.0f, depth = 10.0f;
  bool waves = false;
};
// A cone pointing down (-y) with a short shaft, centred.
struct ArrowShape {
  float radius = 0.3f, height = 0.5f;
};
// Tip up (+y), centred.
struct ConeShape {
  float radius = 0.5f, height = 1.0f;
};

class FigureRig;

// A character's body: posed every frame by its rig's motion from the object's Animator. Its parts take
// skin and clothing from the renderer's first two slots (the other way round with `clothingFirst`),
// the accent (legs, hats) from `accent` (unset: the clothing darkened), and eyes are dark.
struct FigureShape {
  std::shared_ptr<const FigureRig> rig;
  float height = 1.25f;  // standing on the object's origin
  std::optional<Vec4> accent;
  bool clothingFirst = false;
};

// Empty (monostate): the mesh is only a name and nothing is drawn for it.
using MeshShape =
    std::variant<std::monostate, BoxShape, HexPrismShape, CapsuleShape, SphereShape, CylinderShape, DiscShape,
                 RingShape, PlaneShape, ArrowShape, ConeShape, FigureShape>;

struct Mesh {
  std::string name;
  MeshShape shape;

  [[nodiscard]] bool drawable() const noexcept { return !std::holds_alternative<std::monostate>(shape); }
  [[nodiscard]] const FigureShape* figure() const noexcept { return std::get_if<FigureShape>(&shape); }
};

struct Material {
  std::string name;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

using MeshRef = std::shared_ptr<const Mesh>;
using MaterialRef = std::shared_ptr<const Material>;

[[nodiscard]] MeshRef MakeMesh(std::string name, MeshShape shape = {});
[[nodiscard]] MaterialRef MakeMaterial(std::string name, Vec4 color);

// ---- figures

// Which colour a posed part takes (FigureShape).
enum class PartColor : std::uint8_t { Skin, Clothing, Accent, Dark };
// How finely parts are built: the crowded arena, a character small on screen in it, or a close-up
// picture.
enum class FigureDetail : std::uint8_t { Crowd, CloseUp, Far };

struct PosedPart {
  const MeshRef* mesh;  // one of the rig's own (never null), valid while the rig lives
  Mat4 local;           // part mesh space to the figure's object space
  PartColor color;
};

// The animation state of one character drawn with a rig, advanced once a frame.
class FigureMotion {
 public:
  virtual ~FigureMotion() = default;
  // `dt` in seconds; the first call only takes in the state. A null animator is a body at rest.
  virtual void Advance(const Animator* animator, float dt) = 0;
  // Appends the posed parts of a figure `height` tall.
  virtual void Pose(FigureDetail detail, float height, std::vector<PosedPart>& out) const = 0;
  // 0 with the feet on the ground, up to 1 in the air (the shadow at the feet fades with it).
  [[nodiscard]] virtual float airWeight() const = 0;
};

// A kind of body: its parts, proportions and animation.
class FigureRig {
 public:
  virtual ~FigureRig() = default;
  [[nodiscard]] virtual std::unique_ptr<FigureMotion> NewMotion() const = 0;
};

// ---- sprites

// The renderer's vector pictures. Most are white or carry their own colours and take the tint; Cup,
// Frame and BigText are drawn in the recipe's colour, BigText with its text; Portrait is a head and
// shoulders coloured from the sprite's name; Plain is a rounded rectangle.
enum class SpriteKind : std::uint8_t {
  Plain,
  Coin,
  Speaker,
  SpeakerMuted,
  NameTag,
  NameTagOff,
  Cup,
  DotEmpty,
  DotFull,
  Badge,
  BigText,
  Panel,
  Button,
  Circle,
  Ring,
  Rounded,
  Close,
  Play,
  Video,
  Lock,
  Check,
  Star,
  Gift,
  ChevronLeft,
  ChevronRight,
  JoystickBase,
  JoystickKnob,
  Pill,
  Card,
  Field,
  BotHead,
  Splash,
  Crown,
  Frame,
  FrameActive,
  Portrait,
};

struct SpriteRecipe {
  SpriteKind kind = SpriteKind::Plain;
  Vec4 color{1.0f};
  std::string text;
};

// ---- components

// The mesh an object draws with its MeshRenderer.
class MeshFilter final : public Component {
 public:
  MeshRef mesh;
};

// Base of the renderers: material slots, drawn while the component is enabled.
class Renderer : public Component {
 public:
  std::vector<MaterialRef> materials;

  // Slot 0, or null when there are no slots.
  [[nodiscard]] MaterialRef material() const { return materials.empty() ? nullptr : materials.front(); }
  // Replaces slot 0 (adds it when there are no slots); the other slots stay.
  void SetMaterial(MaterialRef m);
};

// Draws the MeshFilter's mesh on the same object.
class MeshRenderer final : public Renderer {};

// A deforming body (characters): carries its own mesh.
class SkinnedMeshRenderer final : public Renderer {
 public:
  MeshRef sharedMesh;
};

}  // namespace crumble
