// UiRenderer: draws the UI of a World through ImGui draw lists, between ImGuiBackend::NewFrame and
// Render: first the world labels (projected from 3D through the main camera, so they always face
// it, sized by their distance up to their cap, with their outline colour; a clear text colour hides
// the outline as well; in a crowd the nearer or higher-priority label keeps its place and the others
// fade out, LabelLayout.h), then every canvas, over all of the world in draw order (UiQuery.h):
// images with their sprites (SpriteAtlas.h; PortraitRenderer.h for a portrait), colours, opacity
// and fill amounts; texts with their alignment and outlines; input fields (edited with an ImGui text
// box while focused, committed with Enter or when the focus goes); the floating joystick while it is
// held.
// Buttons show their state: pressed ones shrink a little and darken, non-interactable ones fade.
// Units: screen pixels; sizes scale with the canvas (Canvas.h).
// Not here: hit-testing and input (PointerInput.h).
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/LabelLayout.h"
#include "platform/desktop/PortraitRenderer.h"
#include "platform/desktop/SpriteAtlas.h"
#include "platform/desktop/TextLayout.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace crumble {
class Camera;
class GameObject;
class InputField;
class Text;
class World;
class WorldLabel;
}  // namespace crumble

namespace crumble::desktop {

class UiRenderer {
 public:
  // `font` is the one every label uses, its face rasterised at `fontPixels`.
  UiRenderer(const LabelFont& font, float fontPixels) noexcept
      : labelFont_(font), font_(font.face), fontPixels_(fontPixels) {}

  // `camera` may be null (no world labels); `hidden`, when given, tells which label positions are
  // behind something solid (SceneRenderer::Hidden); `labels`, when given, are the world's labels as
  // SceneRenderer::labels() lists them, which spares a walk over every object.
  // `fill`, when given, is ScreenFill's and the frame is already cleared to its colour: the world
  // labels, the UI drawn before the fill and the fill's own image are not drawn.
  void Draw(World& world, const Camera* camera, Vec2 screenSize, const std::function<bool(Vec3)>& hidden = {},
            const std::vector<const WorldLabel*>* labels = nullptr, const GameObject* fill = nullptr);
  // The last object, in the UI's draw order, whose image is a plain, opaque colour over the whole
  // screen (a splash, a loading screen), or null. Nothing drawn before it would be seen: the frame
  // may be cleared to FillColor(fill) instead, and Draw be told so.
  [[nodiscard]] static const GameObject* ScreenFill(const World& world, Vec2 screenSize);
  // The colour the fill's image paints, as the UI's 8-bit colours have it (alpha 1).
  [[nodiscard]] static Vec4 FillColor(const GameObject& fill);
  // Hands a finished edit to its field (InputField::EndEdit runs its listeners). Call outside the
  // frame's drawing, where game code may run.
  void ApplyFinishedEdits();

 private:
  void DrawWorldLabels(const World& world, const Camera& camera, Vec2 screenSize, ImDrawList& list,
                       const std::function<bool(Vec3)>& hidden, const std::vector<const WorldLabel*>* labels);
  // Each active object's first WorldLabel, when it has one (as GetComponent finds it).
  void FindLabels(const World& world);
  // `text` broken into lines at `size` pixels in a `box`, laid out again only when one of them changed.
  const TextLines& LaidOut(const Text& text, float size, ImVec2 box);
  void EditField(InputField& field, ImVec2 min, ImVec2 max, float fontPixels);
  void Commit();

  LabelFont labelFont_;
  std::vector<const WorldLabel*> foundLabels_;
  struct PlacedLabel {
    const WorldLabel* label;
    Vec3 screen;  // pixels, and the distance in front of the camera
    float size;   // pixels, a line's height
    ImVec2 extent;
    float fade;  // 0 gone (given way in a crowd) to 1 shown
  };
  std::vector<PlacedLabel> placed_;
  std::vector<LabelBox> boxes_;
  std::vector<std::uint8_t> kept_;
  struct DrawnRect {
    const GameObject* object;
    ImVec2 min, max;
  };
  std::vector<DrawnRect> drawnRects_;  // this frame's canvases so far, for images clipped to their parent
  struct LabelFade {
    float fade = 0.0f;
    std::int64_t placed = 0;  // the last frame the label was placed on screen
  };
  std::unordered_map<const WorldLabel*, LabelFade> fades_;  // each label placed last frame
  std::int64_t labelFrame_ = 0;
  struct Layout {
    std::string text;  // the words laid out, which `lines` point into
    float size = -1.0f;
    ImVec2 box{-1.0f, -1.0f};
    TextLines lines;
    std::int64_t drawn = 0;  // the last frame the text was drawn
  };
  static constexpr std::int64_t kForgetLayoutsEvery = 300;  // frames
  std::unordered_map<const Text*, Layout> layouts_;
  std::int64_t frame_ = 0;
  PortraitRenderer portraits_;  // the pictures of sprites with a portrait, made as they are first drawn
  ImFont* font_;
  float fontPixels_;
  Handle<InputField> editing_;
  bool editingActive_ = false;
  int editingFrames_ = 0;
  std::array<char, 256> buffer_{};
  struct FinishedEdit {
    Handle<InputField> field;
    std::string text;
  };
  std::vector<FinishedEdit> finished_;
};

}  // namespace crumble::desktop
