/*
 * Builds the simulated ad network from the settings and registers the same object under two
 * service types; a separate helper packs the ad key and unit names into an account.
 */
#include "content/AdsSetup.h"

#include <memory>

#include "platform/engine/World.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::content {

SimulatedAdNetwork& InstallAdServices(World& world, const Settings& settings) {
  SimulatedAdNetworkConfig config;
  config.fill = settings.adFill;
  config.latencySeconds = settings.adLatencySeconds;
  config.lengthSeconds = settings.adLengthSeconds;
  auto network = std::make_unique<SimulatedAdNetwork>(world, config);
  // Taken before the move, which leaves `network` null.
  SimulatedAdNetwork& ref = *network;
  world.AddService<AdMediationSdk>(std::move(network));
  world.SetService<SimulatedAdNetwork>(&ref);
  return ref;
}

AdAccount AdAccountFrom(const Settings& settings) {
  return AdAccount{settings.adSdkKey, settings.adInterstitialUnit, settings.adRewardedUnit};
}

}  // namespace crumble::content
