// Settings: the account and service settings of one installation. They ship as placeholders in
// data/settings.json; an environment variable CRUMBLE_<KEY> (the key upper-cased, e.g.
// CRUMBLE_AD_FILL) overrides the file's value for a real deployment, checked the same way.
//
//   ad_sdk_key            string   the ad network account's SDK key (secret)
//   ad_interstitial_unit  string   the interstitial ad unit id (account value, never logged)
//   ad_rewarded_unit      string   the rewarded-video ad unit id (account value, never logged)
//   ad_fill               number   the local ad network's fill rate, 0 to 1 (default 1)
//   ad_latency_s          number   its load latency, 0 to 60 seconds (default 0.5)
//   ad_length_s           number   how long its ads play, 0 to 60 seconds (default 5)
//   application_id        string   the application identifier, reverse-domain ("io.github.crumble")
//   reachable             string   network reachability: "auto" (ask the system), "on" or "off"
//
// Errors name the file (or the variable), the key and the problem, and never quote an account
// value. The form of the ad account values is not checked here: the ad network checks it when it
// starts, so a bad key costs the ads, not the game. Keys starting with "_" are comments; any other
// unknown key is an error (a misspelt key would otherwise fall back to its default unseen).
// Not here: the command line (the app applies it through OverrideSetting).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace crumble::content {

struct Settings {
  std::string adSdkKey;
  std::string adInterstitialUnit;
  std::string adRewardedUnit;
  double adFill = 1.0;
  double adLatencySeconds = 0.5;
  double adLengthSeconds = 5.0;
  std::string applicationId = "io.github.crumble";
  std::string reachable = "auto";
};

struct SettingsResult {
  Settings settings;
  std::string error;  // empty when the settings loaded
  [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

// The value of an environment variable, or nothing when it is not set.
using EnvironmentGetter = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
[[nodiscard]] EnvironmentGetter ProcessEnvironment();

// Reads the file, then applies the environment's overrides. Keys missing from the file keep their
// defaults. On error the result's settings are the defaults.
[[nodiscard]] SettingsResult LoadSettings(const std::filesystem::path& path,
                                          const EnvironmentGetter& environment);

// Sets one setting from text (a command-line option, an environment variable), checked as the file
// is. Returns an error "<source>: <problem>", or an empty string when it was applied.
[[nodiscard]] std::string OverrideSetting(Settings& settings, std::string_view key, std::string_view text,
                                          std::string_view source);

// "CRUMBLE_" followed by the key upper-cased.
[[nodiscard]] std::string EnvironmentVariableOf(std::string_view key);

}  // namespace crumble::content
