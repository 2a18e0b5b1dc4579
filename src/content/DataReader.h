// DataReader: reads the game's JSON data files and checks them, so that a bad file stops start-up
// with one clear message naming the file, the key path and what is wrong, e.g.
//   data/arenas/hex.json: layers[2].y: expected a number, found a string
//
// Every accessor either returns a checked value or throws DataError with that message; the content
// builders read a whole file this way before anything is built. Numbers may be bounded; a missing
// required key, a value of the wrong kind or one out of bounds is an error. Keys that no accessor
// reads are ignored (comments may sit under keys starting with "_").
// Not here: what the values mean (the content builders), writing files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble::content {

class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

// What kind of value a JSON value is, for messages: "null", "an object", "a string", "a number"...
[[nodiscard]] std::string DescribeJson(const nlohmann::json& value);

// A value from a data file for an error message: in double quotes, control bytes and quotes escaped,
// at most 80 bytes of it (cut on a character boundary, "..." after the quote when cut).
[[nodiscard]] std::string QuoteData(std::string_view value);

// One value of a loaded file, with its key path for messages. Cheap to copy; valid while its
// DataFile lives.
class DataNode {
 public:
  DataNode(const nlohmann::json& value, std::string path, std::shared_ptr<const std::string> file)
      : value_(&value), path_(std::move(path)), file_(std::move(file)) {}

  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] bool Has(std::string_view key) const;

  // A required member of an object.
  [[nodiscard]] DataNode operator[](std::string_view key) const;
  // A required element of an array.
  [[nodiscard]] DataNode At(std::size_t index) const;
  // The elements of an array (an error for any other kind), with between minCount and maxCount of them.
  [[nodiscard]] std::vector<DataNode> Items(
      std::size_t minCount = 0, std::size_t maxCount = std::numeric_limits<std::size_t>::max()) const;

  // The members of an object (an error for any other kind), in file order.
  [[nodiscard]] std::vector<std::pair<std::string, DataNode>> Members() const;

  [[nodiscard]] float Float(float min = -std::numeric_limits<float>::max(),
                            float max = std::numeric_limits<float>::max()) const;
  [[nodiscard]] std::int32_t Int(std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                                 std::int32_t max = std::numeric_limits<std::int32_t>::max()) const;
  [[nodiscard]] bool Bool() const;
  // A string; an empty one is an error unless allowEmpty.
  [[nodiscard]] std::string String(bool allowEmpty = false) const;
  // [x, y, z]
  [[nodiscard]] Vec3 Vector3() const;
  // [x, y]
  [[nodiscard]] Vec2 Vector2() const;
  // "#rrggbb" or "#rrggbbaa", or [r, g, b] / [r, g, b, a] in 0..1; linear 0..1 channels.
  [[nodiscard]] Vec4 Color() const;

  // Optional members: the fallback when the key is missing, the checked value when present.
  [[nodiscard]] float FloatOr(std::string_view key, float fallback,
                              float min = -std::numeric_limits<float>::max(),
                              float max = std::numeric_limits<float>::max()) const;
  [[nodiscard]] std::int32_t IntOr(std::string_view key, std::int32_t fallback,
                                   std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                                   std::int32_t max = std::numeric_limits<std::int32_t>::max()) const;
  [[nodiscard]] bool BoolOr(std::string_view key, bool fallback) const;
  [[nodiscard]] std::string StringOr(std::string_view key, std::string fallback) const;

  // Throws DataError "<file>: <path>: <what>".
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  [[nodiscard]] std::string Describe() const;  // "a string", "an array", ... (DescribeJson)
  const nlohmann::json* value_;
  std::string path_;
  std::shared_ptr<const std::string> file_;
};

// A parsed file. Load throws DataError when the file is missing, unreadable or not JSON (with the
// line and column of the syntax error).
class DataFile {
 public:
  // `shownName` names the file in messages (e.g. "arenas/hex.json"); empty: the path as given.
  [[nodiscard]] static DataFile Load(const std::filesystem::path& file, std::string shownName = {});
  [[nodiscard]] static DataFile Parse(std::string_view text, std::string shownName);

  [[nodiscard]] DataNode root() const { return DataNode(*json_, "", name_); }
  [[nodiscard]] const std::string& name() const noexcept { return *name_; }

 private:
  DataFile(std::unique_ptr<nlohmann::json> json, std::shared_ptr<const std::string> name)
      : json_(std::move(json)), name_(std::move(name)) {}
  std::shared_ptr<const nlohmann::json> json_;
  std::shared_ptr<const std::string> name_;
};

}  // namespace crumble::content
