/*
 * Checks how settings are put together: defaults first, then the JSON file, then environment
 * variables, with single values also overridable by key as from the command line. The environment
 * is passed in as a function over a map, so variables set on the machine running the tests cannot
 * change a result. Good input is compared field by field; bad input goes through one parameterised
 * test that compares the whole error message, makes sure no part of a secret shows up in it and
 * expects default settings back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "content/Settings.h"
#include "platform/services/AdMediation.h"

namespace crumble::content {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data" / "settings.json";

EnvironmentGetter Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    // An unset variable gives no value, which is not the same as one set to empty text: the loader
    // ignores the first but rejects an empty latency.
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Writes settings text to a file of its own and removes it afterwards.
struct SettingsFile {
  // mkdtemp replaces the six X's in the buffer it is given, so the pattern has to be a writable
  // string, not a literal or a const path. The folder it makes is unique, so tests can run side by
  // side.
  explicit SettingsFile(const std::string& text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "crumble-settings-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    path = dir / "settings.json";
    // The stream is a temporary that closes here, so the text is on disk before a test loads it.
    std::ofstream(path) << text;
  }
  // Removes the whole folder, so the object must outlive the load that reads its path.
  ~SettingsFile() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, path;
};

TEST(Settings, TheShippedFileHoldsPlaceholdersOfTheAccountsForm) {
  // An empty environment makes sure that every value checked below comes from the file.
  const SettingsResult r = LoadSettings(kShipped, Env({}));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(IsWellFormedSdkKey(r.settings.adSdkKey));
  EXPECT_TRUE(IsWellFormedAdUnitId(r.settings.adInterstitialUnit));
  EXPECT_TRUE(IsWellFormedAdUnitId(r.settings.adRewardedUnit));
  EXPECT_NE(r.settings.adInterstitialUnit, r.settings.adRewardedUnit);
  EXPECT_EQ(r.settings.adFill, 1.0);
  EXPECT_EQ(r.settings.adLatencySeconds, 0.5);
  EXPECT_EQ(r.settings.adLengthSeconds, 5.0);
  EXPECT_EQ(r.settings.applicationId, "io.github.crumble");
  EXPECT_EQ(r.settings.reachable, "auto");
}

TEST(Settings, MissingKeysKeepTheirDefaultsAndUnderscoreKeysAreComments) {
  // The underscore key holds an array, a type no setting here takes, and is still accepted. A
  // plain unknown key such as "ad_fil" is an error, as a case further down shows.
  SettingsFile f(R"({"_note": ["anything", 1], "ad_fill": 0.25})");
  const SettingsResult r = LoadSettings(f.path, Env({}));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.settings.adFill, 0.25);
  EXPECT_EQ(r.settings.adLatencySeconds, 0.5);
  EXPECT_EQ(r.settings.adSdkKey, "");
}

TEST(Settings, EnvironmentVariablesOverrideTheFile) {
  const std::string key(86, 'x');
  // Values arrive as text and are converted to the setting's type: "1e0" is read as the number 1.
  // The interstitial unit is left out on purpose, to show that overriding some keys leaves the
  // others as the file has them.
  const SettingsResult r = LoadSettings(kShipped, Env({{"CRUMBLE_AD_SDK_KEY", key},
                                                       {"CRUMBLE_AD_REWARDED_UNIT", "ffffffffffffffff"},
                                                       {"CRUMBLE_AD_FILL", "0.75"},
                                                       {"CRUMBLE_AD_LATENCY_S", "2"},
                                                       {"CRUMBLE_AD_LENGTH_S", "1e0"},
                                                       {"CRUMBLE_REACHABLE", "off"},
                                                       {"CRUMBLE_APPLICATION_ID", "org.example.game"}}));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.settings.adSdkKey, key);
  EXPECT_EQ(r.settings.adRewardedUnit, "ffffffffffffffff");
  EXPECT_EQ(r.settings.adInterstitialUnit, "0000000000000001") << "not overridden: the file's value";
  EXPECT_EQ(r.settings.adFill, 0.75);
  EXPECT_EQ(r.settings.adLatencySeconds, 2.0);
  EXPECT_EQ(r.settings.adLengthSeconds, 1.0);
  EXPECT_EQ(r.settings.reachable, "off");
  EXPECT_EQ(r.settings.applicationId, "org.example.game");
}

// The unnamed namespace keeps this type apart from the BadCase in RoundContentTest.cpp, which sits
// in the same outer namespace with different fields.
struct BadCase {
  const char* name;
  std::string text;                        // the file
  std::map<std::string, std::string> env;  // overrides
  std::string error;                       // after "<file>: ", or the whole message for the environment
};

class BadSettings : public ::testing::TestWithParam<BadCase> {};

// Keeps GoogleTest from dumping the struct's bytes as the parameter's value; only the case name is
// printed.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

TEST_P(BadSettings, NameTheFileOrVariableTheKeyAndTheProblemAndQuoteNoSecret) {
  const BadCase& c = GetParam();
  SettingsFile f(c.text);
  const SettingsResult r = LoadSettings(f.path, Env(c.env));
  ASSERT_FALSE(r.ok());
  // The temporary path differs from run to run, so a case stores only what follows it. A message
  // about a variable names no file and is compared as it stands.
  const std::string expected =
      c.error.starts_with("environment") ? c.error : f.path.string() + ": " + c.error;
  EXPECT_EQ(r.error, expected);
  // "Zq9" begins the secret in the broken-file cases, so finding it would mean that the parser's
  // excerpt of the text had leaked into the message.
  EXPECT_EQ(r.error.find("Zq9"), std::string::npos) << "a secret reached the message";
  EXPECT_EQ(r.settings.adFill, Settings{}.adFill) << "an error hands back the defaults";
}

// A valid file for the override cases, so that the error can come only from the environment.
const std::string kGood = R"({"ad_fill": 0.5})";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettings,
    ::testing::Values(
        BadCase{
            "FillOutOfRange", R"({"ad_fill": 1.5})", {}, "ad_fill: expected a number from 0 to 1, found 1.5"},
        BadCase{"FillAsText", R"({"ad_fill": "1"})", {}, "ad_fill: expected a number, found a string"},
        BadCase{"NumberTooLarge", R"({"ad_fill": 1e999})", {}, "not valid JSON: a number is too large"},
        BadCase{"NegativeLatency",
                R"({"ad_latency_s": -1})",
                {},
                "ad_latency_s: expected a number from 0 to 60, found -1"},
        BadCase{"LengthAsBoolean",
                R"({"ad_length_s": true})",
                {},
                "ad_length_s: expected a number, found a boolean"},
        BadCase{"KeyAsNumber", R"({"ad_sdk_key": 12})", {}, "ad_sdk_key: expected a string, found a number"},
        BadCase{"UnitAsNull",
                R"({"ad_rewarded_unit": null})",
                {},
                "ad_rewarded_unit: expected a string, found null"},
        BadCase{"Reachable",
                R"({"reachable": "maybe"})",
                {},
                R"(reachable: expected "auto", "on" or "off", found "maybe")"},
        BadCase{
            "ApplicationId",
            R"({"application_id": "crumble"})",
            {},
            R"(application_id: expected a reverse-domain name such as "io.github.crumble", found "crumble")"},
        BadCase{"MisspeltKey", R"({"ad_fil": 1})", {}, "ad_fil: unknown setting"},
        BadCase{"TopLevelArray", R"([1, 2])", {}, "(top level): expected an object, found an array"},
        BadCase{"BrokenSecretString",
                "{\n  \"ad_sdk_key\": \"Zq9secret\n\"}",
                {},
                "not valid JSON at line 2, column 27"},
        BadCase{
            "UnterminatedSecret", "{\"ad_sdk_key\": \"Zq9secret", {}, "not valid JSON at line 1, column 26"},
        BadCase{"FillOverrideNotANumber",
                kGood,
                {{"CRUMBLE_AD_FILL", "abc"}},
                R"(environment variable CRUMBLE_AD_FILL: expected a number from 0 to 1, found "abc")"},
        BadCase{"FillOverrideTrailingText",
                kGood,
                {{"CRUMBLE_AD_FILL", "0.5x"}},
                R"(environment variable CRUMBLE_AD_FILL: expected a number from 0 to 1, found "0.5x")"},
        BadCase{"LengthOverrideNotFinite",
                kGood,
                {{"CRUMBLE_AD_LENGTH_S", "nan"}},
                R"(environment variable CRUMBLE_AD_LENGTH_S: expected a number from 0 to 60, found "nan")"},
        BadCase{"LatencyOverrideEmpty",
                kGood,
                {{"CRUMBLE_AD_LATENCY_S", ""}},
                R"(environment variable CRUMBLE_AD_LATENCY_S: expected a number from 0 to 60, found "")"},
        BadCase{"ReachableOverride",
                kGood,
                {{"CRUMBLE_REACHABLE", "yes"}},
                R"(environment variable CRUMBLE_REACHABLE: expected "auto", "on" or "off", found "yes")"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that is given but cannot be read is an error; the loader does not quietly fall back to
// the defaults.
TEST(Settings, AFileThatCannotBeReadIsNamed) {
  const SettingsResult r = LoadSettings("/nonexistent/crumble/settings.json", Env({}));
  EXPECT_EQ(r.error, "/nonexistent/crumble/settings.json: cannot be read (missing or not readable)");
}

TEST(Settings, OverrideSettingChecksCommandLineValuesLikeTheFile) {
  Settings s;
  // An empty result means the value was accepted and stored. The last argument is the name the
  // message opens with, so a user sees the option they typed and not the settings key.
  EXPECT_EQ(OverrideSetting(s, "ad_fill", "0.3", "--ad-fill"), "");
  EXPECT_EQ(s.adFill, 0.3);
  EXPECT_EQ(OverrideSetting(s, "ad_fill", "2", "--ad-fill"),
            R"(--ad-fill: expected a number from 0 to 1, found "2")");
  EXPECT_EQ(s.adFill, 0.3) << "a rejected value changes nothing";
  // Zero is the lower end of the latency's range of 0 to 60 and is allowed.
  EXPECT_EQ(OverrideSetting(s, "ad_latency_s", "0", "--ad-latency"), "");
  EXPECT_EQ(s.adLatencySeconds, 0.0);
  EXPECT_EQ(OverrideSetting(s, "ad_speed", "1", "--ad-speed"), R"(--ad-speed: unknown setting "ad_speed")");
}

TEST(Settings, EachSettingHasItsEnvironmentVariable) {
  // The name is the key in upper case after "CRUMBLE_", so renaming a key also renames the
  // variable that users set.
  EXPECT_EQ(EnvironmentVariableOf("ad_latency_s"), "CRUMBLE_AD_LATENCY_S");
  EXPECT_EQ(EnvironmentVariableOf("ad_sdk_key"), "CRUMBLE_AD_SDK_KEY");
}

}  // namespace
}  // namespace crumble::content
