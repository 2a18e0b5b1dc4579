/*
 * Resolves anchors, pivots, scales and canvas rules to screen rectangles and compares them with
 * values worked out by hand. A rectangle is asked for in two ways, from one object through
 * WorldRect or Place and from the tree walk ForEachUiObject, and the two have to agree. Anchors,
 * pivots and anchored positions have y up, while the resulting rectangles start at the top left
 * with y down. Layout is computed for the screen size passed in, so one tree can be measured at
 * many sizes without running a frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

constexpr Vec2 kSmall{540.0f, 960.0f};
constexpr Vec2 kReference{1080.0f, 1920.0f};

// The tolerance of a thousandth of a pixel absorbs float rounding from scaling.
void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.position.x, expected.position.x, 1e-3f);
  EXPECT_NEAR(actual.position.y, expected.position.y, 1e-3f);
  EXPECT_NEAR(actual.size.x, expected.size.x, 1e-3f);
  EXPECT_NEAR(actual.size.y, expected.size.y, 1e-3f);
}

// One object under a full-screen panel, itself under the root canvas (1080x1920 reference).
struct LayoutCase {
  const char* name;
  // Where the two anchors differ, sizeDelta is added to the span between them, so a negative value
  // makes a margin. Where they are equal, it is the size itself.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect atReference;  // on a 1080x1920 screen; a 540x960 screen gives exactly half of everything
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class AnchorLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnchorLayoutTest, ResolvesToTheSameLayoutAtEveryPortraitSize) {
  const LayoutCase& c = GetParam();
  World world;
  GameObject& canvas = CreateUiObject(world, "Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& panel = CreateUiObject(world, "panel", &canvas.transform());
  // The panel fills the canvas, so the expected values can be worked out as if the object sat
  // directly on the screen.
  panel.GetComponent<RectTransform>()->Stretch();
  GameObject& o = CreateUiObject(world, "o", &panel.transform());
  RectTransform& rt = *o.GetComponent<RectTransform>();
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.anchoredPosition;
  rt.sizeDelta = c.sizeDelta;

  ExpectRect(rt.WorldRect(kReference), c.atReference);
  ExpectRect(rt.WorldRect(kSmall), Rect{c.atReference.position * 0.5f, c.atReference.size * 0.5f});
  // The rectangle alone would not show the scale, which Place reports beside it.
  EXPECT_FLOAT_EQ(rt.Place(kSmall).scale.x, 0.5f);
}

// TopRightCorner: the anchor is at (1080, 0) and the offset (-30, -40) puts the pivot at (1050,
// 40). The pivot is the object's own top right corner, so a size of 150 starts at x 900.
// BottomStrip: its lower edge is 100 above the bottom, at 1820, and its height of 300 puts the top
// at 1520.
INSTANTIATE_TEST_SUITE_P(
    Anchors, AnchorLayoutTest,
    ::testing::Values(
        LayoutCase{"CentredFixedSize",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   {{440, 910}, {200, 100}}},
        LayoutCase{"OffsetUpIsTowardsTheTop",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 300},
                   {200, 100},
                   {{440, 610}, {200, 100}}},
        LayoutCase{
            "StretchWithMargin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{20, 20}, {1040, 1880}}},
        LayoutCase{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-30, -40}, {150, 150}, {{900, 40}, {150, 150}}},
        LayoutCase{"BottomStrip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 300}, {{0, 1520}, {1080, 300}}},
        LayoutCase{"LeftHalf", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {540, 1920}}},
        LayoutCase{"PivotAtBottomLeft",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {0, 0},
                   {200, 100},
                   {{540, 860}, {200, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaleCase {
  const char* name;
  CanvasScaleMode mode;
  float match;
  Vec2 screen;
  float factor;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.name;
}

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaleTest, ScaleFactorFollowsTheRule) {
  const ScaleCase& c = GetParam();
  // A bare Canvas will do, as the factor comes from its own fields and the screen size. The
  // reference size keeps its default, which the expected factors take to be 1080x1920.
  Canvas canvas;
  canvas.scaleMode = c.mode;
  canvas.matchWidthOrHeight = c.match;
  EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.factor, 1e-5f);
}

// A 1080x1080 screen has a width ratio of 1 and a height ratio of 0.5625. Matching halfway gives
// their geometric mean, 0.75, not the plain average. Fit takes the smaller ratio and ignores
// match, which is why SquareFits gives 0.5625 with match at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Rules, CanvasScaleTest,
    ::testing::Values(
        ScaleCase{"PortraitHalf", CanvasScaleMode::MatchWidthOrHeight, 0.5f, kSmall, 0.5f},
        ScaleCase{"PortraitHalfFit", CanvasScaleMode::Fit, 0.5f, kSmall, 0.5f},
        ScaleCase{"SquareMatchesHalfway", CanvasScaleMode::MatchWidthOrHeight, 0.5f, {1080, 1080}, 0.75f},
        ScaleCase{"SquareMatchesWidth", CanvasScaleMode::MatchWidthOrHeight, 0.0f, {1080, 1080}, 1.0f},
        ScaleCase{"SquareMatchesHeight", CanvasScaleMode::MatchWidthOrHeight, 1.0f, {1080, 1080}, 0.5625f},
        ScaleCase{"SquareFits", CanvasScaleMode::Fit, 0.5f, {1080, 1080}, 0.5625f},
        ScaleCase{"TallFitsWidth", CanvasScaleMode::Fit, 0.5f, {540, 1920}, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

class UiTreeLayoutTest : public ::testing::Test {
 protected:
  UiTreeLayoutTest() {
    canvas = &CreateUiObject(world, "Canvas");
    canvas->AddComponent<Canvas>();
  }
  // Anchors and pivot keep their defaults, both centred, so position moves the object's centre
  // from its parent's centre until a test changes them.
  RectTransform& Add(const char* name, GameObject& parent, Vec2 size, Vec2 position = {0, 0}) {
    RectTransform& rt = *CreateUiObject(world, name, &parent.transform()).GetComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = position;
    return rt;
  }
  World world;
  GameObject* canvas;
};

TEST_F(UiTreeLayoutTest, ChildAnchorsToItsParentsRect) {
  // The centre is 200 above the middle of the screen, at (540, 760), which puts the top left
  // corner at (240, 360).
  RectTransform& panel = Add("panel", *canvas, {600, 800}, {0, 200});
  RectTransform& child = Add("child", panel.gameObject(), {100, 50}, {10, -10});
  // Anchor and pivot both at the top left make the offset (10, -10) run from the panel's corner:
  // 10 right and 10 down, to (250, 370).
  child.SetAnchor({0, 1});
  child.pivot = {0, 1};
  ExpectRect(panel.WorldRect(kReference), {{240, 360}, {600, 800}});
  ExpectRect(child.WorldRect(kReference), {{250, 370}, {100, 50}});
  ExpectRect(child.WorldRect(kSmall), {{125, 185}, {50, 25}});
}

TEST_F(UiTreeLayoutTest, LocalScaleGrowsAboutThePivotAndCarriesTheChildren) {
  RectTransform& button = Add("button", *canvas, {200, 100});
  RectTransform& label = Add("label", button.gameObject(), {0, 0});
  // Leaves a margin of 10 inside the 200x100 button, so the label is 180x80 before scaling and
  // 270x120 after.
  label.Stretch(10);
  button.transform().SetLocalScale(Vec3(1.5f));
  ExpectRect(button.WorldRect(kReference), {{390, 885}, {300, 150}});
  ExpectRect(label.WorldRect(kReference), {{405, 900}, {270, 120}});  // the 10-pixel margin scales too
  // The canvas scale of 0.5 times the button's own 1.5.
  EXPECT_FLOAT_EQ(label.Place(kSmall).scale.y, 0.75f);

  // Moving the pivot also moves the object: its bottom left corner now sits on the anchor at (540,
  // 960), and the height of 150 puts the top at 810.
  button.pivot = {0, 0};  // grows up and to the right from its bottom-left corner
  ExpectRect(button.WorldRect(kReference), {{540, 810}, {300, 150}});

  button.transform().SetLocalScale(Vec3(0.0f));
  EXPECT_EQ(button.WorldRect(kReference).size, Vec2(0.0f)) << "scale 0 shrinks to the pivot";
}

TEST_F(UiTreeLayoutTest, CanvasCoversTheScreenAndObjectsWithoutOneUseScaleOne) {
  canvas->GetComponent<RectTransform>()->sizeDelta = {10, 10};  // not used: the canvas is the screen
  ExpectRect(canvas->GetComponent<RectTransform>()->WorldRect(kSmall), {{0, 0}, {540, 960}});
  // With no canvas above it the object is still centred on the screen, but its 100 pixels are not
  // halved.
  GameObject& loose = CreateUiObject(world, "loose");
  loose.GetComponent<RectTransform>()->sizeDelta = {100, 100};
  ExpectRect(loose.GetComponent<RectTransform>()->WorldRect(kSmall), {{220, 430}, {100, 100}});
}

TEST_F(UiTreeLayoutTest, ObjectWithoutRectTransformPassesItsParentsRectThrough) {
  RectTransform& panel = Add("panel", *canvas, {600, 800});
  // CreateObject gives the group no RectTransform, unlike CreateUiObject. The child must then
  // stretch over the panel, not over an empty rectangle.
  GameObject& group = world.CreateObject("group", &panel.transform());
  RectTransform& child = Add("child", group, {0, 0});
  child.Stretch();
  EXPECT_EQ(child.WorldRect(kReference), panel.WorldRect(kReference));
}

TEST_F(UiTreeLayoutTest, WalkGivesTheSamePlacementsAsEachObjectAlone) {
  RectTransform& panel = Add("panel", *canvas, {600, 800}, {50, 200});
  // A scale on the panel makes the walk prove that it hands scale down as well as position.
  panel.transform().SetLocalScale(Vec3(0.8f));
  RectTransform& child = Add("child", panel.gameObject(), {100, 50}, {10, -10});
  child.SetAnchor({0, 1});
  std::vector<std::pair<GameObject*, Rect>> walked;
  ForEachUiObject(world, kSmall,
                  [&](GameObject& o, const UiPlacement& p) { walked.emplace_back(&o, p.rect); });
  // ASSERT stops the test here if the count is wrong, since the lines below index the list.
  ASSERT_EQ(walked.size(), 3u);
  EXPECT_EQ(walked[0].first, canvas);
  // Parents come before their children. The rectangles are compared without tolerance, so both
  // ways must compute them alike.
  EXPECT_EQ(walked[1], std::make_pair(&panel.gameObject(), panel.WorldRect(kSmall)));
  EXPECT_EQ(walked[2], std::make_pair(&child.gameObject(), child.WorldRect(kSmall)));
}

// A band at the top of the screen that keeps its height share, with a pop-up in it that asks for the
// same (it must not shrink twice). On the reference shape and narrower nothing changes; on a wider
// screen both take the shares of the height they take on the reference shape, centred as before,
// and the tree walk (drawing, hit tests) places them the same.
TEST_F(UiTreeLayoutTest, KeepHeightShareHoldsTheReferenceShareOfTheHeightOnWideScreens) {
  RectTransform& band = Add("band", *canvas, {1080, 600});
  band.SetAnchor({0.5f, 1.0f});
  band.pivot = {0.5f, 1.0f};
  // The pop-up's centre is 300 below the band's top and its height is 200, so its top is at 200 of
  // the 1920 reference pixels. That is the share checked below.
  RectTransform& popUp = Add("popUp", band.gameObject(), {400, 200}, {0, -300});
  popUp.SetAnchor({0.5f, 1.0f});
  const Vec2 screens[] = {kReference,   kSmall,       {390, 844},  {1280, 720},
                          {1920, 1080}, {2400, 1080}, {1000, 1000}};
  for (const Vec2 screen : screens) {
    SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
    // The flags are reset for each screen, so the plain rectangle comes from the same tree with
    // nothing else changed.
    band.keepHeightShare = popUp.keepHeightShare = false;
    const Rect plain = popUp.WorldRect(screen);
    band.keepHeightShare = popUp.keepHeightShare = true;
    const Rect kept = popUp.WorldRect(screen);
    // The small allowance keeps screens of exactly the reference shape on this side despite
    // rounding.
    if (screen.x / screen.y <= kReference.x / kReference.y + 1e-6f) {
      ExpectRect(kept, plain);
    } else {
      // At 1280x720 the share gives a top and a height of 75 pixels. Shrinking once for the band
      // and again for the pop-up would give less and fail here.
      EXPECT_NEAR(kept.position.y / screen.y, 200.0f / 1920.0f, 1e-5f) << "its top, as a share of the height";
      EXPECT_NEAR(kept.size.y / screen.y, 200.0f / 1920.0f, 1e-5f);
      EXPECT_NEAR(kept.size.x / kept.size.y, 2.0f, 1e-4f) << "shrunk evenly";
      EXPECT_NEAR(kept.center().x, screen.x * 0.5f, 1e-3f);
      // Makes sure the flag had an effect on this screen, so that the shares above are not met by
      // the plain layout.
      EXPECT_LT(kept.size.y, plain.size.y);
    }
    Rect walked;
    ForEachUiObject(world, screen, [&](GameObject& o, const UiPlacement& p) {
      if (&o == &popUp.gameObject()) walked = p.rect;
    });
    // Drawing and hit tests use the walk, so a rule applied only in WorldRect would put the pop-up
    // in two places.
    ExpectRect(walked, kept);
  }
}

// A row as wide as the reference screen, stood on the bottom and keeping its share of the width, with
// a button at its right end. On the reference shape and wider nothing changes; on a narrower screen
// the row spans the screen's width exactly, the button stays whole inside it, shrunk evenly, and the
// tree walk places it the same. A row that keeps both shares does either, as the screen needs.
TEST_F(UiTreeLayoutTest, KeepWidthShareFitsAReferenceWideRowOnNarrowScreens) {
  RectTransform& row = Add("row", *canvas, {1080, 600});
  row.SetAnchor({0.5f, 0.0f});
  row.pivot = {0.5f, 0.0f};
  // The button's centre is 110 left of the row's right end and half its width is 100, which leaves
  // a gap of 10 reference pixels.
  RectTransform& end = Add("end", row.gameObject(), {200, 100}, {-110, 300});
  end.SetAnchor({1.0f, 0.0f});
  const Vec2 screens[] = {kReference, kSmall, {390, 844}, {320, 740}, {320, 568}, {1280, 720}, {1000, 1000}};
  // The second round repeats the screens with both shares on. On narrow screens the same checks
  // must hold, so the height share may not disturb the width share.
  for (const bool alsoHeight : {false, true}) {
    for (const Vec2 screen : screens) {
      SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y << (alsoHeight ? " with height" : ""));
      row.keepWidthShare = row.keepHeightShare = false;
      const Rect plain = end.WorldRect(screen);
      row.keepWidthShare = true;
      row.keepHeightShare = alsoHeight;
      const Rect kept = end.WorldRect(screen);
      // The row is measured as well as the button, since the button alone would not show that the
      // left edge meets the screen.
      const Rect keptRow = row.WorldRect(screen);
      const float aspect = screen.x / screen.y, reference = kReference.x / kReference.y;
      if (aspect < reference - 1e-6f) {
        EXPECT_NEAR(keptRow.position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(keptRow.size.x, screen.x, 1e-3f) << "the row spans the width";
        EXPECT_NEAR(keptRow.max().y, screen.y, 1e-3f) << "still on the bottom";
        // At 390x844 the row's scale is 390/1080, so the gap of 10 becomes about 3.6 pixels and
        // the button ends near x 386.4.
        EXPECT_NEAR(kept.max().x / screen.x, 1.0f - 10.0f / 1080.0f, 1e-5f) << "its right end, as a share";
        EXPECT_NEAR(kept.size.x / kept.size.y, 2.0f, 1e-4f) << "shrunk evenly";
        EXPECT_LT(kept.size.x, plain.size.x);
        // Confirms that the screen is narrow enough to need the rule.
        EXPECT_GT(plain.max().x, screen.x) << "the plain row runs off the screen";
      } else if (!alsoHeight || aspect <= reference + 1e-6f) {
        ExpectRect(kept, plain);
      } else {
        // Reached on wide screens with both shares on. A bound is enough here, as the exact height
        // shares are checked in the test above.
        EXPECT_LT(kept.size.x, plain.size.x) << "the height share shrinks it";
      }
      Rect walked;
      ForEachUiObject(world, screen, [&](GameObject& o, const UiPlacement& p) {
        if (&o == &end.gameObject()) walked = p.rect;
      });
      // Compared in each round, whichever branch ran, so the walk is covered for narrow, equal and
      // wide screens.
      ExpectRect(walked, kept);
    }
  }
}

}  // namespace
}  // namespace crumble
