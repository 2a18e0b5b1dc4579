/*
 * Builds shared immutable meshes and materials, and fills or swaps a renderer's first material
 * slot.
 */
#include "platform/engine/Rendering.h"

namespace crumble {

MeshRef MakeMesh(std::string name, MeshShape shape) {
  return std::make_shared<const Mesh>(Mesh{std::move(name), std::move(shape)});
}

MaterialRef MakeMaterial(std::string name, Vec4 color) {
  return std::make_shared<const Material>(Material{std::move(name), color});
}

void Renderer::SetMaterial(MaterialRef m) {
  // front() on an empty vector is undefined, so the first material is appended.
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials.front() = std::move(m);
}

}  // namespace crumble
