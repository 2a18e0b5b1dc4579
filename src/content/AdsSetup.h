// Ads setup: puts the local ad network into a world, configured from the settings, and turns the
// settings into the ad account the ad adapter (AdNetworkManager) is made with.
// Not here: which object carries the ad components (the game's setup builds them).
#pragma once

#include "content/Settings.h"
#include "platform/services/AdMediation.h"

namespace crumble {
class World;
class SimulatedAdNetwork;
}  // namespace crumble

namespace crumble::content {

// Adds the simulated ad network as the world's AdMediationSdk service (and under its own type, for
// the desktop front end and the autopilot, which drive the ad on screen). The world owns it.
SimulatedAdNetwork& InstallAdServices(World& world, const Settings& settings);

[[nodiscard]] AdAccount AdAccountFrom(const Settings& settings);

}  // namespace crumble::content
