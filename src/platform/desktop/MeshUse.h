// MeshUse: what both renderers (the scene and the portraits) make of a Mesh, decided here once: built
// triangles, a posed figure, the sea, or nothing; and the colours a figure's parts take from the
// renderer's material slots and the figure's own accent (Rendering.h FigureShape).
// Not here: building triangles (MeshBuilder.h), posing (the rig's FigureMotion).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble::desktop {

enum class MeshUse : std::uint8_t { None, Plain, Figure, Water };

// None for an empty shape and for a figure without a rig.
[[nodiscard]] MeshUse UseOf(const Mesh& mesh) noexcept;

// Slot `i`'s colour; slot 0's when there is no such slot; a light grey with no slots at all.
[[nodiscard]] Vec4 SlotColor(const std::vector<MaterialRef>& slots, std::size_t i) noexcept;

struct FigureColors {
  Vec4 skin, clothing, accent, dark;
  [[nodiscard]] Vec4 Of(PartColor role) const noexcept;
};
[[nodiscard]] FigureColors ColorsOf(const FigureShape& figure,
                                    const std::vector<MaterialRef>& slots) noexcept;

}  // namespace crumble::desktop
