/*
 * Fills a Settings from a JSON file and then from environment variables, driven by one table that
 * gives each key its kind, limits and target field. JSON values and plain text enter by separate
 * routes, but both end in the same two functions, which check a value before storing it. Problems
 * travel upward as strings, empty meaning success, and each caller puts the source in front.
 * LoadSettings stops at the first problem and returns defaults, while OverrideSetting changes one
 * field of a Settings the caller already has.
 */
#include "content/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/DataReader.h"

namespace crumble::content {
namespace {
using Json = nlohmann::json;

enum class Kind : std::uint8_t { Text, Number, Reachability, ReverseDomain };

// `kind` decides which member pointer is used, without a null check: Number rows need `number`,
// all others need `text`. The limits matter to Number rows alone. Range errors from ApplyNumber
// show the value regardless of `secret`, so a secret belongs in a text row.
struct Rule {
  std::string_view key;
  Kind kind;
  bool secret;  // never quoted in a message
  double min;
  double max;
  std::string Settings::*text;
  double Settings::*number;
};

// A new setting needs a row here as well as its field; its environment variable then follows from
// the key.
const Rule kRules[] = {
    {"ad_sdk_key", Kind::Text, true, 0, 0, &Settings::adSdkKey, nullptr},
    {"ad_interstitial_unit", Kind::Text, true, 0, 0, &Settings::adInterstitialUnit, nullptr},
    {"ad_rewarded_unit", Kind::Text, true, 0, 0, &Settings::adRewardedUnit, nullptr},
    {"ad_fill", Kind::Number, false, 0, 1, nullptr, &Settings::adFill},
    {"ad_latency_s", Kind::Number, false, 0, 60, nullptr, &Settings::adLatencySeconds},
    {"ad_length_s", Kind::Number, false, 0, 60, nullptr, &Settings::adLengthSeconds},
    {"application_id", Kind::ReverseDomain, false, 0, 0, &Settings::applicationId, nullptr},
    {"reachable", Kind::Reachability, false, 0, 0, &Settings::reachable, nullptr},
};

const Rule* FindRule(std::string_view key) {
  for (const Rule& s : kRules)
    if (s.key == key) return &s;
  return nullptr;
}

// A stream drops trailing zeros, so a limit reads "60" and not "60.000000" as std::to_string would
// give.
std::string NumberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string Found(const Rule& rule, std::string_view text) {
  return rule.secret ? std::string() : ", found " + QuoteData(text);
}

std::string Describe(const Json& v) {
  return DescribeJson(v);
}

bool IsReverseDomain(std::string_view s) {
  int parts = 0;
  std::size_t start = 0;
  // The `<=` allows one more pass after a trailing dot, so "a." yields an empty part and is
  // refused. A name without a dot ends with one part and fails the final count.
  while (start <= s.size()) {
    const std::size_t dot = std::min(s.find('.', start), s.size());
    const std::string_view part = s.substr(start, dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
        return false;
    ++parts;
    start = dot + 1;
  }
  return parts >= 2;
}

// The problem with a value, or an empty string when it was applied.
std::string ApplyNumber(const Rule& rule, double v, std::string_view shown, Settings& out) {
  // NaN compares false against both limits, so it has to be caught by isfinite.
  if (!std::isfinite(v) || v < rule.min || v > rule.max)
    return "expected a number from " + NumberText(rule.min) + " to " + NumberText(rule.max) + ", found " +
           std::string(shown);
  out.*rule.number = v;
  return {};
}

std::string ApplyText(const Rule& rule, std::string_view text, Settings& out) {
  if (rule.kind == Kind::Reachability && text != "auto" && text != "on" && text != "off")
    return "expected \"auto\", \"on\" or \"off\"" + Found(rule, text);
  if (rule.kind == Kind::ReverseDomain && !IsReverseDomain(text))
    return "expected a reverse-domain name such as \"io.github.crumble\"" + Found(rule, text);
  out.*rule.text = std::string(text);
  return {};
}

// Types are strict here: a number written in quotes is refused for a Number key, though the same
// text is accepted from the environment.
std::string ApplyJson(const Rule& rule, const Json& v, Settings& out) {
  if (rule.kind == Kind::Number) {
    if (!v.is_number()) return "expected a number, found " + Describe(v);
    const double d = v.get<double>();
    return ApplyNumber(rule, d, NumberText(d), out);
  }
  if (!v.is_string()) return "expected a string, found " + Describe(v);
  return ApplyText(rule, v.get_ref<const std::string&>(), out);
}

// The whole text must be a number: "0.5s" stops at the "s" and is refused, as is a leading space.
// from_chars ignores the locale, so the decimal sign is always a point.
std::string ApplyFromText(const Rule& rule, std::string_view text, Settings& out) {
  if (rule.kind != Kind::Number) return ApplyText(rule, text, out);
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end)
    return "expected a number from " + NumberText(rule.min) + " to " + NumberText(rule.max) +
           Found(rule, text);
  return ApplyNumber(rule, v, QuoteData(text), out);
}

// Where a parse stopped, as a line and column, without quoting the text (it may hold a secret).
std::string Position(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
}  // namespace

std::string EnvironmentVariableOf(std::string_view key) {
  std::string name = "CRUMBLE_";
  for (char c : key) name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

EnvironmentGetter ProcessEnvironment() {
  // A variable that is set but empty yields an empty string, not nothing. It therefore blanks a
  // plain text setting and is an error for a number.
  return [](const std::string& name) -> std::optional<std::string> {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    return std::nullopt;
  };
}

std::string OverrideSetting(Settings& settings, std::string_view key, std::string_view text,
                            std::string_view source) {
  const Rule* rule = FindRule(key);
  if (!rule) return std::string(source) + ": unknown setting " + QuoteData(key);
  std::string problem = ApplyFromText(*rule, text, settings);
  return problem.empty() ? problem : std::string(source) + ": " + problem;
}

SettingsResult LoadSettings(const std::filesystem::path& path, const EnvironmentGetter& environment) {
  SettingsResult result;
  const std::string file = path.string();
  // Settings are filled in as the checks go, so a failure has to reset them or half-applied values
  // would remain.
  auto fail = [&result](std::string message) {
    result.settings = Settings{};
    result.error = std::move(message);
    return result;
  };

  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(file + ": cannot be read (missing or not readable)");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  Json root;
  try {
    // The last two arguments make the parser throw on errors and skip comments in the file.
    root = Json::parse(text, nullptr, true, true);
  } catch (const Json::parse_error& e) {
    return fail(file + ": not valid JSON at " + Position(text, e.byte));
  } catch (const Json::out_of_range&) {
    return fail(file + ": not valid JSON: a number is too large");
  }
  if (!root.is_object()) return fail(file + ": (top level): expected an object, found " + Describe(root));

  for (const auto& [key, value] : root.items()) {
    if (key.starts_with('_')) continue;
    const Rule* rule = FindRule(key);
    if (!rule) return fail(file + ": " + key + ": unknown setting");
    if (std::string problem = ApplyJson(*rule, value, result.settings); !problem.empty())
      return fail(file + ": " + key + ": " + problem);
  }

  // Applied after the file so that the environment wins. An empty getter skips this step. Only
  // variables named by the table are looked up, so a misspelt one goes unnoticed.
  if (environment) {
    for (const Rule& rule : kRules) {
      const std::string variable = EnvironmentVariableOf(rule.key);
      const std::optional<std::string> value = environment(variable);
      if (!value) continue;
      if (std::string problem = ApplyFromText(rule, *value, result.settings); !problem.empty())
        return fail("environment variable " + variable + ": " + problem);
    }
  }
  return result;
}

}  // namespace crumble::content
