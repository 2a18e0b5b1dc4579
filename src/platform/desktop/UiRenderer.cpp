// Index
// [SECTION] Helpers
// [SECTION] World labels
// [SECTION] Canvases
// [SECTION] Editing a field
#include "platform/desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/ImGuiBackend.h"
#include "platform/desktop/LabelLayout.h"
#include "platform/desktop/SpriteAtlas.h"
#include "platform/desktop/TextLayout.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/WorldLabel.h"

namespace crumble::desktop {

// ---------------------------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------------------------
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

ImVec2 ToIm(Vec2 v) {
  return ImVec2(v.x, v.y);
}

// Where text of `extent` sits inside [min, max] for an alignment.
ImVec2 Align(TextAlignment a, ImVec2 min, ImVec2 max, ImVec2 extent) {
  const int column = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
  const float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - extent.x) * 0.5f : max.x - extent.x;
  const float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - extent.y) * 0.5f : max.y - extent.y;
  return ImVec2(x, y);
}

// Hides the vertices written since `first` whose angle around `center` (from straight up,
// clockwise unless told otherwise) is past the filled part of the circle.
void CutRadial(ImDrawList& list, int first, ImVec2 center, float fill, bool clockwise) {
  const float limit = fill * 2.0f * kPi;
  for (int i = first; i < list.VtxBuffer.Size; ++i) {
    ImDrawVert& v = list.VtxBuffer[i];
    const float dx = v.pos.x - center.x, dy = v.pos.y - center.y;
    float angle = std::atan2(clockwise ? dx : -dx, -dy);
    if (angle < 0) angle += 2.0f * kPi;
    if (angle > limit + 1e-3f) v.col &= ~IM_COL32_A_MASK;
  }
}

void DrawImage(ImDrawList& list, const Image& image, ImVec2 min, ImVec2 max, Vec4 tint, const LabelFont& font,
               PortraitRenderer& portraits) {
  // A clear image (a touch blocker, a layer faded out) paints nothing: its shapes are not even built.
  if (tint.w <= 0.0f) return;
  if (image.preserveAspect && !image.sprite.empty()) {  // vector sprites are square at heart
    const float w = max.x - min.x, h = max.y - min.y, side = std::min(w, h);
    min = ImVec2(min.x + (w - side) * 0.5f, min.y + (h - side) * 0.5f);
    max = ImVec2(min.x + side, min.y + side);
  }
  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  bool clipped = false;
  if (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical) {
    if (fill <= 0.0f) return;
    ImVec2 cmin = min, cmax = max;
    if (image.fillMethod == FillMethod::Horizontal)
      cmax.x = min.x + (max.x - min.x) * fill;
    else
      cmin.y = max.y - (max.y - min.y) * fill;
    list.PushClipRect(cmin, cmax, true);
    clipped = true;
  }
  if (image.fillMethod == FillMethod::Radial360 && fill <= 0.0f) return;
  const int first = list.VtxBuffer.Size;
  if (image.sprite.empty()) {
    list.PushTextureID(kPlainColorTexture);
    list.AddRectFilled(min, max, ToImColor(tint));
    list.PopTextureID();
  } else if (!portraits.Draw(list, image.sprite, min, max, tint))  // its picture, when it has a portrait
    DrawSprite(list, image.sprite.recipe ? *image.sprite.recipe : SpriteRecipe{}, image.sprite.name, min, max,
               tint, font);
  if (image.fillMethod == FillMethod::Radial360 && fill < 1.0f)
    CutRadial(list, first, ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), fill, image.fillClockwise);
  if (clipped) list.PopClipRect();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] World labels
// ---------------------------------------------------------------------------------------------

void UiRenderer::FindLabels(const World& world) {
  foundLabels_.clear();
  for (const auto& object : world.objects()) {
    if (!object->activeInHierarchy()) continue;
    if (const WorldLabel* label = object->GetComponent<WorldLabel>()) foundLabels_.push_back(label);
  }
}

void UiRenderer::DrawWorldLabels(const World& world, const Camera& camera, Vec2 screenSize, ImDrawList& list,
                                 const std::function<bool(Vec3)>& hidden,
                                 const std::vector<const WorldLabel*>* labels) {
  if (!labels) {
    FindLabels(world);
    labels = &foundLabels_;
  }
  std::vector<PlacedLabel>& placed = placed_;
  placed.clear();
  for (const WorldLabel* label : *labels) {
    if (!label->enabled() || label->text.empty()) continue;
    const Vec3 at = label->transform().position();
    const Vec3 s = camera.WorldToScreenPoint(at, screenSize);
    if (s.z <= camera.nearClipPlane) continue;
    if (hidden && hidden(at)) continue;
    placed.push_back({label, s, 0.0f, ImVec2(0.0f, 0.0f), 1.0f});
  }
  // Sizes and boxes first: in a crowd the labels that give way fade out (LabelLayout.h).
  boxes_.clear();
  for (PlacedLabel& p : placed) {
    const float size = p.label->LinePixels(p.screen.z, camera.fieldOfView, screenSize.y);
    p.size = size;
    const char* b = p.label->text.data();
    p.extent = font_->CalcTextSizeA(size, 1e9f, 0.0f, b, b + p.label->text.size());
    const bool shown = p.label->color.w > 0.0f;  // a clear text takes no room
    std::optional<Vec2> clearTo;
    if (p.label->keepClearBelow > 0.0f) {
      const Vec3 below = camera.WorldToScreenPoint(
          p.label->transform().position() - Vec3(0.0f, p.label->keepClearBelow, 0.0f), screenSize);
      if (below.z > camera.nearClipPlane) clearTo = Vec2(below);
    }
    boxes_.push_back(LabelBoxAt(Vec2(p.screen), Vec2(p.extent.x, p.extent.y), p.screen.z,
                                shown ? p.label->priority : -1000000, clearTo));
    if (!shown) boxes_.back().max = boxes_.back().min;
  }
  DeclutterLabels(boxes_, kept_);
  // Each label eases towards shown or gone over a fifth of a second; a label not placed this frame
  // starts again from gone when it comes back.
  const float step = std::clamp(ImGui::GetIO().DeltaTime / 0.2f, 0.0f, 1.0f);
  ++labelFrame_;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto [it, isNew] = fades_.try_emplace(placed[i].label);
    LabelFade& fade = it->second;
    // A label not placed last frame starts where it is going.
    const float was = isNew ? (kept_[i] ? 1.0f : 0.0f) : fade.fade;
    const float target = kept_[i] ? 1.0f : 0.0f;
    placed[i].fade = was < target ? std::min(target, was + step) : std::max(target, was - step);
    fade = {placed[i].fade, labelFrame_};
  }
  // The fades of labels not placed are let go (the map keeps its room: no allocation each frame).
  std::erase_if(fades_, [this](const auto& entry) { return entry.second.placed != labelFrame_; });

  // Far ones first, so near labels cover them.
  std::sort(placed.begin(), placed.end(),
            [](const PlacedLabel& a, const PlacedLabel& b) { return a.screen.z > b.screen.z; });
  for (const PlacedLabel& p : placed) {
    if (p.label->color.w <= 0.0f) continue;  // a clear text hides its outline too, as the names switch does
    if (p.fade <= 0.0f) continue;
    const ImVec2 at(p.screen.x - p.extent.x * 0.5f, p.screen.y - p.extent.y * 0.5f);
    const Vec4 fade(1.0f, 1.0f, 1.0f, p.fade);
    DrawOutlinedText(list, labelFont_, p.size, at, ToImColor(p.label->color * fade),
                     ToImColor(p.label->outlineColor * Vec4(1, 1, 1, p.label->color.w * p.fade)),
                     std::max(1.5f, p.size * 0.09f), p.label->text);
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Canvases
// ---------------------------------------------------------------------------------------------

const GameObject* UiRenderer::ScreenFill(const World& world, Vec2 screenSize) {
  const GameObject* fill = nullptr;
  ForEachUiObject(world, screenSize, [&](GameObject& object, const UiPlacement& placement) {
    const Image* image = object.GetComponent<Image>();
    // A plain colour drawn as it stands: no sprite, no see-through, nothing cut away or shaded.
    if (!image || !image->enabled() || !image->sprite.empty() || image->color.w < 1.0f) return;
    if (image->fillMethod != FillMethod::None && image->fillAmount < 1.0f) return;
    if (object.GetComponent<Button>()) return;  // a pressed or disabled button shrinks or fades
    const Vec2 min = placement.rect.min(), max = placement.rect.max();
    if (min.x <= 0.0f && min.y <= 0.0f && max.x >= screenSize.x && max.y >= screenSize.y) fill = &object;
  });
  return fill;
}

Vec4 UiRenderer::FillColor(const GameObject& fill) {
  const Image* image = fill.GetComponent<Image>();
  const ImU32 c = ToImColor(image ? image->color : Vec4(0.0f));  // as the quad would have drawn it
  const auto channel = [c](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
  return Vec4(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), 1.0f);
}

void UiRenderer::Draw(World& world, const Camera* camera, Vec2 screenSize,
                      const std::function<bool(Vec3)>& hidden, const std::vector<const WorldLabel*>* labels,
                      const GameObject* fill) {
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  if (camera && !fill) DrawWorldLabels(world, *camera, screenSize, list, hidden, labels);

  bool underFill = fill != nullptr;  // what the fill paints over is not drawn
  drawnRects_.clear();
  InputField* toEdit = nullptr;
  ImVec2 editMin, editMax;
  float editPixels = 0;
  ForEachUiObject(world, screenSize, [&](GameObject& object, const UiPlacement& placement) {
    const bool isFill = &object == fill;
    if (underFill && !isFill) return;
    underFill = false;
    ImVec2 min = ToIm(placement.rect.min()), max = ToIm(placement.rect.max());
    const Button* button = object.GetComponent<Button>();
    Vec4 shade(1.0f);
    if (button) {
      if (!button->interactable) shade = Vec4(0.7f, 0.7f, 0.7f, 0.75f);
      if (button->pressed) {  // pressed: a little smaller and darker, as if pushed in
        shade *= Vec4(0.85f, 0.85f, 0.85f, 1.0f);
        const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
        min = ImVec2(c.x + (min.x - c.x) * 0.94f, c.y + (min.y - c.y) * 0.94f);
        max = ImVec2(c.x + (max.x - c.x) * 0.94f, c.y + (max.y - c.y) * 0.94f);
      }
    }
    drawnRects_.push_back({&object, min, max});
    if (const Image* image = object.GetComponent<Image>(); image && image->enabled() && !isFill) {
      const DrawnRect* clip = nullptr;
      if (const Transform* parent = object.transform().parent(); parent && image->clipToParent)
        for (auto it = drawnRects_.rbegin(); it != drawnRects_.rend() && !clip; ++it)
          if (it->object == &parent->gameObject()) clip = &*it;  // drawn just before its children
      if (clip) list.PushClipRect(clip->min, clip->max, true);
      DrawImage(list, *image, min, max, image->color * shade, labelFont_, portraits_);
      if (clip) list.PopClipRect();
    }

    if (const Text* text = object.GetComponent<Text>(); text && text->enabled() && !text->text.empty()) {
      const TextLines& laid =
          LaidOut(*text, text->fontSize * placement.scale.y, ImVec2(max.x - min.x, max.y - min.y));
      const Vec4 color = text->color * shade;
      const float outline = text->outlineColor ? text->outlineWidth * placement.scale.y * laid.size /
                                                     std::max(text->fontSize * placement.scale.y, 1e-3f)
                                               : 0.0f;
      const Vec4 outlineColor =
          text->outlineColor ? *text->outlineColor * Vec4(1, 1, 1, color.w) : Vec4(0.0f);
      // The block sits by the alignment's row; each line by its column.
      const ImVec2 block = Align(text->alignment, min, max, ImVec2(0.0f, laid.height));
      for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        const ImVec2 at = Align(text->alignment, min, max, ImVec2(laid.widths[i], laid.height));
        DrawOutlinedText(list, labelFont_, laid.size,
                         ImVec2(at.x, block.y + laid.size * static_cast<float>(i)), ToImColor(color),
                         ToImColor(outlineColor), outline, laid.lines[i]);
      }
    }

    if (InputField* field = object.GetComponent<InputField>(); field && field->enabled()) {
      const float size = field->fontSize * placement.scale.y;
      if (field->focused && field->editable()) {
        toEdit = field;
        editMin = min;
        editMax = max;
        editPixels = size;
      } else {
        const bool empty = field->text().empty();
        const std::string& shown = empty ? field->placeholder : field->text();
        WantLabelGlyphs(shown);
        const char* b = shown.data();
        const ImVec2 extent = font_->CalcTextSizeA(size, 1e9f, 0.0f, b, b + shown.size());
        const ImVec2 at = Align(TextAlignment::MiddleCenter, min, max, extent);
        list.AddText(font_, size, at, ToImColor(empty ? field->placeholderColor : field->textColor), b,
                     b + shown.size());
      }
    }

    if (const FloatingJoystick* stick = object.GetComponent<FloatingJoystick>(); stick && stick->visible()) {
      const float r = stick->radiusPixels();
      const Vec2 base = stick->basePosition(), knob = stick->knobPosition();
      DrawSprite(list, {.kind = SpriteKind::JoystickBase}, {}, ImVec2(base.x - r, base.y - r),
                 ImVec2(base.x + r, base.y + r), Vec4(1.0f), labelFont_);
      const float k = r * 0.45f;
      DrawSprite(list, {.kind = SpriteKind::JoystickKnob}, {}, ImVec2(knob.x - k, knob.y - k),
                 ImVec2(knob.x + k, knob.y + k), Vec4(1.0f), labelFont_);
    }
  });

  if (InputField* current = editing_.get(); current && current != toEdit) Commit();
  if (toEdit) EditField(*toEdit, editMin, editMax, editPixels);
  // Texts not drawn for a while (their object gone or hidden) are forgotten.
  if (++frame_ % kForgetLayoutsEvery == 0)
    std::erase_if(layouts_,
                  [this](const auto& entry) { return entry.second.drawn + kForgetLayoutsEvery < frame_; });
}

const TextLines& UiRenderer::LaidOut(const Text& text, float size, ImVec2 box) {
  Layout& layout = layouts_[&text];
  layout.drawn = frame_;
  // The lines only change with the words, the size or the box; most texts keep all three for many
  // frames. The lines point into the layout's own copy of the words.
  if (layout.text != text.text || layout.size != size || layout.box.x != box.x || layout.box.y != box.y) {
    layout.text = text.text;
    layout.size = size;
    layout.box = box;
    layout.lines = LayoutText(*font_, layout.text, size, box);
  }
  return layout.lines;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Editing a field
// ---------------------------------------------------------------------------------------------

void UiRenderer::Commit() {
  InputField* field = editing_.get();
  editing_.Reset();
  editingActive_ = false;
  if (!field) return;
  field->focused = false;
  finished_.push_back({HandleOf(field), std::string(buffer_.data())});
}

void UiRenderer::ApplyFinishedEdits() {
  std::vector<FinishedEdit> edits;
  edits.swap(finished_);
  for (const FinishedEdit& e : edits)
    if (InputField* field = e.field.get()) {
      field->SetText(e.text);
      field->EndEdit();
    }
}

void UiRenderer::EditField(InputField& field, ImVec2 min, ImVec2 max, float fontPixels) {
  if (editing_.get() != &field) {
    if (editing_) Commit();
    editing_ = HandleOf(&field);
    editingActive_ = false;
    editingFrames_ = 0;
    buffer_.fill('\0');
    const std::string& text = field.text();
    std::memcpy(buffer_.data(), text.data(), std::min(text.size(), buffer_.size() - 1));
  }
  ImGui::SetNextWindowPos(min);
  ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  ImGui::Begin("##crumble_field", nullptr, flags);
  ImGui::SetWindowFontScale(fontPixels / fontPixels_);
  const float lineHeight = ImGui::GetFrameHeight();
  ImGui::SetCursorPosY(std::max(0.0f, (max.y - min.y - lineHeight) * 0.5f));
  ImGui::PushItemWidth(max.x - min.x);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(ToImColor(field.textColor)));
  if (editingFrames_ == 0) ImGui::SetKeyboardFocusHere();
  // The character limit (in code points) is applied by SetText when the edit is committed.
  const bool entered =
      ImGui::InputText("##text", buffer_.data(), buffer_.size(), ImGuiInputTextFlags_EnterReturnsTrue);
  const bool active = ImGui::IsItemActive();
  ImGui::PopStyleColor();
  ImGui::PopItemWidth();
  ImGui::End();
  ++editingFrames_;
  if (active) editingActive_ = true;
  // Enter, or the box losing its focus (a click elsewhere, Escape) ends the edit.
  if (entered || (editingActive_ && !active) || (editingFrames_ > 3 && !editingActive_)) Commit();
}

}  // namespace crumble::desktop
