// MakeIcon: draws the game's icon at build time and writes it as a PNG, so the repository holds no
// binary assets: seven yellow hexagon tiles over turquoise water on a rounded sky square, the lower
// right tile turned white and sinking, as a tile looks the moment before it crumbles.
//
//   crumble_icon OUTPUT.png [SIZE]     SIZE in pixels, 16 to 1024, 256 by default
//
// Pixels are sampled 4x4 per pixel (box filter) for smooth edges; colours are sRGB 0..255.
// Not here: other icon sizes or formats (the desktop scales the one PNG).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba Mix(Rgba under, Rgba over) {
  const float a = over.a + under.a * (1 - over.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto channel = [&](float u, float o) { return (o * over.a + u * under.a * (1 - over.a)) / a; };
  return {channel(under.r, over.r), channel(under.g, over.g), channel(under.b, over.b), a};
}

constexpr Rgba Hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1.0f};
}

// Signed distance-like test of a flat-topped hexagon of centre-to-corner radius r: < 0 inside.
float HexEdge(float x, float y, float r) {
  const float k = std::sqrt(3.0f) / 2.0f;
  x = std::fabs(x);
  y = std::fabs(y);
  return std::max(y - r * k, x * k + y * 0.5f - r * k);
}

// Distance outside a rounded square of half-side h and corner radius c, centred at 0 (< 0 inside).
float RoundedSquare(float x, float y, float h, float c) {
  const float qx = std::fabs(x) - (h - c), qy = std::fabs(y) - (h - c);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - c;
}

struct Tile {
  float x, y;  // centre, in units of the icon's side (0..1, y down)
  bool crumbling;
};

// The colour at a point of the icon, in units of its side.
Rgba Sample(float u, float v) {
  Rgba out{0, 0, 0, 0};
  if (RoundedSquare(u - 0.5f, v - 0.5f, 0.48f, 0.11f) > 0) return out;
  // Sky above, water below the horizon.
  const Rgba skyTop = Hex(0x8fd3f4), skyLow = Hex(0xd9f1fb), waterTop = Hex(0x2ec4c6),
             waterLow = Hex(0x138a9e);
  const float horizon = 0.62f;
  if (v < horizon) {
    const float t = v / horizon;
    out = {skyTop.r + (skyLow.r - skyTop.r) * t, skyTop.g + (skyLow.g - skyTop.g) * t,
           skyTop.b + (skyLow.b - skyTop.b) * t, 1};
  } else {
    const float t = (v - horizon) / (1 - horizon);
    out = {waterTop.r + (waterLow.r - waterTop.r) * t, waterTop.g + (waterLow.g - waterTop.g) * t,
           waterTop.b + (waterLow.b - waterTop.b) * t, 1};
  }

  // Seven tiles: the middle and its ring, squashed vertically as seen from the camera above.
  constexpr float r = 0.135f, squash = 0.62f, depth = 0.045f;
  const float dx = r * 1.5f, dy = r * std::sqrt(3.0f) / 2.0f * squash;
  const std::array<Tile, 7> tiles = {{{0.5f, 0.47f - 2 * dy, false},
                                      {0.5f - dx, 0.47f - dy, false},
                                      {0.5f + dx, 0.47f - dy, false},
                                      {0.5f, 0.47f, false},
                                      {0.5f - dx, 0.47f + dy, false},
                                      {0.5f + dx, 0.47f + dy + 0.05f, true},
                                      {0.5f, 0.47f + 2 * dy, false}}};
  const Rgba yellow = Hex(0xffd23f), yellowSide = Hex(0xd99a1e), white = Hex(0xfafafa),
             whiteSide = Hex(0xc9d3da);
  const Rgba shadow{0.05f, 0.2f, 0.3f, 0.25f};
  // Back to front: a later tile sits in front of an earlier one.
  for (const Tile& t : tiles) {
    const float gap = r * 0.93f;  // the drawn gap between neighbours
    const float sx = u - t.x, sy = v - t.y;
    if (HexEdge(sx - 0.012f, (sy - depth - 0.02f) / squash, gap) < 0) out = Mix(out, shadow);
    const bool side = HexEdge(sx, (sy - depth) / squash, gap) < 0 ||
                      (std::fabs(sx) < gap && sy > 0 && sy < depth && HexEdge(sx, 0, gap) < 0);
    if (side) out = Mix(out, t.crumbling ? whiteSide : yellowSide);
    if (HexEdge(sx, sy / squash, gap) < 0) {
      Rgba top = t.crumbling ? white : yellow;
      // A lighter bevel along the top's rim.
      if (HexEdge(sx, sy / squash, gap) > -0.018f) top = Mix(top, {1, 1, 1, 0.35f});
      out = Mix(out, top);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [SIZE]\n", argv[0]);
    return 2;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "crumble_icon: SIZE must be 16 to 1024, not %s\n", argv[2]);
    return 2;
  }
  constexpr int kSamples = 4;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba c = Sample((x + (sx + 0.5f) / kSamples) / size, (y + (sy + 0.5f) / kSamples) / size);
          r += c.r * c.a;  // premultiplied while filtering, so the outside does not darken the rim
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      };
      p[0] = byte(a > 0 ? r / a : 0);
      p[1] = byte(a > 0 ? g / a : 0);
      p[2] = byte(a > 0 ? b / a : 0);
      p[3] = byte(a / (kSamples * kSamples));
    }
  }
  if (!stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4)) {
    std::fprintf(stderr, "crumble_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
