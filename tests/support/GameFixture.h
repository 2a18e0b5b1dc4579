// GameFixture: a World set up the way the game runs (SetUpGame with the source tree's data/ and a
// fresh save directory per test), the game scene loaded, and helpers to step it.
//
//   struct MyTest : crumble::testing::GameFixture {};
//   TEST_F(MyTest, Something) { Load(); Seconds(1.0); ... AnalyticsLines() ... }
//
// Load() may be preceded by writes to prefs() (the store is installed at construction), so a test
// can start a round from any saved profile. Frames are 1/60 s, as headless runs step them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/GameSetup.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"

namespace crumble::testing {

class GameFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  GameFixture() : saveDir_(FreshDir()) {
    content::SetupOptions options;
    options.dataDir = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
    options.saveDir = saveDir_;
    options.seed = 1;
    options.reachable = true;
    const content::SetupResult result = content::SetUpGame(world, options);
    EXPECT_EQ(result.exitCode, 0) << result.error;
  }
  ~GameFixture() override {
    world.Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(saveDir_, ignored);
  }

  // Loads the game scene now, as a round begins.
  void Load() { world.LoadSceneNow(content::kGameScene); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  // At least `s` seconds of frames.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.999)); }

  [[nodiscard]] PrefsStore& prefs() const { return *world.Service<PrefsStore>(); }
  [[nodiscard]] AudioMixer& mixer() const { return *AudioMixer::Find(world); }
  [[nodiscard]] const std::filesystem::path& saveDir() const noexcept { return saveDir_; }

  // Every line of analytics.jsonl so far, parsed.
  [[nodiscard]] std::vector<nlohmann::ordered_json> AnalyticsLines() const {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(saveDir_ / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
  }
  // The clips started so far, in order (one-shots and main voices).
  [[nodiscard]] std::vector<std::string> PlayedClips() const {
    std::vector<std::string> out;
    for (const PlayRecord& r : AudioMixer::Find(world)->log()) out.push_back(r.clip);
    return out;
  }

  World world{1};
  World::Scope current_{world};  // the tests call the game between frames too

 private:
  static std::filesystem::path FreshDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("crumble-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }
  std::filesystem::path saveDir_;
};

}  // namespace crumble::testing
