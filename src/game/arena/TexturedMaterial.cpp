/*
 * Reads single pixels from byte images and keeps textures by slot name, with a counter that tells
 * readers of writes.
 */
#include "game/arena/TexturedMaterial.h"

#include <cstddef>

#include "platform/engine/Assert.h"

namespace crumble {

Vec4 Texture::Pixel(int x, int y) const {
  CRUMBLE_ASSERT(x >= 0 && x < width && y >= 0 && y < height,
                 "a pixel outside the texture: clamp the coordinates");
  // In an image 10 wide, pixel (3, 2) starts at byte (2 · 10 + 3) · 4 = 92.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  CRUMBLE_ASSERT(i + 3 < rgba.size(), "a texture whose buffer is shorter than width × height × 4");
  return Vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

void TexturedMaterial::SetTexture(std::string_view slot, TextureRef texture) {
  // The transparent comparator allows this search without building a string.
  auto it = slots_.find(slot);
  if (it == slots_.end())
    slots_.emplace(std::string(slot), std::move(texture));
  else
    it->second = std::move(texture);
  // Rises even when the same texture is set again.
  ++version_;
}

TextureRef TexturedMaterial::GetTexture(std::string_view slot) const {
  auto it = slots_.find(slot);
  return it == slots_.end() ? nullptr : it->second;
}

}  // namespace crumble
