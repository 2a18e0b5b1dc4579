// PortraitRenderer: the pictures of sprites that carry a portrait (Image.h SpritePortrait): the mesh
// drawn once with its material slots into a square texture with a clear background, standing in its
// rest pose, seen from the front-three-quarter and a little above, lit as the scene lights the world,
// framed so the figure fills the picture, with a dark outline round its silhouette so a pale look
// still reads on a pale cell. A figure is posed at rest by its rig, at close-up detail, and coloured
// as the scene colours it (MeshUse.h); any other shape is drawn as MeshBuilder builds it.
//
// A picture is made the first time its sprite is drawn (a few a frame: the others show nothing for
// the frames they wait) and kept, by sprite name, until the renderer goes. Textures hold premultiplied
// colour; Draw switches the draw list's blending for them. Requires a current GL 3.3 core context whenever
// Draw runs and when the renderer is destroyed; it makes no GL object before the first picture. Not here:
// which sprites have portraits (the game's content), drawing named sprites (SpriteAtlas.h).
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/desktop/GlObjects.h"
#include "platform/engine/Math.h"
#include "platform/ui/Image.h"

namespace crumble::desktop {

class PortraitRenderer {
 public:
  static constexpr int kPixels = 256;     // the picture's side; cells show it smaller, mipmapped
  static constexpr int kNewPerFrame = 3;  // pictures made in one frame at most; the rest wait a frame

  PortraitRenderer() = default;
  PortraitRenderer(const PortraitRenderer&) = delete;
  PortraitRenderer& operator=(const PortraitRenderer&) = delete;

  // Draws `sprite`'s portrait over [min, max] (screen pixels), its colours multiplied by `tint` (RGBA
  // 0 to 1, alpha the opacity). False, drawing nothing, when the sprite has no portrait or its picture
  // could not be made; the caller then draws the sprite by name.
  bool Draw(ImDrawList& list, const SpriteRef& sprite, ImVec2 min, ImVec2 max, Vec4 tint);

 private:
  // The picture of `sprite`, made now when it is new (none while this frame has made its share);
  // 0 when it cannot be made.
  std::optional<GLuint> Picture(const SpriteRef& sprite);
  GlTexture Render(const SpritePortrait& portrait);
  bool Ready();

  bool tried_ = false;  // the programs were made (or failed) once
  int frame_ = -1;      // the ImGui frame madeThisFrame_ counts in
  int madeThisFrame_ = 0;
  GlProgram meshProgram_, outlineProgram_;
  GlVertexArray emptyVao_;
  std::unordered_map<std::string, GlTexture> pictures_;  // by sprite name; 0 when making it failed
  // The draw list's blend function while a picture is drawn, and what it was (restored after).
  GLint savedBlend_[4] = {0, 0, 0, 0};
};

}  // namespace crumble::desktop
