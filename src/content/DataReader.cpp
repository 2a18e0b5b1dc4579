/*
 * Turns JSON text into checked values, reporting bad data as a DataError that names the file and
 * the place in it. Load reads the bytes and passes them to Parse, which builds the tree; a
 * DataNode then stands for one value and carries its path and the file name. Each step down
 * extends the path, and the typed getters check kind and limits before returning. A fallback
 * applies only through the getters ending in Or, and only when the key is absent.
 */
#include "content/DataReader.h"

#include <algorithm>
#include <cstdio>

#include <cmath>
#include <fstream>
#include <sstream>

namespace crumble::content {
namespace {
using Json = nlohmann::json;

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// ============================================================================ nodes

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "an unreadable value";
  }
}

// Quotes file text for an error message, escaping control characters and showing at most 80 bytes.
std::string QuoteData(std::string_view value) {
  constexpr std::size_t kShown = 80;
  // If a three-byte character starts at byte 79, byte 80 is a continuation byte, so the cut moves
  // back to 79 and drops the character whole.
  std::size_t end = std::min(value.size(), kShown);
  // Never cut a UTF-8 sequence in two: back up over continuation bytes.
  if (end < value.size())
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  std::string out = "\"";
  for (std::size_t i = 0; i < end; ++i) {
    // Plain char may be signed; UTF-8 bytes from 0x80 up would then be negative and be escaped
    // below as control characters.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The dots go outside the closing quote, so they cannot be taken for part of the data.
  out += end < value.size() ? "\"..." : "\"";
  return out;
}

std::string DataNode::Describe() const {
  return DescribeJson(*value_);
}

void DataNode::Fail(const std::string& what) const {
  throw DataError(*file_ + ": " + (path_.empty() ? std::string("(top level)") : path_) + ": " + what);
}

// A key holding null still counts as present, so FloatOr on it throws instead of giving the
// fallback.
bool DataNode::Has(std::string_view key) const {
  return value_->is_object() && value_->contains(key);
}

DataNode DataNode::operator[](std::string_view key) const {
  const std::string childPath = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  if (!value_->is_object())
    Fail("expected an object with the key \"" + std::string(key) + "\", found " + Describe());
  auto it = value_->find(key);
  // This temporary node exists only to carry the child's path, so the error names "a.b" and not
  // just "a".
  if (it == value_->end()) DataNode(*value_, childPath, file_).Fail("missing required key");
  return DataNode(*it, childPath, file_);
}

DataNode DataNode::At(std::size_t index) const {
  if (!value_->is_array()) Fail("expected an array, found " + Describe());
  const std::string childPath = path_ + "[" + std::to_string(index) + "]";
  // Index 2 in an array of two reports "expected at least 3 elements, found 2".
  if (index >= value_->size())
    Fail("expected at least " + std::to_string(index + 1) + " elements, found " +
         std::to_string(value_->size()));
  return DataNode((*value_)[index], childPath, file_);
}

std::vector<DataNode> DataNode::Items(std::size_t minCount, std::size_t maxCount) const {
  if (!value_->is_array()) Fail("expected an array, found " + Describe());
  const std::size_t n = value_->size();
  if (n < minCount)
    Fail("expected at least " + std::to_string(minCount) + " elements, found " + std::to_string(n));
  if (n > maxCount)
    Fail("expected at most " + std::to_string(maxCount) + " elements, found " + std::to_string(n));
  std::vector<DataNode> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]", file_);
  return out;
}

// The library's default object type sorts its keys, so members come in key order, not in the order
// written in the file.
std::vector<std::pair<std::string, DataNode>> DataNode::Members() const {
  if (!value_->is_object()) Fail("expected an object, found " + Describe());
  std::vector<std::pair<std::string, DataNode>> out;
  for (auto it = value_->begin(); it != value_->end(); ++it)
    out.emplace_back(it.key(), DataNode(*it, path_.empty() ? it.key() : path_ + "." + it.key(), file_));
  return out;
}

float DataNode::Float(float min, float max) const {
  if (!value_->is_number()) Fail("expected a number, found " + Describe());
  const double v = value_->get<double>();
  if (!std::isfinite(v)) Fail("expected a finite number");
  if (v < min || v > max)
    Fail("expected a number from " + Number(min) + " to " + Number(max) + ", found " + Number(v));
  return static_cast<float>(v);
}

std::int32_t DataNode::Int(std::int32_t min, std::int32_t max) const {
  if (!value_->is_number()) Fail("expected a whole number, found " + Describe());
  // Going through double lets 3.0 pass as 3 while 3.5 is refused; a double holds every 32-bit
  // integer exactly.
  const double v = value_->get<double>();
  if (std::floor(v) != v) Fail("expected a whole number, found " + Number(v));
  // Must come before the cast, since converting an out-of-range double to an integer is undefined.
  if (v < min || v > max)
    Fail("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
         Number(v));
  return static_cast<std::int32_t>(v);
}

bool DataNode::Bool() const {
  if (!value_->is_boolean()) Fail("expected true or false, found " + Describe());
  return value_->get<bool>();
}

std::string DataNode::String(bool allowEmpty) const {
  if (!value_->is_string()) Fail("expected a string, found " + Describe());
  std::string s = value_->get<std::string>();
  if (s.empty() && !allowEmpty) Fail("expected a non-empty string");
  return s;
}

Vec3 DataNode::Vector3() const {
  const auto items = Items(3, 3);
  return {items[0].Float(), items[1].Float(), items[2].Float()};
}

Vec2 DataNode::Vector2() const {
  const auto items = Items(2, 2);
  return {items[0].Float(), items[1].Float()};
}

Vec4 DataNode::Color() const {
  if (value_->is_string()) {
    const std::string s = value_->get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float channels[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each pass reads two digits after the '#': "#ff8000" gives 255/255 = 1, 128/255 = about
      // 0.502 and 0, and alpha keeps its initial 1.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
          ok = false;
        else
          channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) return {channels[0], channels[1], channels[2], channels[3]};
    }
    // Reached on a wrong length, a missing '#' or a bad digit; Fail throws, so a string does not
    // go on to the array form.
    Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + QuoteData(s));
  }
  if (value_->is_array()) {
    const auto items = Items(3, 4);
    // Starting from ones makes a three-element array opaque.
    Vec4 c(1.0f);
    for (std::size_t i = 0; i < items.size(); ++i) c[static_cast<int>(i)] = items[i].Float(0.0f, 1.0f);
    return c;
  }
  Fail("expected a colour (\"#rrggbb\" or [r, g, b]), found " + Describe());
}

// The limits apply to a value from the file only; the fallback is returned unchecked.
float DataNode::FloatOr(std::string_view key, float fallback, float min, float max) const {
  return Has(key) ? (*this)[key].Float(min, max) : fallback;
}

std::int32_t DataNode::IntOr(std::string_view key, std::int32_t fallback, std::int32_t min,
                             std::int32_t max) const {
  return Has(key) ? (*this)[key].Int(min, max) : fallback;
}

bool DataNode::BoolOr(std::string_view key, bool fallback) const {
  return Has(key) ? (*this)[key].Bool() : fallback;
}

std::string DataNode::StringOr(std::string_view key, std::string fallback) const {
  // An empty string in the file is returned as it is and does not trigger the fallback.
  return Has(key) ? (*this)[key].String(true) : fallback;
}

// ============================================================================ files

DataFile DataFile::Parse(std::string_view text, std::string shownName) {
  auto name = std::make_shared<const std::string>(std::move(shownName));
  try {
    // The last two arguments make the parser throw on errors and skip comments in the text.
    // Parsing finishes before `name` is moved, so the handlers below can still use it.
    auto json = std::make_unique<Json>(Json::parse(text.begin(), text.end(), nullptr, true, true));
    return DataFile(std::move(json), std::move(name));
  } catch (const Json::parse_error& e) {
    // The library's message carries the line and column ("syntax error while parsing ... at line 3, column
    // 7").
    std::string what = e.what();
    // Cuts the library's bracketed exception tag from the front of the message.
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    throw DataError(*name + ": not valid JSON: " + what);
  } catch (const Json::out_of_range&) {
    // A number too large for a double (1e999) is valid JSON text the library refuses to hold.
    throw DataError(*name + ": not valid JSON: a number is too large");
  }
}

DataFile DataFile::Load(const std::filesystem::path& file, std::string shownName) {
  if (shownName.empty()) shownName = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(shownName + ": cannot be read (" + file.string() + " is missing or not readable)");
  std::ostringstream text;
  // An empty file yields empty text here, which Parse then rejects as invalid JSON.
  text << in.rdbuf();
  return Parse(text.str(), std::move(shownName));
}

}  // namespace crumble::content
