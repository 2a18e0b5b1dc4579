// TexturedMaterial: a material whose named texture slots ("_MainTex", ...) can change while the game
// runs, shared by every object drawn with it, so one change shows on all of them at once.
//
// A Texture is a small colour image drawn by the game's own code: width × height RGBA pixels, 8 bits
// a channel, row-major from the top-left corner, ready for the renderer to upload. The renderer pairs
// the textures with the objects whose Renderer holds `base` (the same MaterialRef, by identity); a
// renderer that draws no textures shows base's colour.
// Not here: drawing, GPU resources (the desktop renderer), drawing the pictures (the content builders).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Rendering.h"

namespace crumble {

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4 bytes

  // The pixel at (x, y) as linear 0..1 channels; the coordinates must lie inside the image.
  [[nodiscard]] Vec4 Pixel(int x, int y) const;
};

using TextureRef = std::shared_ptr<const Texture>;

class TexturedMaterial {
 public:
  explicit TexturedMaterial(MaterialRef baseMaterial) : base(std::move(baseMaterial)) {}

  MaterialRef base;  // the colour and name the renderers hold

  // Replaces the slot's texture (null empties it).
  void SetTexture(std::string_view slot, TextureRef texture);
  // The slot's texture, or null when it holds none.
  [[nodiscard]] TextureRef GetTexture(std::string_view slot) const;
  // Counts SetTexture calls, so a renderer re-uploads only after a change.
  [[nodiscard]] std::uint64_t version() const noexcept { return version_; }

 private:
  std::map<std::string, TextureRef, std::less<>> slots_;
  std::uint64_t version_ = 0;
};

using TexturedMaterialRef = std::shared_ptr<TexturedMaterial>;

}  // namespace crumble
