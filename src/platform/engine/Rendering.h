// Rendering-side scene state: what the desktop renderer draws, kept as plain data on components so
// that headless runs and tests hold and inspect the same state.
//
// A Mesh is a name plus an optional procedural description (a primitive shape and its numeric
// parameters, in the object's local units) that the renderer turns into geometry; a Material is a
// name and a colour (linear RGBA, 0 to 1). Both are shared, immutable values held by shared_ptr.
// Renderers hold an ordered list of material slots; a mesh with several parts draws part i with slot i.
//
// Not here: drawing, lighting, textures, GPU resources (all belong to the desktop renderer).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

struct Mesh {
  std::string name;
  // The procedural primitive the renderer builds, e.g. "box", "hexPrism", "capsule", "sphere", "plane",
  // "figure"; empty when the mesh is only a name (nothing is drawn for it).
  std::string shape;
  std::map<std::string, float> params;  // shape parameters by name (sizes, bevels, variants)

  [[nodiscard]] float Param(const std::string& key, float fallback = 0.0f) const {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
  }
};

struct Material {
  std::string name;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

using MeshRef = std::shared_ptr<const Mesh>;
using MaterialRef = std::shared_ptr<const Material>;

[[nodiscard]] MeshRef MakeMesh(std::string name, std::string shape = {},
                               std::map<std::string, float> params = {});
[[nodiscard]] MaterialRef MakeMaterial(std::string name, Vec4 color);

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
