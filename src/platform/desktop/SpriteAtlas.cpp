// Index
// [SECTION] Helpers
// [SECTION] Icons
// [SECTION] Lookup
#include "platform/desktop/SpriteAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/desktop/ImGuiBackend.h"

namespace crumble::desktop {

// ---------------------------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------------------------

ImU32 ToImColor(Vec4 c) noexcept {
  // Clamping comes before the cast because a channel below 0 or above 1 would spill into its
  // neighbours' bits once shifted. Rounding is to nearest: 0.5 becomes 127.5, then 128.
  const auto channel = [](float v) {
    return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return channel(c.x) << IM_COL32_R_SHIFT | channel(c.y) << IM_COL32_G_SHIFT |
         channel(c.z) << IM_COL32_B_SHIFT | channel(c.w) << IM_COL32_A_SHIFT;
}

// Draws the outline first and the letters over it, so only the part of the outline that sticks out
// stays visible. The outline takes one pass, four or eight, depending on whether the font has
// thickened glyphs and how wide they come out at this size. `pos` is the top left corner of the
// text without its outline.
void DrawOutlinedText(ImDrawList& list, const LabelFont& font, float size, ImVec2 pos, ImU32 color,
                      ImU32 outlineColor, float outline, std::string_view text) {
  WantLabelGlyphs(text);
  ImFont* face = font.face ? font.face : ImGui::GetFont();
  list.PushTextureID(face->ContainerAtlas->TexID);  // letters read the atlas, even inside a sprite's shapes
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (outline > 0.0f && (outlineColor >> IM_COL32_A_SHIFT) != 0) {
    // The thickening is in pixels of the baked font, so it scales with the text: a radius of 3
    // baked at size 48 is 1.5 pixels thick at size 24. An outline of 2 is then under 1.5 * 1.35 =
    // 2.025 and takes the single pass.
    const float baked = font.outline ? font.outlineRadius * size / font.outline->FontSize : 0.0f;
    if (font.outline && outline < baked * 1.35f) {
      list.AddText(font.outline, size, pos, outlineColor, begin, end);
    } else if (font.outline) {
      // Wider than the thickened glyphs: four of them, pushed out diagonally by the difference.
      const float d = (outline - baked) * 0.75f;
      // Moving by d on both axes shifts a copy by about 1.41 d, or 1.06 times the missing width.
      // For an outline of 4 over a baked 1.5, d is 1.875, the shift about 2.65 and the rim about
      // 4.15 pixels.
      for (const ImVec2 o : {ImVec2(-d, -d), ImVec2(d, -d), ImVec2(-d, d), ImVec2(d, d)})
        list.AddText(font.outline, size, ImVec2(pos.x + o.x, pos.y + o.y), outlineColor, begin, end);
    } else {
      // Without thickened glyphs the plain face is repeated every 45 degrees on a circle of radius
      // `outline`. This is the costliest way: nine passes of the text, counting the letters on
      // top.
      constexpr int kSteps = 8;
      for (int i = 0; i < kSteps; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
        list.AddText(face, size, ImVec2(pos.x + std::cos(a) * outline, pos.y + std::sin(a) * outline),
                     outlineColor, begin, end);
      }
    }
  }
  list.AddText(face, size, pos, color, begin, end);
  list.PopTextureID();
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Everything an icon needs: where it is, its size, and the tint that multiplies its colours.
struct Pen {
  // The list and the font are held by reference, so a Pen must not outlive them; DrawSprite makes
  // one for the length of a single Paint call.
  ImDrawList& list;
  ImVec2 min, max;
  Vec4 tint;
  const LabelFont& font;

  [[nodiscard]] float w() const { return max.x - min.x; }
  [[nodiscard]] float h() const { return max.y - min.y; }
  // The shorter side is the unit of the icons, so they keep their proportions in a rectangle that
  // is not square.
  [[nodiscard]] float s() const { return std::min(w(), h()); }
  [[nodiscard]] ImVec2 c() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
  // A point in the square of side s() centred in the rect, u and v from -1 to 1.
  [[nodiscard]] ImVec2 P(float u, float v) const {
    // v grows downwards, as on the screen. In a rectangle from (0, 0) to (200, 100), s() is 100
    // and P(1, -1) is (150, 0): the top right corner of the centred square, not of the rectangle.
    return ImVec2(c().x + u * s() * 0.5f, c().y + v * s() * 0.5f);
  }
  // Lengths use the same half side as P, so a circle of radius L(1) around c() just touches the
  // square's edges.
  [[nodiscard]] float L(float f) const { return f * s() * 0.5f; }
  [[nodiscard]] ImU32 Col(float r, float g, float b, float a = 1.0f) const {
    return ToImColor(Vec4(r, g, b, a) * tint);
  }
  [[nodiscard]] ImU32 Col(Vec4 v) const { return ToImColor(v * tint); }
  // Icons on a coloured body: a white tint shows the body's own colour, any other tint replaces it
  // (the screens colour their icon buttons), while the white details keep their colour.
  [[nodiscard]] bool tinted() const { return tint.x < 0.98f || tint.y < 0.98f || tint.z < 0.98f; }
  // Only the colour is replaced: the opacity is still the product of both, so a faded coloured
  // tint fades the body too. Tints of 0.98 or more in each colour channel count as white.
  [[nodiscard]] Vec4 Body(Vec4 own) const {
    return tinted() ? Vec4(tint.x, tint.y, tint.z, own.w * tint.w) : own * tint;
  }
  // Takes nothing but the opacity from the tint, so symbols and shadows keep their colour on a
  // recoloured body and still fade along with it.
  [[nodiscard]] ImU32 Detail(float r, float g, float b, float a = 1.0f) const {
    return ToImColor(Vec4(r, g, b, a * tint.w));
  }

  void Circle(ImVec2 at, float r, ImU32 col) const {
    // About one segment per pixel of radius, within limits: radius 10 gets 16, 40 gets 40 and 200
    // gets 64. Small circles stay round and large ones stay cheap.
    list.AddCircleFilled(at, r, col, std::clamp(static_cast<int>(r), 16, 64));
  }
  // Strokes read the font's texture: ImGui draws one a whole number of pixels thick as a quad over the
  // atlas's baked lines. Fills (everything else) read none (kPlainColorTexture).
  void Ring(ImVec2 at, float r, ImU32 col, float thick) const {
    Stroked([&] { list.AddCircle(at, r, col, std::clamp(static_cast<int>(r), 16, 64), thick); });
  }
  void Rounded(ImVec2 a, ImVec2 b, ImU32 col, float rounding) const {
    list.AddRectFilled(a, b, col, rounding);
  }
  void Line(ImVec2 a, ImVec2 b, ImU32 col, float thick) const {
    Stroked([&] { list.AddLine(a, b, col, thick); });
  }
  void Polyline(const ImVec2* points, int count, ImU32 col, float thick) const {
    // Flags of 0 leave the line open: the last point is not joined to the first.
    Stroked([&] { list.AddPolyline(points, count, col, 0, thick); });
  }
  // The path built since the last one drawn (PathArcTo), as a line.
  void StrokePath(ImU32 col, float thick) const {
    // PathStroke also empties the draw list's path, so each arc has to be stroked before the next
    // is begun, or the two would be joined into one line.
    Stroked([&] { list.PathStroke(col, 0, thick); });
  }
  // Runs `draw` with the font atlas bound in place of the plain colour texture DrawSprite pushed,
  // then restores that. `draw` must leave the texture stack as it found it. Building a path needs
  // no such wrapping, since it emits no vertices until it is stroked.
  template <class Draw>
  void Stroked(const Draw& draw) const {
    list.PushTextureID((font.face ? font.face : ImGui::GetFont())->ContainerAtlas->TexID);
    draw();
    list.PopTextureID();
  }
  void TextAt(ImVec2 center, std::string_view text, float size, ImU32 col) const {
    ImFont* f = font.face ? font.face : ImGui::GetFont();
    // The huge maximum width and the wrap width of 0 keep the text from being cut or wrapped, so
    // the extent is that of the text as AddText will draw it.
    const ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0.0f, text.data(), text.data() + text.size());
    list.PushTextureID(f->ContainerAtlas->TexID);
    list.AddText(f, size, ImVec2(center.x - extent.x * 0.5f, center.y - extent.y * 0.5f), col, text.data(),
                 text.data() + text.size());
    list.PopTextureID();
  }
  void CenteredText(std::string_view text, float size, ImU32 col, ImU32 outline, float outlineWidth) const {
    ImFont* f = font.face ? font.face : ImGui::GetFont();
    const ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0.0f, text.data(), text.data() + text.size());
    // No texture is pushed here, unlike in TextAt, because DrawOutlinedText binds the atlas
    // itself. The extent leaves out the outline, which sticks out evenly around the centred
    // letters.
    DrawOutlinedText(list, font, size, ImVec2(c().x - extent.x * 0.5f, c().y - extent.y * 0.5f), col, outline,
                     outlineWidth, text);
  }
};

// A round badge with a soft drop shadow, the usual background of the menu's icons.
void Disc(const Pen& p, Vec4 color) {
  // The tint is settled once and the rim is darkened from the result, so a recoloured badge gets a
  // matching rim. The face is smaller and raised by 0.06, which leaves a rim of 0.03 at the top
  // and 0.15 at the bottom, like a thick button lit from above. The shadow reaches 1.03, slightly
  // below the icon's square.
  const Vec4 body = p.Body(color);
  p.Circle(ImVec2(p.c().x, p.c().y + p.L(0.08f)), p.L(0.95f), p.Detail(0, 0, 0, 0.22f));
  p.Circle(p.c(), p.L(0.95f), ToImColor(body * Vec4(0.75f, 0.75f, 0.75f, 1)));
  p.Circle(ImVec2(p.c().x, p.c().y - p.L(0.06f)), p.L(0.86f), ToImColor(body));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Icons
// ---------------------------------------------------------------------------------------------

void Coin(const Pen& p) {
  p.Circle(p.c(), p.L(1.0f), p.Col(0.85f, 0.5f, 0.05f));
  p.Circle(ImVec2(p.c().x, p.c().y - p.L(0.06f)), p.L(0.9f), p.Col(1.0f, 0.8f, 0.12f));
  p.Ring(p.c(), p.L(0.62f), p.Col(0.9f, 0.6f, 0.05f), p.L(0.12f));
  // An embossed star in the middle.
  ImVec2 pts[10];
  // Ten corners 36 degrees apart, starting straight up (-90 degrees, since y grows downwards).
  // Even ones are the tips and odd ones the notches between them.
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
    const float r = i % 2 == 0 ? 0.42f : 0.18f;
    pts[i] = p.P(std::cos(a) * r, std::sin(a) * r);
  }
  for (int i = 0; i < 5; ++i)
    p.list.AddTriangleFilled(p.c(), pts[i * 2], pts[(i * 2 + 1) % 10], p.Col(0.92f, 0.62f, 0.06f));
  // The other half of each tip: i * 2 + 9 modulo 10 is the corner before it, so tip 0 pairs with
  // notch 9. A star is not convex, so it is built from triangles around the centre instead of one
  // convex fill.
  for (int i = 0; i < 5; ++i)
    p.list.AddTriangleFilled(p.c(), pts[(i * 2 + 9) % 10], pts[i * 2], p.Col(0.92f, 0.62f, 0.06f));
  p.list.AddCircleFilled(p.P(-0.45f, -0.45f), p.L(0.14f), p.Col(1, 1, 1, 0.55f), 16);
}

void Speaker(const Pen& p, bool on) {
  // The grey of the muted state is the body's own colour, so a coloured tint replaces it as well;
  // the waves or the red cross then tell the two states apart.
  Disc(p, on ? Vec4(0.25f, 0.7f, 1.0f, 1) : Vec4(0.62f, 0.64f, 0.7f, 1));
  const ImU32 white = p.Detail(1, 1, 1);
  p.Rounded(p.P(-0.5f, -0.2f), p.P(-0.2f, 0.2f), white, p.L(0.05f));
  // Corners run clockwise on the screen, the order ImGui's convex fill needs for its smoothed
  // edges.
  const ImVec2 cone[4] = {p.P(-0.25f, -0.2f), p.P(0.1f, -0.5f), p.P(0.1f, 0.5f), p.P(-0.25f, 0.2f)};
  p.list.AddConvexPolyFilled(cone, 4, white);
  if (on) {
    // Both waves span -60 to 60 degrees around the mouth of the cone, so they open to the right.
    p.list.PathArcTo(p.P(0.1f, 0.0f), p.L(0.3f), -kPi / 3, kPi / 3, 12);
    p.StrokePath(white, p.L(0.1f));
    p.list.PathArcTo(p.P(0.1f, 0.0f), p.L(0.52f), -kPi / 3, kPi / 3, 16);
    p.StrokePath(white, p.L(0.1f));
  } else {
    p.Line(p.P(0.25f, -0.22f), p.P(0.62f, 0.22f), p.Detail(1, 0.3f, 0.3f), p.L(0.13f));
    p.Line(p.P(0.62f, -0.22f), p.P(0.25f, 0.22f), p.Detail(1, 0.3f, 0.3f), p.L(0.13f));
  }
}

void NameTag(const Pen& p, bool on) {
  Disc(p, on ? Vec4(0.55f, 0.45f, 1.0f, 1) : Vec4(0.62f, 0.64f, 0.7f, 1));
  const ImU32 white = p.Detail(1, 1, 1);
  // A label with a little pointer under it, as floats over each character.
  p.Rounded(p.P(-0.58f, -0.42f), p.P(0.58f, 0.18f), white, p.L(0.16f));
  p.list.AddTriangleFilled(p.P(-0.16f, 0.16f), p.P(0.16f, 0.16f), p.P(0.0f, 0.46f), white);
  // -0.12 is the middle of the label's height, between -0.42 and 0.18; the pointer below is not
  // counted.
  p.TextAt(p.P(0.0f, -0.12f), "Aa", p.L(0.46f),
           on ? p.Detail(0.45f, 0.35f, 0.9f) : p.Detail(0.5f, 0.5f, 0.55f));
  if (!on) p.Line(p.P(-0.55f, 0.55f), p.P(0.55f, -0.55f), p.Detail(1, 0.3f, 0.3f), p.L(0.13f));
}

void Cup(const Pen& p, Vec4 metal) {
  const Vec4 dark = metal * Vec4(0.7f, 0.7f, 0.7f, 1.0f);
  const ImU32 body = p.Col(metal), shade = p.Col(dark);
  // Handles.
  p.Ring(p.P(-0.5f, -0.35f), p.L(0.22f), shade, p.L(0.1f));
  p.Ring(p.P(0.5f, -0.35f), p.L(0.22f), shade, p.L(0.1f));
  // Bowl: a rounded-bottom cup.
  p.Rounded(p.P(-0.55f, -0.75f), p.P(0.55f, -0.3f), body, p.L(0.05f));
  // With y downwards, 0 to pi is the lower half of the circle. Its radius of 0.55 is half the
  // width of the rectangle above, so the sides run on without a step, and its lowest point, 0.25,
  // overlaps the stem that starts at 0.2.
  p.list.PathArcTo(p.P(0.0f, -0.3f), p.L(0.55f), 0.0f, kPi, 20);
  p.list.PathFillConvex(body);
  // Stem and base.
  p.Rounded(p.P(-0.1f, 0.2f), p.P(0.1f, 0.5f), shade, 0);
  p.Rounded(p.P(-0.42f, 0.5f), p.P(0.42f, 0.78f), shade, p.L(0.08f));
  p.Rounded(p.P(-0.3f, 0.55f), p.P(0.3f, 0.7f), body, p.L(0.04f));
  // Shine and a star.
  p.Rounded(p.P(-0.38f, -0.68f), p.P(-0.24f, -0.2f), p.Col(1, 1, 1, 0.45f), p.L(0.07f));
  ImVec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
    const float r = i % 2 == 0 ? 0.26f : 0.11f;
    // The star is centred on (0.04, -0.35), the same point the triangles below fan out from; the
    // two must be moved together.
    pts[i] = p.P(std::cos(a) * r + 0.04f, std::sin(a) * r - 0.35f);
  }
  for (int i = 0; i < 10; ++i)
    p.list.AddTriangleFilled(p.P(0.04f, -0.35f), pts[i], pts[(i + 1) % 10], p.Col(1, 1, 1, 0.9f));
}

void Dot(const Pen& p, bool full) {
  // The dark backing is the same in both states, so a row of dots keeps its spacing as they fill.
  p.Circle(p.c(), p.L(0.95f), p.Col(0.2f, 0.22f, 0.3f, 0.85f));
  if (full) {
    p.Circle(p.c(), p.L(0.72f), p.Col(0.35f, 0.9f, 0.35f));
    p.Circle(p.P(-0.25f, -0.25f), p.L(0.2f), p.Col(1, 1, 1, 0.6f));
  } else {
    p.Circle(p.c(), p.L(0.62f), p.Col(0.45f, 0.48f, 0.58f));
  }
}

void Badge(const Pen& p) {
  p.Circle(p.c(), p.L(1.0f), p.Col(1, 1, 1));
  p.Circle(p.c(), p.L(0.84f), p.Col(1.0f, 0.25f, 0.3f));
  p.Rounded(p.P(-0.11f, -0.55f), p.P(0.11f, 0.18f), p.Col(1, 1, 1), p.L(0.1f));
  p.Circle(p.P(0.0f, 0.42f), p.L(0.12f), p.Col(1, 1, 1));
}

void BigText(const Pen& p, std::string_view text, Vec4 color) {
  ImFont* f = p.font.face ? p.font.face : ImGui::GetFont();
  float size = p.h() * 0.95f;
  const float wide = f->CalcTextSizeA(size, 1e9f, 0.0f, text.data(), text.data() + text.size()).x;
  // Text width grows in proportion to its size, so one correction is enough. In a 100 × 100
  // rectangle the size starts at 95; text measuring 184 wide is brought to 95 * 92 / 184 = 47.5.
  // The outline is taken from the corrected size.
  if (wide > p.w() * 0.92f) size *= p.w() * 0.92f / wide;  // "GO!" is wider than a digit
  p.CenteredText(text, size, p.Col(color), p.Col(0.15f, 0.1f, 0.35f), size * 0.06f);
}

void Panel(const Pen& p) {
  // Rounding and shadow follow the shorter side within limits: a side of 200 gives a radius of 24
  // and a drop of 4, while one of 600 stops at a radius of 48. The shadow extends below the given
  // rectangle by the drop.
  const float r = std::min(p.s() * 0.12f, 48.0f);
  const float drop = std::max(4.0f, p.s() * 0.02f);
  p.Rounded(ImVec2(p.min.x, p.min.y + drop), ImVec2(p.max.x, p.max.y + drop), p.Col(0, 0, 0, 0.22f), r);
  p.Rounded(p.min, p.max, p.Col(1, 1, 1), r);
}

void ButtonShape(const Pen& p) {
  // Sizes follow the height: at 100 the radius is 35 and the lip 9. The white face stops 9 pixels
  // above the bottom, so the grey shape under it shows as a lip in a darker shade of the tint, and
  // the shadow reaches 5.4 pixels below the rectangle.
  const float r = std::min(p.h() * 0.35f, 60.0f);
  const float lip = std::max(3.0f, p.h() * 0.09f);
  p.Rounded(ImVec2(p.min.x, p.min.y + lip * 0.6f), ImVec2(p.max.x, p.max.y + lip * 0.6f),
            p.Col(0, 0, 0, 0.2f), r);
  p.Rounded(p.min, p.max, p.Col(0.72f, 0.72f, 0.72f), r);
  p.Rounded(p.min, ImVec2(p.max.x, p.max.y - lip), p.Col(1, 1, 1), r);
  p.Rounded(ImVec2(p.min.x + r * 0.5f, p.min.y + lip * 0.6f),
            ImVec2(p.max.x - r * 0.5f, p.min.y + (p.h() - lip) * 0.4f), p.Col(1, 1, 1, 0.22f), r * 0.6f);
}

void Close(const Pen& p) {
  Disc(p, Vec4(1.0f, 0.35f, 0.35f, 1));
  // The cross is centred at -0.04 rather than 0, to sit on the raised face of the disc.
  p.Line(p.P(-0.38f, -0.42f), p.P(0.38f, 0.34f), p.Detail(1, 1, 1), p.L(0.2f));
  p.Line(p.P(0.38f, -0.42f), p.P(-0.38f, 0.34f), p.Detail(1, 1, 1), p.L(0.2f));
}

void Play(const Pen& p, bool video) {
  if (video) {
    p.Rounded(p.P(-0.9f, -0.62f), p.P(0.9f, 0.62f), p.Col(0.3f, 0.8f, 0.35f), p.L(0.2f));
    p.list.AddTriangleFilled(p.P(-0.25f, -0.35f), p.P(0.4f, 0.0f), p.P(-0.25f, 0.35f), p.Col(1, 1, 1));
    return;
  }
  p.list.AddTriangleFilled(p.P(-0.5f, -0.7f), p.P(0.7f, 0.0f), p.P(-0.5f, 0.7f), p.Col(1, 1, 1));
}

void Lock(const Pen& p) {
  // From pi to 2 pi is the upper half of the circle. The shackle's ends lie at -0.15, exactly
  // where the top of the body begins.
  p.list.PathArcTo(p.P(0.0f, -0.15f), p.L(0.36f), kPi, 2 * kPi, 16);
  p.StrokePath(p.Col(0.55f, 0.58f, 0.65f), p.L(0.14f));
  p.Rounded(p.P(-0.55f, -0.15f), p.P(0.55f, 0.7f), p.Col(0.95f, 0.75f, 0.2f), p.L(0.14f));
  p.Circle(p.P(0.0f, 0.2f), p.L(0.12f), p.Col(0.4f, 0.3f, 0.1f));
}

void Check(const Pen& p) {
  Disc(p, Vec4(0.3f, 0.85f, 0.4f, 1));
  const ImVec2 pts[3] = {p.P(-0.42f, 0.0f), p.P(-0.1f, 0.32f), p.P(0.45f, -0.35f)};
  // One bent stroke, so that the corner of the tick is joined.
  p.Polyline(pts, 3, p.Detail(1, 1, 1), p.L(0.18f));
}

void Star(const Pen& p) {
  ImVec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
    const float r = i % 2 == 0 ? 0.95f : 0.42f;
    // Moved down by 0.08 because a five-pointed star reaches further up than down: it now spans
    // about -0.87 to 0.85.
    pts[i] = p.P(std::cos(a) * r, std::sin(a) * r + 0.08f);
  }
  for (int i = 0; i < 10; ++i)
    p.list.AddTriangleFilled(p.P(0, 0.08f), pts[i], pts[(i + 1) % 10], p.Col(1.0f, 0.82f, 0.15f));
}

void Gift(const Pen& p) {
  p.Rounded(p.P(-0.7f, -0.2f), p.P(0.7f, 0.8f), p.Col(0.95f, 0.3f, 0.45f), p.L(0.08f));
  p.Rounded(p.P(-0.8f, -0.45f), p.P(0.8f, -0.15f), p.Col(1.0f, 0.4f, 0.55f), p.L(0.08f));
  p.Rounded(p.P(-0.12f, -0.45f), p.P(0.12f, 0.8f), p.Col(1.0f, 0.85f, 0.2f), 0);
  p.Ring(p.P(-0.25f, -0.6f), p.L(0.18f), p.Col(1.0f, 0.85f, 0.2f), p.L(0.1f));
  p.Ring(p.P(0.25f, -0.6f), p.L(0.18f), p.Col(1.0f, 0.85f, 0.2f), p.L(0.1f));
}

void Chevron(const Pen& p, bool left) {
  // Mirrors x only: with d = -1 the tip goes from 0.3 to -0.3 and the open ends to 0.25.
  const float d = left ? -1.0f : 1.0f;
  const ImVec2 pts[3] = {p.P(-0.25f * d, -0.55f), p.P(0.3f * d, 0.0f), p.P(-0.25f * d, 0.55f)};
  p.Polyline(pts, 3, p.Col(1, 1, 1), p.L(0.26f));
}

void Portrait(const Pen& p, std::string_view name) {
  // The same name gets the same hue throughout a run, but std::hash promises no particular value,
  // so the hue may differ between platforms and must not be stored or relied on.
  const std::size_t h = std::hash<std::string_view>{}(name);
  const float hue = static_cast<float>(h % 360) / 360.0f;
  float r, g, b;
  // Saturation and brightness are fixed, so names differ in hue alone and the dark eyes stay
  // readable on each.
  ImGui::ColorConvertHSVtoRGB(hue, 0.55f, 0.95f, r, g, b);
  p.Rounded(p.P(-0.62f, 0.1f), p.P(0.62f, 1.0f), p.Col(r * 0.8f, g * 0.8f, b * 0.8f), p.L(0.45f));
  p.Circle(p.P(0, -0.3f), p.L(0.48f), p.Col(r, g, b));
  p.Circle(p.P(-0.17f, -0.33f), p.L(0.08f), p.Col(0.1f, 0.1f, 0.1f));
  p.Circle(p.P(0.17f, -0.33f), p.L(0.08f), p.Col(0.1f, 0.1f, 0.1f));
}

void Pill(const Pen& p) {
  // Rounding by half the height makes the ends of a wide rectangle half circles: 200 × 40 gets a
  // radius of 20.
  p.Rounded(p.min, p.max, p.Col(1, 1, 1), p.h() * 0.5f);
}

void Card(const Pen& p) {
  const float r = std::min(p.s() * 0.08f, 56.0f);
  const float drop = std::max(5.0f, p.s() * 0.025f);
  p.Rounded(ImVec2(p.min.x, p.min.y + drop), ImVec2(p.max.x, p.max.y + drop), p.Col(0, 0, 0, 0.25f), r);
  p.Rounded(p.min, p.max, p.Col(0.9f, 0.9f, 0.94f), r);
  // The white face ends short of the bottom, leaving a greyish edge as thickness: a shorter side
  // of 400 gives a radius of 32 and an edge of 6.4 pixels.
  p.Rounded(p.min, ImVec2(p.max.x, p.max.y - std::max(4.0f, r * 0.2f)), p.Col(1, 1, 1), r);
}

void Field(const Pen& p) {
  const float r = std::min(p.h() * 0.3f, 40.0f);
  p.Rounded(p.min, p.max, p.Col(0.82f, 0.84f, 0.9f), r);
  const float inset = std::max(3.0f, p.h() * 0.05f);
  // The border is wider at the top than elsewhere (4.8 pixels against 3 at a height of 60), which
  // makes the field look sunken where a button looks raised.
  p.Rounded(ImVec2(p.min.x + inset, p.min.y + inset * 1.6f), ImVec2(p.max.x - inset, p.max.y - inset),
            p.Col(1, 1, 1), r);
}

// A round robot head with two eyes and an antenna.
void BotHead(const Pen& p) {
  p.Circle(p.P(0, 0.05f), p.L(0.85f), p.Col(1, 1, 1));
  p.Circle(p.P(-0.3f, -0.02f), p.L(0.2f), p.Col(0.15f, 0.12f, 0.3f));
  p.Circle(p.P(0.3f, -0.02f), p.L(0.2f), p.Col(0.15f, 0.12f, 0.3f));
  p.Rounded(p.P(-0.3f, 0.38f), p.P(0.3f, 0.5f), p.Col(0.15f, 0.12f, 0.3f), p.L(0.06f));
  // The antenna starts at -0.8, the top of the head (0.05 - 0.85).
  p.Line(p.P(0, -0.8f), p.P(0, -1.0f), p.Col(1, 1, 1), p.L(0.1f));
}

// A splash of water with a sad face.
void Splash(const Pen& p) {
  const ImU32 water = p.Col(0.3f, 0.8f, 0.9f), light = p.Col(0.7f, 0.95f, 1.0f);
  // Seven drops, 30 degrees apart, over the upper half of an ellipse, with radii alternating
  // between 0.14 and 0.18. They come first so that the body covers their inner parts.
  for (int i = 0; i < 7; ++i) {
    const float a = -kPi + kPi * static_cast<float>(i) / 6.0f;
    p.Circle(p.P(std::cos(a) * 0.72f, std::sin(a) * 0.55f - 0.05f),
             p.L(0.14f + 0.04f * static_cast<float>(i % 2)), light);
  }
  p.Circle(p.P(0, 0.15f), p.L(0.62f), water);
  p.Rounded(p.P(-0.95f, 0.45f), p.P(0.95f, 0.8f), water, p.L(0.17f));
  p.Circle(p.P(-0.22f, 0.05f), p.L(0.09f), p.Col(0.1f, 0.2f, 0.35f));
  p.Circle(p.P(0.22f, 0.05f), p.L(0.09f), p.Col(0.1f, 0.2f, 0.35f));
  // 207 to 333 degrees is the top of the circle, so the mouth curves downwards at its ends.
  p.list.PathArcTo(p.P(0, 0.45f), p.L(0.25f), kPi * 1.15f, kPi * 1.85f, 10);
  p.StrokePath(p.Col(0.1f, 0.2f, 0.35f), p.L(0.07f));
}

void Crown(const Pen& p) {
  const ImU32 gold = p.Col(1.0f, 0.8f, 0.15f), dark = p.Col(0.9f, 0.6f, 0.05f);
  const ImVec2 pts[7] = {p.P(-0.8f, 0.5f), p.P(-0.85f, -0.45f), p.P(-0.4f, 0.0f), p.P(0, -0.65f),
                         p.P(0.4f, 0.0f),  p.P(0.85f, -0.45f),  p.P(0.8f, 0.5f)};
  // The outline has notches, so it is filled as triangles from the middle of its base, which sees
  // each corner. This loop covers the edges from corner 1 to corner 6 and the line after it the
  // edge from 0 to 1; the edge from 6 back to 0 runs through the fan's centre and needs none.
  for (int i = 1; i + 1 < 7; ++i) p.list.AddTriangleFilled(p.P(0, 0.5f), pts[i], pts[i + 1], gold);
  p.list.AddTriangleFilled(p.P(0, 0.5f), pts[0], pts[1], gold);
  p.Rounded(p.P(-0.8f, 0.35f), p.P(0.8f, 0.62f), dark, p.L(0.05f));
  for (float x : {-0.85f, 0.0f, 0.85f})
    p.Circle(p.P(x, x == 0 ? -0.68f : -0.48f), p.L(0.11f), p.Col(1, 0.35f, 0.4f));
}

// A cell frame in a colour; the active one glows and has a thicker rim.
void Frame(const Pen& p, Vec4 rarity, bool active) {
  const float r = std::min(p.s() * 0.16f, 40.0f);
  // The glow lies 6 pixels outside the given rectangle and is drawn first, so only that border
  // shows around an opaque frame.
  if (active)
    p.Rounded(ImVec2(p.min.x - 6, p.min.y - 6), ImVec2(p.max.x + 6, p.max.y + 6), p.Col(1, 1, 0.6f, 0.8f),
              r + 6);
  p.Rounded(p.min, p.max, p.Col(rarity * Vec4(0.7f, 0.7f, 0.7f, 1)), r);
  // A shorter side of 200 gives a rim of 12 pixels when active and 7 otherwise; small cells keep
  // at least 6 and 4.
  const float rim = active ? std::max(6.0f, p.s() * 0.06f) : std::max(4.0f, p.s() * 0.035f);
  p.Rounded(ImVec2(p.min.x + rim, p.min.y + rim), ImVec2(p.max.x - rim, p.max.y - rim), p.Col(rarity),
            r * 0.7f);
  p.Rounded(ImVec2(p.min.x + rim, p.min.y + rim), ImVec2(p.max.x - rim, p.c().y), p.Col(1, 1, 1, 0.18f),
            r * 0.7f);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Lookup
// ---------------------------------------------------------------------------------------------

void Paint(const Pen& p, const SpriteRecipe& r, std::string_view name) {
  // Few kinds use more than the pen: `name` reaches only Portrait, the recipe's text only BigText,
  // and its colour only Cup, BigText and the frames. There is no default, so a kind without a case
  // draws nothing.
  switch (r.kind) {
    case SpriteKind::Plain:
      p.Rounded(p.min, p.max, p.Col(1, 1, 1), std::min(p.s() * 0.2f, 30.0f));
      break;
    case SpriteKind::Coin:
      Coin(p);
      break;
    case SpriteKind::Speaker:
    case SpriteKind::SpeakerMuted:
      Speaker(p, r.kind == SpriteKind::Speaker);
      break;
    case SpriteKind::NameTag:
    case SpriteKind::NameTagOff:
      NameTag(p, r.kind == SpriteKind::NameTag);
      break;
    case SpriteKind::Cup:
      Cup(p, r.color);
      break;
    case SpriteKind::DotEmpty:
    case SpriteKind::DotFull:
      Dot(p, r.kind == SpriteKind::DotFull);
      break;
    case SpriteKind::Badge:
      Badge(p);
      break;
    case SpriteKind::BigText:
      BigText(p, r.text, r.color);
      break;
    case SpriteKind::Panel:
      Panel(p);
      break;
    case SpriteKind::Button:
      ButtonShape(p);
      break;
    case SpriteKind::Circle:
      p.Circle(p.c(), p.L(1.0f), p.Col(1, 1, 1));
      break;
    case SpriteKind::Ring:
      p.Ring(p.c(), p.L(0.9f), p.Col(1, 1, 1), p.L(0.16f));
      break;
    case SpriteKind::Rounded:
      p.Rounded(p.min, p.max, p.Col(1, 1, 1), std::min(p.s() * 0.2f, 40.0f));
      break;
    case SpriteKind::Close:
      Close(p);
      break;
    case SpriteKind::Play:
    case SpriteKind::Video:
      Play(p, r.kind == SpriteKind::Video);
      break;
    case SpriteKind::Lock:
      Lock(p);
      break;
    case SpriteKind::Check:
      Check(p);
      break;
    case SpriteKind::Star:
      Star(p);
      break;
    case SpriteKind::Gift:
      Gift(p);
      break;
    case SpriteKind::ChevronLeft:
    case SpriteKind::ChevronRight:
      Chevron(p, r.kind == SpriteKind::ChevronLeft);
      break;
    case SpriteKind::JoystickBase:
      p.Circle(p.c(), p.L(1.0f), p.Col(0.1f, 0.1f, 0.25f, 0.22f));
      p.Ring(p.c(), p.L(0.95f), p.Col(1, 1, 1, 0.85f), p.L(0.07f));
      break;
    case SpriteKind::JoystickKnob:
      // The shadow is as large as the knob and 0.1 lower, so it reaches outside the square at the
      // bottom.
      p.Circle(ImVec2(p.c().x, p.c().y + p.L(0.1f)), p.L(1.0f), p.Col(0, 0, 0, 0.2f));
      p.Circle(p.c(), p.L(1.0f), p.Col(1, 1, 1, 0.95f));
      p.Circle(p.c(), p.L(0.72f), p.Col(0.85f, 0.9f, 1.0f, 0.95f));
      break;
    case SpriteKind::Pill:
      Pill(p);
      break;
    case SpriteKind::Card:
      Card(p);
      break;
    case SpriteKind::Field:
      Field(p);
      break;
    case SpriteKind::BotHead:
      BotHead(p);
      break;
    case SpriteKind::Splash:
      Splash(p);
      break;
    case SpriteKind::Crown:
      Crown(p);
      break;
    case SpriteKind::Frame:
    case SpriteKind::FrameActive:
      Frame(p, r.color, r.kind == SpriteKind::FrameActive);
      break;
    case SpriteKind::Portrait:
      Portrait(p, name);
      break;
  }
}

}  // namespace

void DrawSprite(ImDrawList& list, const SpriteRecipe& recipe, std::string_view name, ImVec2 min, ImVec2 max,
                Vec4 tint, const LabelFont& font) {
  // Bound for the whole picture; strokes and letters push the font atlas over it and pop back to
  // it. The last pop gives the caller its own texture back.
  list.PushTextureID(kPlainColorTexture);
  Paint(Pen{list, min, max, tint, font}, recipe, name);
  list.PopTextureID();
}

}  // namespace crumble::desktop
