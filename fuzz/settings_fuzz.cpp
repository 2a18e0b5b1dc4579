// Fuzzes the account and service settings: data/settings.json, then CRUMBLE_<KEY> environment
// overrides, then one direct override. Input: the settings file, a line "%%", environment lines
// NAME=VALUE, a line "%%", one KEY=VALUE override. Holds them to: every failure is a message, never
// an exception; a failed load leaves the defaults; a message never quotes a secret ad account value
// given by the environment (checked for secrets long and distinctive enough to be told apart).
#include <map>
#include <string>
#include <string_view>

#include "content/Settings.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

namespace {

std::map<std::string, std::string> ReadVariables(std::string_view lines) {
  std::map<std::string, std::string> vars;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    if (const std::size_t eq = line.find('='); eq != std::string_view::npos)
      vars[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
  return vars;
}

bool SameSettings(const content::Settings& a, const content::Settings& b) {
  return a.adSdkKey == b.adSdkKey && a.adInterstitialUnit == b.adInterstitialUnit &&
         a.adRewardedUnit == b.adRewardedUnit && a.adFill == b.adFill &&
         a.adLatencySeconds == b.adLatencySeconds && a.adLengthSeconds == b.adLengthSeconds &&
         a.applicationId == b.applicationId && a.reachable == b.reachable;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  const auto path = fuzz::Scratch::Get().Write("settings.json", parts[0]);
  const std::map<std::string, std::string> vars = ReadVariables(parts[1]);
  const content::EnvironmentGetter environment =
      [&vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };

  content::SettingsResult loaded = content::LoadSettings(path, environment);
  if (!loaded.ok() && !SameSettings(loaded.settings, content::Settings{}))
    fuzz::Broken("a failed load kept values");

  // The same load with every secret the environment gives marked, so that a marked secret in the
  // message can only have come from the secret itself.
  constexpr std::string_view kMark = "S3CRET\x7f";
  if (parts[0].find(kMark) == std::string_view::npos) {
    std::map<std::string, std::string> marked = vars;
    bool anySecret = false;
    for (const char* secret :
         {"CRUMBLE_AD_SDK_KEY", "CRUMBLE_AD_INTERSTITIAL_UNIT", "CRUMBLE_AD_REWARDED_UNIT"})
      if (auto it = marked.find(secret); it != marked.end()) {
        it->second = std::string(kMark) + it->second;
        anySecret = true;
      }
    bool markElsewhere = false;
    for (const auto& [name, value] : vars)
      markElsewhere |= name.find(kMark) != std::string::npos || value.find(kMark) != std::string::npos;
    if (anySecret && !markElsewhere) {
      const content::EnvironmentGetter markedEnvironment =
          [&marked](const std::string& name) -> std::optional<std::string> {
        const auto it = marked.find(name);
        if (it == marked.end()) return std::nullopt;
        return it->second;
      };
      const content::SettingsResult check = content::LoadSettings(path, markedEnvironment);
      if (check.error.find(kMark) != std::string::npos)
        fuzz::Broken("the message quotes a secret: " + check.error);
    }
  }

  const std::string_view override = parts[2];
  const std::size_t eq = override.find('=');
  const content::Settings before = loaded.settings;
  const std::string problem =
      content::OverrideSetting(loaded.settings, override.substr(0, eq),
                               eq == std::string_view::npos ? "" : override.substr(eq + 1), "--setting");
  if (!problem.empty() && !SameSettings(before, loaded.settings))
    fuzz::Broken("a refused override changed a value");
  (void)content::EnvironmentVariableOf(override);
  return 0;
}
