// When the UI hides the whole scene, so the frame need not draw it.
#include "platform/desktop/UiRenderer.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

namespace crumble::desktop {
namespace {

// Each case starts from the same covering fill and changes one thing, so a differing answer can be
// put down to that change.
TEST(UiScreenFill, OnlyAPlainOpaqueFillOverTheWholeScreenHidesTheScene) {
  const Vec2 screen(540.0f, 960.0f);
  struct Case {
    const char* what;
    std::function<void(GameObject&, Image&)> change;
    bool covers;
  };
  const Case cases[] = {
      {"an opaque fill over the screen", [](GameObject&, Image&) {}, true},
      {"see-through", [](GameObject&, Image& i) { i.color.w = 0.99f; }, false},
      {"a sprite, which has rounded corners", [](GameObject&, Image& i) { i.sprite.name = "ui/panel"; },
       false},
      {"switched off", [](GameObject&, Image& i) { i.SetEnabled(false); }, false},
      {"inactive", [](GameObject& o, Image&) { o.SetActive(false); }, false},
      {"filled only halfway",
       [](GameObject&, Image& i) {
         // Both lines matter: the amount describes a partial fill together with a fill method.
         i.fillMethod = FillMethod::Vertical;
         i.fillAmount = 0.5f;
       },
       false},
      {"a button, which shrinks when pressed", [](GameObject& o, Image&) { o.AddComponent<Button>(); },
       false},
      {"a pixel short of the right edge",
       [](GameObject& o, Image&) { o.GetComponent<RectTransform>()->Stretch(1.0f); }, false},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps one case's change from reaching the next.
    World world;
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& fill = CreateUiObject(world, "fill", &canvas.transform());
    fill.GetComponent<RectTransform>()->Stretch();
    Image& image = fill.AddComponent<Image>();
    image.color = Vec4(0.4f, 0.7f, 0.9f, 1.0f);
    // The change comes last so that it overrides the stretch and the opaque colour set above.
    c.change(fill, image);
    // For the cases that do not cover, this asks just that the fill is not returned; it does not
    // tell null from another object.
    EXPECT_EQ(UiRenderer::ScreenFill(world, screen) == &fill, c.covers) << c.what;
  }
}

// Of two fills the later one is on top: all that is drawn before it is hidden, and the frame's clear
// takes its colour as the UI's 8-bit colours would paint it.
TEST(UiScreenFill, TheLastFillInDrawOrderIsTheOneThatShows) {
  const Vec2 screen(540.0f, 960.0f);
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject* fills[2];
  // The reference to the pointer lets the loop fill the array. Both fills are siblings, so the one
  // created second is drawn second.
  for (GameObject*& f : fills) {
    f = &CreateUiObject(world, "fill", &canvas.transform());
    f->GetComponent<RectTransform>()->Stretch();
    // In 8 bits, 0.3 * 255 = 76.5 rounds to 77 and 0.902 * 255 = 230.01 rounds to 230.
    f->AddComponent<Image>().color = Vec4(0.3f, 0.6f, 0.902f, 1.0f);
  }
  // Both fills cover the screen, so returning the first one found would fail here.
  EXPECT_EQ(UiRenderer::ScreenFill(world, screen), fills[1]);
  const Vec4 c = UiRenderer::FillColor(*fills[1]);
  // Scaling back by 255 reveals the rounding: an unrounded channel would give 76.5.
  EXPECT_FLOAT_EQ(c.x * 255.0f, 77.0f);
  EXPECT_FLOAT_EQ(c.z * 255.0f, 230.0f);
  EXPECT_FLOAT_EQ(c.w, 1.0f);
}

TEST(UiScreenFill, AnEmptyScreenOrASmallPanelLeavesTheSceneShowing) {
  const Vec2 screen(540.0f, 960.0f);
  World world;
  // Asked before a canvas exists, so a world with no UI at all must be handled too.
  EXPECT_EQ(UiRenderer::ScreenFill(world, screen), nullptr);
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& panel = CreateUiObject(world, "panel", &canvas.transform());
  panel.AddComponent<Image>();  // 100 × 100 in the middle
  EXPECT_EQ(UiRenderer::ScreenFill(world, screen), nullptr);
}

}  // namespace
}  // namespace crumble::desktop
