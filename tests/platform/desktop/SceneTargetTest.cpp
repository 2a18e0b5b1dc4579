// The scene's offscreen target: which scale a window gets, and that a scaled scene still fills the
// whole window under a full-size UI (the window tests need a display, as under Xvfb; skipped without).
#include "platform/desktop/SceneTarget.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/desktop/DesktopDevScene.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/DesktopWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace crumble::desktop {
namespace {

TEST(RenderScale, IsWholeUpToTwicePhonePixelsAndBringsLargerWindowsDownToThem) {
  const struct {
    int width, height;
    std::optional<float> asked;
    float scale;
  } cases[] = {
      {540, 960, std::nullopt, 1.0f},      // the phone size the game is laid out for
      {1280, 720, std::nullopt, 1.0f},     // under twice its pixels
      {1020, 1016, std::nullopt, 1.0f},    // just under: 1,036,320 pixels
      {1024, 1016, std::nullopt, 0.706f},  // just over: straight down to 540x960's pixels
      {1080, 1920, std::nullopt, 0.5f},
      {1920, 1080, std::nullopt, 0.5f},
      {2160, 3840, std::nullopt, 0.25f},
      {16384, 16384, std::nullopt, 0.25f},  // never below the smallest scale
      {1080, 1920, 1.0f, 1.0f},             // asked: kept as it is, whatever the size
      {540, 960, 0.5f, 0.5f},
      {1080, 1920, 0.1f, 0.25f},  // kept in range
      {1080, 1920, 3.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_NEAR(ChooseRenderScale(c.width, c.height, c.asked), c.scale, 0.001f);
  }
}

class SceneTargetWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
  }
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverLeaks_;  // the GL driver's own, kept for the process's life
#endif
};

std::array<unsigned char, 4> PixelAt(int x, int y) {
  std::array<unsigned char, 4> rgba{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// The half-size picture lands over the whole window, its corners on the window's corners.
TEST_F(SceneTargetWindowTest, AHalfScalePictureCoversTheWholeWindow) {
  DesktopWindow window("test", 64, 48, false, false);
  ASSERT_TRUE(window.ok()) << window.error();
  int width = 0, height = 0;
  window.DrawableSize(width, height);
  SceneTarget target;
  for (int frame = 0; frame < 2; ++frame) {  // the second frame reuses the buffers
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const SceneTarget::Size drawn = target.Begin(width, height, 0.5f);
    ASSERT_TRUE(target.offscreen());
    EXPECT_EQ(drawn.width, (width + 1) / 2);
    EXPECT_EQ(drawn.height, (height + 1) / 2);
    // Red all over, green in the target's bottom-left quarter.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, drawn.width / 2, drawn.height / 2);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.End(width, height);  // must not be clipped by the scissor left on
    const struct {
      int x, y;
      std::array<unsigned char, 4> rgba;
    } cases[] = {{2, 2, {0, 255, 0, 255}},
                 {width / 4 - 3, height / 4 - 3, {0, 255, 0, 255}},
                 {width - 2, height - 2, {255, 0, 0, 255}},
                 {2, height - 2, {255, 0, 0, 255}},
                 {width - 2, 2, {255, 0, 0, 255}},
                 {width / 2 + 4, height / 2 + 4, {255, 0, 0, 255}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
      EXPECT_EQ(PixelAt(c.x, c.y), c.rgba) << "the window's framebuffer is read after End";
    }
  }
}

TEST_F(SceneTargetWindowTest, AtFullScaleTheSceneDrawsStraightIntoTheWindow) {
  DesktopWindow window("test", 64, 48, false, false);
  ASSERT_TRUE(window.ok()) << window.error();
  SceneTarget target;
  const SceneTarget::Size drawn = target.Begin(64, 48, 1.0f);
  EXPECT_FALSE(target.offscreen());
  EXPECT_EQ(drawn.width, 64);
  EXPECT_EQ(drawn.height, 48);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  target.End(64, 48);
}

// The whole frame of a scaled scene: the screenshot is the window's full size, with the scene and the
// UI over it in it.
TEST_F(SceneTargetWindowTest, AScaledFramesScreenshotIsTheWholeWindowAndNotBlank) {
  const std::filesystem::path shot =
      std::filesystem::temp_directory_path() / ("crumble_scaled_" + std::to_string(::getpid()) + ".png");
  World world;
  dev::BuildDevScene(world, 4, 5);
  DesktopOptions options;
  options.width = 540;
  options.height = 960;
  options.renderScale = 0.5f;
  options.screenshotPath = shot.string();
  options.quitAfterSeconds = 0.3;
  options.sound = false;
  ASSERT_EQ(DesktopRunner().Run(world, options), 0);
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(shot.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(data, nullptr);
  std::set<unsigned> colours;
  for (std::size_t i = 0; i + 2 < static_cast<std::size_t>(w) * h * 3; i += 3 * 7)
    colours.insert(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
  stbi_image_free(data);
  std::filesystem::remove(shot);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  EXPECT_GT(colours.size(), 100u) << "a blank or flat picture";
}

}  // namespace
}  // namespace crumble::desktop
