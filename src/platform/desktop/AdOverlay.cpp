// Index
// [SECTION] Layout and input
// [SECTION] Drawing
#include "platform/desktop/AdOverlay.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "platform/engine/World.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::desktop {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One reference pixel (of the 540x960 portrait window) in screen pixels.
float UnitOf(Vec2 screen) noexcept {
  // The tighter side decides, so the layout fits both ways: 1080x1920 gives 2, and 1920x1080 gives
  // 1.125 from its height. The lower bound keeps sizes above zero in a tiny window.
  return std::max(0.25f, std::min(screen.x / 540.0f, screen.y / 960.0f));
}

float TopBarHeight(Vec2 screen) noexcept {
  return 96.0f * UnitOf(screen);
}

SimulatedAdNetwork* NetworkOf(const World& world) {
  return world.Service<SimulatedAdNetwork>();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Layout and input
// ---------------------------------------------------------------------------------------------

bool AdOverlay::Showing(const World& world) {
  const SimulatedAdNetwork* network = NetworkOf(world);
  return network && network->showing().has_value();
}

Rect AdOverlay::CloseButtonRect(Vec2 screenSize) noexcept {
  // At 540x960 the button covers x 460 to 524 and y 16 to 80, inside the 96-high top bar, so it
  // never overlaps the body. Draw uses this same rectangle, which keeps the picture and the hit
  // test together.
  const float u = UnitOf(screenSize), side = 64.0f * u;
  return Rect{Vec2(screenSize.x - side - 16.0f * u, 16.0f * u), Vec2(side)};
}

Rect AdOverlay::BodyRect(Vec2 screenSize) noexcept {
  // The body is everything under the top bar. The bar beside the close button therefore belongs to
  // no part, and a tap there does nothing.
  const float top = TopBarHeight(screenSize);
  return Rect{Vec2(0.0f, top), Vec2(screenSize.x, std::max(0.0f, screenSize.y - top))};
}

AdOverlay::Part AdOverlay::PartAt(Vec2 position, Vec2 screenSize) noexcept {
  if (CloseButtonRect(screenSize).Contains(position)) return Part::Close;
  if (BodyRect(screenSize).Contains(position)) return Part::Body;
  return Part::None;
}

bool AdOverlay::Down(World& world, Vec2 position, Vec2 screenSize) {
  if (!Showing(world)) return false;
  holding_ = true;
  // The part is only remembered here; the action waits for Up. The press is taken wherever it
  // lands, even on no part at all.
  held_ = PartAt(position, screenSize);
  return true;
}

bool AdOverlay::Up(World& world, Vec2 position, Vec2 screenSize) {
  // The hold is copied and cleared before any return, so a press cannot leave a stale hold behind
  // for a later ad.
  const bool mine = holding_;
  const Part held = held_;
  holding_ = false;
  held_ = Part::None;
  SimulatedAdNetwork* network = NetworkOf(world);
  if (!network || !network->showing()) return mine;  // the ad went while held: swallow its release
  // Press and release must fall on the same part: sliding from the close button onto the body
  // neither closes nor clicks. Two matching None parts pass this test but reach neither branch.
  if (mine && held == PartAt(position, screenSize)) {
    if (held == Part::Close)
      network->Close();  // refused, and nothing happens, before the countdown ends
    else if (held == Part::Body)
      network->Click();
  }
  return true;
}

bool AdOverlay::Key(World& world, bool down, int sdlScancode) {
  SimulatedAdNetwork* network = NetworkOf(world);
  // While an ad shows, every key is reported as taken, presses and releases alike, though only a
  // press of one of the four keys below asks to close.
  if (!network || !network->showing()) return false;
  if (down && (sdlScancode == SDL_SCANCODE_ESCAPE || sdlScancode == SDL_SCANCODE_AC_BACK ||
               sdlScancode == SDL_SCANCODE_RETURN || sdlScancode == SDL_SCANCODE_BACKSPACE))
    network->Close();
  return true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------------------------
namespace {

// The made-up advert of each format: an interstitial sells a deluxe edition, a video a party mode.
struct AdLook {
  const char* title;
  const char* tagline;
  const char* action;
  ImU32 top, bottom;  // the background gradient
  ImU32 rays;
};

// Every format other than Rewarded gets the second look. The ray colours have a low alpha, so the
// gradient shows through them.
AdLook LookOf(AdFormat format) {
  if (format == AdFormat::Rewarded)
    return {"Hex Party Blast",           "Twice the tiles. Twice the fun!", "WATCH & WIN",
            IM_COL32(120, 70, 230, 255), IM_COL32(255, 90, 170, 255),       IM_COL32(255, 255, 255, 34)};
  return {"Crumble Deluxe",
          "Golden tiles! Rainbow water!",
          "PLAY FREE",
          IM_COL32(255, 110, 150, 255),
          IM_COL32(255, 196, 60, 255),
          IM_COL32(255, 255, 255, 40)};
}

ImVec2 Add(ImVec2 a, ImVec2 b) {
  return ImVec2(a.x + b.x, a.y + b.y);
}

// Text centred on `centerX`, shrunk (outline too) to be at most `maxWidth` wide.
void CenteredText(ImDrawList& list, const LabelFont& font, float size, float centerX, float y, ImU32 color,
                  ImU32 outline, float outlineWidth, const std::string& text, float maxWidth = FLT_MAX) {
  ImFont* face = font.face ? font.face : ImGui::GetFont();
  // Measured with the same fallback face and the unshrunk size, since both centring and shrinking
  // depend on the real width.
  ImVec2 extent = face->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
  if (extent.x > maxWidth && extent.x > 0.0f) {
    // Width grows in proportion to font size, so one factor fits both. A title 600 wide with a
    // limit of 486 gives 0.81: size 74 becomes about 60 and a 7-wide outline about 5.7.
    const float k = maxWidth / extent.x;
    size *= k;
    outlineWidth *= k;
    extent.x = maxWidth;
  }
  DrawOutlinedText(list, font, size, ImVec2(centerX - extent.x * 0.5f, y), color, outline, outlineWidth,
                   text);
}

// A hexagon with flat top and bottom, as the arena's tiles are seen from above at an angle.
void Hexagon(ImDrawList& list, ImVec2 c, float r, float squash, ImU32 color) {
  ImVec2 points[6];
  for (int i = 0; i < 6; ++i) {
    // Corners sit 60 degrees apart starting at the right, so corners 1 and 2 share a height and
    // form a flat edge. Squashing only y keeps the shape convex, which AddConvexPolyFilled
    // requires.
    const float a = kPi / 3.0f * static_cast<float>(i);
    points[i] = ImVec2(c.x + std::cos(a) * r, c.y + std::sin(a) * r * squash);
  }
  list.AddConvexPolyFilled(points, 6, color);
}

// A chunky tile: its side in a darker shade under its top, cracked when it is about to go.
void Tile(ImDrawList& list, ImVec2 c, float r, ImU32 top, ImU32 side, bool cracked, float u) {
  // The painting order builds the solid: a lowered hexagon, a rectangle joining the two at their
  // widest points, then the top face over both. The paler inset, shifted up and left, reads as a
  // highlight.
  const float depth = r * 0.35f;
  Hexagon(list, Add(c, ImVec2(0.0f, depth)), r, 0.55f, side);
  list.AddRectFilled(ImVec2(c.x - r, c.y), ImVec2(c.x + r, c.y + depth), side);
  Hexagon(list, c, r, 0.55f, top);
  Hexagon(list, Add(c, ImVec2(-r * 0.12f, -r * 0.08f)), r * 0.72f, 0.55f, IM_COL32(255, 255, 255, 60));
  if (cracked) {
    const ImU32 crack = IM_COL32(150, 95, 20, 255);
    // Each stroke starts where the one before ended, making a single zigzag across the top face.
    list.AddLine(Add(c, ImVec2(-r * 0.5f, -r * 0.1f)), Add(c, ImVec2(-r * 0.1f, r * 0.05f)), crack, 3.0f * u);
    list.AddLine(Add(c, ImVec2(-r * 0.1f, r * 0.05f)), Add(c, ImVec2(r * 0.15f, -r * 0.2f)), crack, 3.0f * u);
    list.AddLine(Add(c, ImVec2(r * 0.15f, -r * 0.2f)), Add(c, ImVec2(r * 0.55f, -r * 0.05f)), crack,
                 3.0f * u);
  }
}

// A round little runner, mid-jump, arms up.
void Runner(ImDrawList& list, ImVec2 feet, float h, ImU32 body, float u) {
  const ImU32 dark = IM_COL32(60, 40, 110, 255);
  // All parts hang from `feet` and scale with `h`; y grows downwards, so up is negative. The
  // head's centre is 0.86h above the feet with a radius of 0.16h, so the figure is about 1.02h
  // tall. Limbs come before the torso, which covers their joints.
  const ImVec2 hip = Add(feet, ImVec2(0.0f, -h * 0.35f));
  const ImVec2 neck = Add(feet, ImVec2(0.0f, -h * 0.72f));
  list.AddLine(hip, Add(feet, ImVec2(-h * 0.18f, 0.0f)), dark, 7.0f * u);
  list.AddLine(hip, Add(feet, ImVec2(h * 0.2f, -h * 0.08f)), dark, 7.0f * u);
  list.AddLine(neck, Add(neck, ImVec2(-h * 0.28f, -h * 0.22f)), body, 8.0f * u);
  list.AddLine(neck, Add(neck, ImVec2(h * 0.28f, -h * 0.22f)), body, 8.0f * u);
  list.AddRectFilled(Add(hip, ImVec2(-h * 0.14f, -h * 0.42f)), Add(hip, ImVec2(h * 0.14f, h * 0.02f)), body,
                     h * 0.12f);
  list.AddCircleFilled(Add(neck, ImVec2(0.0f, -h * 0.14f)), h * 0.16f, IM_COL32(255, 214, 170, 255), 24);
  list.AddCircleFilled(Add(neck, ImVec2(-h * 0.05f, -h * 0.16f)), h * 0.025f, dark, 8);
  list.AddCircleFilled(Add(neck, ImVec2(h * 0.05f, -h * 0.16f)), h * 0.025f, dark, 8);
}

void Star(ImDrawList& list, ImVec2 c, float r, ImU32 color) {
  ImVec2 points[10];
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, because y grows downwards, and steps 36 degrees. Even points lie on the
    // outer radius and odd ones at 0.45 of it, giving five tips.
    const float a = -kPi / 2.0f + kPi / 5.0f * static_cast<float>(i);
    const float k = (i % 2 == 0) ? r : r * 0.45f;
    points[i] = ImVec2(c.x + std::cos(a) * k, c.y + std::sin(a) * k);
  }
  // Not convex: a fan from the centre, one triangle per point of the outline.
  for (int i = 0; i < 10; ++i) list.AddTriangleFilled(c, points[i], points[(i + 1) % 10], color);
}

}  // namespace

// Paints the ad from one reading of the network's state, back to front, since later calls cover
// earlier ones. It changes nothing in the overlay or the network; input goes through Down, Up and
// Key.
void AdOverlay::Draw(const World& world, Vec2 screenSize) {
  const SimulatedAdNetwork* network = NetworkOf(world);
  if (!network) return;
  const std::optional<SimulatedAdNetwork::ShowingAd> ad = network->showing();
  if (!ad) return;
  // ImGui renders this list after its windows, so the ad covers them.
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  const AdLook look = LookOf(ad->format);
  const float u = UnitOf(screenSize), w = screenSize.x, h = screenSize.y;
  const ImU32 ink = IM_COL32(70, 35, 120, 255);
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  // Real time keeps the rays and the runner moving even when game time is slowed or paused.
  const double t = world.time().realtimeAsDouble();

  // Background: the gradient, then slowly turning sunburst rays from behind the illustration.
  list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, h), look.top, look.top, look.bottom, look.bottom);
  const ImVec2 sun(w * 0.5f, h * 0.47f);
  // The screen's diagonal: rays this long from near the middle run past every corner.
  const float reach = std::hypot(w, h);
  constexpr int kRays = 14;
  // At 0.15 radians a second a full turn takes about 42 seconds. The wrap is done in double before
  // narrowing, so the motion stays smooth after a long run.
  const float spin = static_cast<float>(std::fmod(t * 0.15, 2.0 * std::numbers::pi));
  for (int i = 0; i < kRays; ++i) {
    // Each ray fills half of its 1/14 share of the circle, leaving an equal gap before the next.
    const float a0 = spin + 2.0f * kPi * static_cast<float>(i) / kRays, a1 = a0 + kPi / kRays;
    list.AddTriangleFilled(sun, Add(sun, ImVec2(std::cos(a0) * reach, std::sin(a0) * reach)),
                           Add(sun, ImVec2(std::cos(a1) * reach, std::sin(a1) * reach)), look.rays);
  }

  // Top bar: "Sponsored", the countdown, the close button.
  list.AddRectFilled(ImVec2(0, 0), ImVec2(w, TopBarHeight(screenSize)), IM_COL32(40, 20, 80, 110));
  DrawOutlinedText(list, font_, 22.0f * u, ImVec2(20.0f * u, 14.0f * u), white, ink, 2.0f * u, "Sponsored");
  // Rounded up, so 4.2 seconds left reads 5 and the count does not show 0 while time remains.
  const int seconds = static_cast<int>(std::ceil(ad->secondsLeft));
  std::string countdown;
  // The wording follows `canClose`, not the rounded seconds, so it agrees with the button's look
  // below.
  if (!ad->canClose)
    countdown =
        std::string(ad->format == AdFormat::Rewarded ? "Reward in " : "Close in ") + std::to_string(seconds);
  else
    countdown = ad->format == AdFormat::Rewarded ? "Reward earned!" : "You may close";
  // The pill is 38 units high, and its corner radius of 19 makes the ends full half circles.
  const ImVec2 pillMin(20.0f * u, 46.0f * u), pillMax(220.0f * u, 84.0f * u);
  list.AddRectFilled(pillMin, pillMax, IM_COL32(255, 255, 255, 230), 19.0f * u);
  CenteredText(list, font_, 24.0f * u, (pillMin.x + pillMax.x) * 0.5f, pillMin.y + 7.0f * u, ink, 0, 0.0f,
               countdown);

  const Rect close = CloseButtonRect(screenSize);
  const ImVec2 cc(close.center().x, close.center().y);
  // The circle fits inside the square hit area, so taps just outside it, in the square's corners,
  // still count.
  const float cr = close.size.x * 0.5f;
  // Until closing is allowed the button is drawn faint but stays visible; a tap on it is still
  // passed to the network.
  const ImU32 closeBody = ad->canClose ? white : IM_COL32(255, 255, 255, 70);
  const ImU32 closeMark = ad->canClose ? ink : IM_COL32(255, 255, 255, 110);
  list.AddCircleFilled(cc, cr, closeBody, 32);
  const float k = cr * 0.42f;
  list.AddLine(Add(cc, ImVec2(-k, -k)), Add(cc, ImVec2(k, k)), closeMark, 7.0f * u);
  list.AddLine(Add(cc, ImVec2(k, -k)), Add(cc, ImVec2(-k, k)), closeMark, 7.0f * u);

  // The body: title, tagline, the illustration, the call to action.
  CenteredText(list, font_, 74.0f * u, w * 0.5f, h * 0.14f, white, ink, 7.0f * u, look.title, w * 0.9f);
  CenteredText(list, font_, 30.0f * u, w * 0.5f, h * 0.14f + 92.0f * u, IM_COL32(255, 250, 200, 255), ink,
               4.0f * u, look.tagline, w * 0.9f);

  // The illustration is placed in multiples of the tile radius around `sun`, so changing `r`
  // scales the tiles and their spacing together.
  const float r = 78.0f * u;
  const ImU32 yellow = IM_COL32(255, 214, 40, 255), yellowSide = IM_COL32(214, 150, 20, 255);
  const ImU32 gold = IM_COL32(255, 240, 150, 255), goldSide = IM_COL32(220, 170, 40, 255);
  // Back to front: the white tile about to go, its two neighbours, the golden one nearest.
  Tile(list, sun, r, IM_COL32(255, 255, 255, 255), IM_COL32(200, 200, 215, 255), true, u);
  Tile(list, Add(sun, ImVec2(-1.55f * r, 0.55f * r)), r, yellow, yellowSide, false, u);
  Tile(list, Add(sun, ImVec2(1.55f * r, 0.55f * r)), r, yellow, yellowSide, true, u);
  Tile(list, Add(sun, ImVec2(0.0f, 1.1f * r)), r, gold, goldSide, false, u);
  // The absolute sine gives hops that meet at the ground, one about every 0.79 seconds and 24
  // units high. It is subtracted below because up is negative.
  const float bounce = static_cast<float>(std::fabs(std::sin(t * 4.0))) * 24.0f * u;
  Runner(list, Add(sun, ImVec2(0.0f, -0.05f * r - bounce)), 150.0f * u, IM_COL32(60, 200, 255, 255), u);
  Star(list, Add(sun, ImVec2(-2.1f * r, -1.3f * r)), 26.0f * u, gold);
  Star(list, Add(sun, ImVec2(2.2f * r, -1.0f * r)), 20.0f * u, white);
  Star(list, Add(sun, ImVec2(1.6f * r, -2.0f * r)), 14.0f * u, gold);

  // The button is only a picture: Up treats a tap anywhere in the body as a click, so moving it
  // needs no change to the input code.
  const ImVec2 ctaMin(w * 0.5f - 170.0f * u, h * 0.78f), ctaMax(w * 0.5f + 170.0f * u, h * 0.78f + 86.0f * u);
  // The darker copy, 8 units lower, goes first, so just its bottom rim shows as the button's
  // thickness.
  list.AddRectFilled(Add(ctaMin, ImVec2(0, 8.0f * u)), Add(ctaMax, ImVec2(0, 8.0f * u)),
                     IM_COL32(30, 130, 50, 255), 43.0f * u);
  list.AddRectFilled(ctaMin, ctaMax, IM_COL32(80, 215, 90, 255), 43.0f * u);
  CenteredText(list, font_, 44.0f * u, w * 0.5f, ctaMin.y + 18.0f * u, white, IM_COL32(30, 120, 40, 255),
               4.0f * u, look.action);
  CenteredText(list, font_, 20.0f * u, w * 0.5f, h - 40.0f * u, IM_COL32(255, 255, 255, 210), 0, 0.0f,
               "A made-up advert. Tap anywhere to learn more.");
}

}  // namespace crumble::desktop
