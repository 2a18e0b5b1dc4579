// The screen that says why the game cannot start, in a real window (skipped without a display).
#include "platform/desktop/MessageScreen.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace crumble::desktop {
namespace {

namespace fs = std::filesystem;

// How many pixels of the picture are within a small distance of the colour.
long PixelsNear(const std::string& path, int r, int g, int b, int& width, int& height) {
  int channels = 0;
  // Asking for three channels makes stb_image convert to packed RGB, so each pixel is three bytes
  // and `channels` only reports the file's own count.
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
  // An unreadable picture gives -1, which is below every threshold, so the comparisons in the test
  // fail instead of passing by chance.
  if (!data) return -1;
  long count = 0;
  for (long i = 0; i < static_cast<long>(width) * height; ++i) {
    const unsigned char* p = data + i * 3;
    // The distance is the sum of the three channel differences: (250, 220, 100) against (255, 214,
    // 90) gives 5 + 6 + 10 = 21 and counts.
    if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 30) ++count;
  }
  stbi_image_free(data);
  return count;
}

bool Show(const MessageScreenOptions& options) {
#if defined(__SANITIZE_ADDRESS__)
  // The disabler lives until the return, so it covers everything this thread allocates while the
  // screen is shown.
  __lsan::ScopedDisabler driverLeaks;  // what the GL driver keeps for the process's life
#endif
  return ShowMessageScreen(options);
}

class MessageScreenTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
  }
};

TEST_P(MessageScreenTest, ShowsTheHeadingTheMessageAndOkThenClosesByItself) {
  const auto [width, height] = GetParam();
  // The width in the name keeps the window sizes from sharing one file; a new size with a width
  // already used would break that.
  const fs::path shot = fs::temp_directory_path() / ("crumble-message-" + std::to_string(width) + ".png");
  MessageScreenOptions options;
  options.heading = "Crumble cannot start";
  options.message = "The save directory /tmp/save is in use by another running copy of the game (process 42)";
  options.width = width;
  options.height = height;
  options.quitAfterSeconds = 0.3;
  options.screenshotPath = shot.string();
  ASSERT_TRUE(Show(options));

  int w = 0, h = 0;
  const long heading = PixelsNear(shot.string(), 255, 214, 90, w, h);
  const long button = PixelsNear(shot.string(), 90, 70, 200, w, h);
  const long text = PixelsNear(shot.string(), 240, 240, 245, w, h);
  fs::remove(shot);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  // The thresholds grow with the window: 320 x 240 is 76800 pixels, so the heading needs over 38,
  // the message over 76 and the button over 384.
  const long area = static_cast<long>(width) * height;
  EXPECT_GT(heading, area / 2000) << "the heading draws";
  EXPECT_GT(text, area / 1000) << "the message draws";
  EXPECT_GT(button, area / 200) << "the OK button draws";
}

INSTANTIATE_TEST_SUITE_P(Windows, MessageScreenTest,
                         ::testing::Values(std::pair{540, 960}, std::pair{1280, 720}, std::pair{320, 240}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// TEST_F runs this once and without a parameter, so the body must not call GetParam().
TEST_F(MessageScreenTest, AScreenshotThatCannotBeWrittenIsAFailure) {
  MessageScreenOptions options;
  options.heading = "Crumble cannot start";
  options.message = "a broken data file";
  options.quitAfterSeconds = 0.1;
  options.screenshotPath = "/nonexistent-folder/shot.png";
  EXPECT_FALSE(Show(options));
}

}  // namespace
}  // namespace crumble::desktop
