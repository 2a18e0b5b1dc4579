/*
 * Sorts a Mesh into one of the MeshUse cases and gathers a figure's four colours, keeping no
 * state. ColorsOf reads the slots through SlotColor, and Of then looks up a part's colour by its
 * role.
 */
#include "platform/desktop/MeshUse.h"

#include <variant>

namespace crumble::desktop {

MeshUse UseOf(const Mesh& mesh) noexcept {
  // Settled before the drawable test, so a figure without a rig ends here as None.
  if (const FigureShape* figure = mesh.figure()) return figure->rig ? MeshUse::Figure : MeshUse::None;
  if (const auto* plane = std::get_if<PlaneShape>(&mesh.shape); plane && plane->waves) return MeshUse::Water;
  return mesh.drawable() ? MeshUse::Plain : MeshUse::None;
}

Vec4 SlotColor(const std::vector<MaterialRef>& slots, std::size_t i) noexcept {
  if (i < slots.size() && slots[i]) return slots[i]->color;
  if (!slots.empty() && slots[0]) return slots[0]->color;
  return Vec4(0.9f, 0.9f, 0.9f, 1.0f);
}

FigureColors ColorsOf(const FigureShape& figure, const std::vector<MaterialRef>& slots) noexcept {
  FigureColors c;
  // With a single slot, skin and clothing come out the same, because SlotColor falls back to slot
  // 0.
  c.skin = SlotColor(slots, figure.clothingFirst ? 1 : 0);
  c.clothing = SlotColor(slots, figure.clothingFirst ? 0 : 1);
  // Without an accent of its own the figure gets darkened clothing: a channel of 0.5 becomes 0.35,
  // and alpha is set to 1.
  c.accent = figure.accent ? *figure.accent : Vec4(Vec3(c.clothing) * 0.7f, 1.0f);
  c.dark = Vec4(0.07f, 0.07f, 0.09f, 1.0f);
  return c;
}

Vec4 FigureColors::Of(PartColor role) const noexcept {
  switch (role) {
    case PartColor::Skin:
      return skin;
    case PartColor::Clothing:
      return clothing;
    case PartColor::Accent:
      return accent;
    case PartColor::Dark:
      break;
  }
  return dark;
}

}  // namespace crumble::desktop
