/*
 * Installs the simulated ad network through InstallAdServices and checks that the World hands back
 * one and the same object under both the interface and the concrete type, carrying the fill,
 * latency and length from Settings. The second test takes the shipped settings through the order
 * of calls an ad needs: set the key, initialise, let frames pass, load, let frames pass again, and
 * then ask whether the ad is ready.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/AdsSetup.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::content {
namespace {

TEST(AdsSetup, InstallsTheSimulatedNetworkConfiguredFromTheSettings) {
  World world;
  Settings s;
  s.adFill = 0.25;
  s.adLatencySeconds = 2;
  s.adLengthSeconds = 3;
  SimulatedAdNetwork& net = InstallAdServices(world, s);
  EXPECT_EQ(world.Service<AdMediationSdk>(), &net);
  EXPECT_EQ(world.Service<SimulatedAdNetwork>(), &net);
  EXPECT_EQ(net.config().fill, 0.25);
  EXPECT_EQ(net.config().latencySeconds, 2.0);
  EXPECT_EQ(net.config().lengthSeconds, 3.0);
}

TEST(AdsSetup, TheShippedPlaceholdersStartTheLocalNetworkQuietly) {
  const SettingsResult r = LoadSettings(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data" / "settings.json",
                                        [](const std::string&) { return std::optional<std::string>(); });
  ASSERT_TRUE(r.ok()) << r.error;
  World world;
  LogCapture log;
  SimulatedAdNetwork& net = InstallAdServices(world, r.settings);
  const AdAccount account = AdAccountFrom(r.settings);
  EXPECT_EQ(account.interstitialUnitId, r.settings.adInterstitialUnit);
  EXPECT_EQ(account.rewardedUnitId, r.settings.adRewardedUnit);
  net.SetSdkKey(account.sdkKey);
  net.InitializeSdk();
  net.LoadRewardedAd(account.rewardedUnitId);  // before the start: fails, but checks nothing yet
  // Sixty frames of 1/60 s make one simulated second for the start to finish; the load after it
  // gets another second of its own.
  for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
  EXPECT_TRUE(net.IsInitialized());
  net.LoadRewardedAd(account.rewardedUnitId);
  for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
  EXPECT_TRUE(net.IsRewardedAdReady(account.rewardedUnitId));
  // The capture opened before the install, so a line logged by any step, the early load included,
  // fails here.
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace crumble::content
