// The ad overlay in a real window: needs a display (CI runs it under Xvfb); skipped without one.
// Presses go through SDL's own queue, as a real mouse's would.
#include "platform/desktop/AdOverlay.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/DesktopDevScene.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/services/SimulatedAdNetwork.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace crumble::desktop {
namespace {

const Vec2 kScreen(540.0f, 960.0f);
const std::string kUnit = "0123456789abcdef";

std::vector<unsigned char> LoadPixels(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!data) return {};
  std::vector<unsigned char> pixels(data, data + static_cast<std::size_t>(w) * h * 3);
  stbi_image_free(data);
  return pixels;
}

// The share of pixels below the top bar that show the interstitial's own background: its pink to
// orange gradient, plain or lit by one of the white rays.
double BackgroundShare(const std::vector<unsigned char>& p) {
  constexpr int kTop[3] = {255, 110, 150}, kBottom[3] = {255, 196, 60};
  constexpr int kTolerance = 24;
  const std::size_t w = 540, h = p.size() / 3 / w, top = 96;
  std::size_t matching = 0, counted = 0;
  for (std::size_t y = top; y < h; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(h - 1);
    int plain[3], lit[3];
    for (int c = 0; c < 3; ++c) {
      plain[c] = static_cast<int>(static_cast<float>(kTop[c]) + static_cast<float>(kBottom[c] - kTop[c]) * t);
      lit[c] = plain[c] + (255 - plain[c]) * 40 / 255;
    }
    for (std::size_t x = 0; x < w; ++x, ++counted) {
      const unsigned char* px = &p[(y * w + x) * 3];
      bool nearPlain = true, nearLit = true;
      for (int c = 0; c < 3; ++c) {
        nearPlain = nearPlain && std::abs(px[c] - plain[c]) <= kTolerance;
        nearLit = nearLit && std::abs(px[c] - lit[c]) <= kTolerance;
      }
      matching += nearPlain || nearLit;
    }
  }
  return counted ? static_cast<double>(matching) / static_cast<double>(counted) : 0.0;
}

// A press and its release on the next frame, at `at` once `seconds` of the run have gone (the World's real
// time, which the ad's countdown follows).
struct Press {
  double seconds;
  Vec2 at;
};

class AdOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    dir_ = std::filesystem::temp_directory_path() / ("crumble_ad_overlay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    scene_ = dev::BuildDevScene(world_, 4, 5);
  }
  void TearDown() override {
    if (!dir_.empty() && !std::getenv("CRUMBLE_KEEP_SHOTS")) std::filesystem::remove_all(dir_);
  }

  // Installs the network and puts an interstitial on screen, stepping the world until it shows.
  // Loads an interstitial of `lengthSeconds` and, with `show`, shows it at once.
  SimulatedAdNetwork& ShowInterstitial(double lengthSeconds, bool show = true) {
    SimulatedAdNetworkConfig config;
    config.initSeconds = 0;
    config.latencySeconds = 0;
    config.lengthSeconds = lengthSeconds;
    SimulatedAdNetwork& network = world_.AddService(std::make_unique<SimulatedAdNetwork>(world_, config));
    network.SetSdkKey(std::string(86, 'k'));
    network.InitializeSdk();
    for (int i = 0; i < 10 && !network.IsInitialized(); ++i) world_.Frame(0.01);
    network.LoadInterstitial(kUnit);
    for (int i = 0; i < 10 && !network.IsInterstitialReady(kUnit); ++i) world_.Frame(0.01);
    if (!show) return network;
    network.ShowInterstitial(kUnit);
    EXPECT_TRUE(network.showing().has_value()) << "the test's ad did not come up";
    return network;
  }

  // Runs the window for `seconds` with `presses`; returns the last frame's pixels. With `done`, the run
  // ends as soon as every press is made and `done` holds (a slow build may need the whole time limit);
  // it then writes no picture. With `atFirstFrame`, that runs before the window's first frame, and the
  // presses' moments count from then (a window can take long to open on a busy machine).
  std::vector<unsigned char> Run(double seconds, std::vector<Press> presses = {},
                                 const std::function<void(std::size_t)>& beforePress = {},
                                 const std::function<bool()>& done = {},
                                 const std::function<void()>& atFirstFrame = {}) {
    DesktopOptions options;
    options.screenshotPath = (dir_ / ("shot" + std::to_string(shots_++) + ".png")).string();
    options.quitAfterSeconds = seconds;
    options.sound = false;
    options.shutdownWorld = false;  // the test reads the world afterwards
    options.pauseWhenAway = false;  // other tests' windows may take the focus: the countdown runs on
    double start = world_.time().realtimeAsDouble();  // the ad network's clock
    bool first = true;
    std::size_t next = 0;
    bool released = true;
    options.keepGoing = [&] { return !(done && next >= presses.size() && done()); };
    options.beforeFrame = [&](World&) {
      if (first && atFirstFrame) {
        atFirstFrame();
        start = world_.time().realtimeAsDouble();
      }
      first = false;
      if (next >= presses.size()) return;
      const double now = world_.time().realtimeAsDouble() - start;
      if (released && now < presses[next].seconds) return;
      if (released && beforePress) beforePress(next);
      SDL_Event e{};
      e.type = released ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(presses[next].at.x);
      e.button.y = static_cast<int>(presses[next].at.y);
      SDL_PushEvent(&e);
      if (!released) ++next;
      released = !released;
    };
    {
#if defined(__SANITIZE_ADDRESS__)
      __lsan::ScopedDisabler driverLeaks;  // the GL driver's and D-Bus's allocations for the process
#endif
      EXPECT_EQ(DesktopRunner().Run(world_, options), 0);
    }
    EXPECT_EQ(next, presses.size()) << "the run ended before every press";
    return LoadPixels(options.screenshotPath);
  }

  Vec2 StartButtonCenter() const {
    return scene_.startButton->GetComponent<RectTransform>()->WorldRect(kScreen).center();
  }

  std::filesystem::path dir_;
  World world_;
  dev::DevScene scene_;
  int shots_ = 0;
};

TEST_F(AdOverlayTest, AShowingAdCoversTheWholeScreenInItsOwnColours) {
  const std::vector<unsigned char> menu = Run(0.3);
  ShowInterstitial(30.0);
  const std::vector<unsigned char> ad = Run(0.3);
  ASSERT_EQ(menu.size(), ad.size());
  ASSERT_FALSE(ad.empty());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ad.size(); i += 3)
    differing += menu[i] != ad[i] || menu[i + 1] != ad[i + 1] || menu[i + 2] != ad[i + 2];
  EXPECT_GT(differing, ad.size() / 3 * 9 / 10) << "the menu still shows through";
  EXPECT_LT(BackgroundShare(menu), 0.2);
  EXPECT_GT(BackgroundShare(ad), 0.6) << "the screen should be mostly the advert's background";
}

TEST_F(AdOverlayTest, AClickOnTheBodyIsReportedAndTheAdStays) {
  SimulatedAdNetwork& network = ShowInterstitial(30.0);
  int clicks = 0;
  const Subscription s = network.interstitial.clicked.Subscribe([&](const std::string&) { ++clicks; });
  const Rect body = AdOverlay::BodyRect(kScreen);
  Run(5.0, {{0.05, body.center()}}, {}, [&] { return clicks > 0; });
  ASSERT_TRUE(network.showing().has_value());
  EXPECT_TRUE(network.showing()->clicked);
  EXPECT_EQ(clicks, 1);
}

TEST_F(AdOverlayTest, TheCloseButtonWorksOnlyOnceTheCountdownHasEnded) {
  // The ad comes up with the window's first frame, and its countdown is long beside a frame of a
  // loaded machine: the early press lands well inside it, the late one well after.
  SimulatedAdNetwork& network = ShowInterstitial(2.0, /*show=*/false);
  int hidden = 0, clicks = 0;
  const Subscription h = network.interstitial.hidden.Subscribe([&](const std::string&) { ++hidden; });
  const Subscription c = network.interstitial.clicked.Subscribe([&](const std::string&) { ++clicks; });
  const Vec2 close = AdOverlay::CloseButtonRect(kScreen).center();
  std::vector<bool> showingBefore;
  Run(
      15.0, {{0.05, close}, {2.6, close}},
      [&](std::size_t) { showingBefore.push_back(network.showing().has_value()); },
      [&] { return hidden > 0; },
      [&] {
        network.ShowInterstitial(kUnit);
        EXPECT_TRUE(network.showing().has_value()) << "the test's ad did not come up";
      });
  ASSERT_EQ(showingBefore.size(), 2u);
  EXPECT_TRUE(showingBefore[1]) << "the early press closed the ad";
  EXPECT_FALSE(network.showing().has_value()) << "the press after the countdown left the ad up";
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(clicks, 0) << "the close button is not part of the click area";
}

TEST_F(AdOverlayTest, WhileAnAdShowsTheGamesUiGetsNoPress) {
  SimulatedAdNetwork& network = ShowInterstitial(30.0);
  Run(5.0, {{0.05, StartButtonCenter()}}, {},
      [&] { return network.showing() && network.showing()->clicked; });
  EXPECT_TRUE(scene_.menu->activeSelf()) << "the start button under the ad took the press";
  EXPECT_FALSE(scene_.hud->activeSelf());
  ASSERT_TRUE(network.showing().has_value());
  EXPECT_TRUE(network.showing()->clicked) << "the press belongs to the ad";
}

// The close button and the click area lie inside every window, portrait or landscape, small or big,
// and the close button stays big enough to hit.
TEST(AdOverlayLayout, TheCloseButtonAndTheBodyLieInsideEveryWindow) {
  for (const Vec2 screen : {Vec2(540, 960), Vec2(720, 1280), Vec2(1280, 720), Vec2(1920, 1080),
                            Vec2(2560, 1440), Vec2(800, 600), Vec2(1440, 2560)}) {
    const Rect close = AdOverlay::CloseButtonRect(screen), body = AdOverlay::BodyRect(screen);
    for (const Rect& r : {close, body}) {
      EXPECT_GE(r.position.x, 0.0f) << screen.x << "x" << screen.y;
      EXPECT_GE(r.position.y, 0.0f) << screen.x << "x" << screen.y;
      EXPECT_LE(r.max().x, screen.x) << screen.x << "x" << screen.y;
      EXPECT_LE(r.max().y, screen.y) << screen.x << "x" << screen.y;
    }
    EXPECT_GE(close.size.x, 40.0f) << screen.x << "x" << screen.y;
    EXPECT_LE(close.max().y, body.position.y) << "the close button sits in the top bar, off the click area";
  }
}

}  // namespace
}  // namespace crumble::desktop
