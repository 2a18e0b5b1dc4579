/*
 * Turns a window placement into one line of JSON and back. Reading fills a local struct and
 * returns it only when position, size and fullscreen flag have all passed; the render scale is
 * judged last and can fail alone. Writing goes to a sibling file ending in ".new", which is then
 * renamed.
 */
#include "platform/desktop/WindowPlacement.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/desktop/SceneTarget.h"
#include "platform/engine/Log.h"

namespace crumble::desktop {

namespace {

// Sides a window can sensibly have, and places far enough out to cover any arrangement of screens.
constexpr int kSmallestSide = 64, kLargestSide = 16384, kFarthest = 65536;

// Needs j to be an object. The range is tested on the wide value before narrowing, and out stays
// untouched on failure; 540.0 is refused because it parses as a float.
bool ReadInt(const nlohmann::json& j, const char* key, int lowest, int highest, int& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  const auto v = it->get<long long>();
  if (v < lowest || v > highest) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Malformed or empty text yields a discarded value instead of an exception; it is no object, so
  // the check below rejects it.
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  WindowPlacement p;
  const auto fullscreen = j.is_object() ? j.find("fullscreen") : j.end();
  if (!j.is_object() || !ReadInt(j, "x", -kFarthest, kFarthest, p.x) ||
      !ReadInt(j, "y", -kFarthest, kFarthest, p.y) ||
      !ReadInt(j, "width", kSmallestSide, kLargestSide, p.width) ||
      !ReadInt(j, "height", kSmallestSide, kLargestSide, p.height) || fullscreen == j.end() ||
      !fullscreen->is_boolean()) {
    Log("desktop: " + file.string() + " is not a window placement; the window opens at its default");
    return std::nullopt;
  }
  p.fullscreen = fullscreen->get<bool>();
  if (const auto scale = j.find("renderScale"); scale != j.end()) {
    const double v = scale->is_number() ? scale->get<double>() : -1.0;
    if (v >= kSmallestRenderScale && v <= 1.0)
      p.renderScale = static_cast<float>(v);
    else
      Log("desktop: " + file.string() +
          ": renderScale is not from 0.25 to 1; the scale is chosen for the window");
  }
  return p;
}

bool WriteWindowPlacement(const std::filesystem::path& file, const WindowPlacement& p) {
  nlohmann::json j = {
      {"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}, {"fullscreen", p.fullscreen}};
  // Rounding as a double keeps the text short: 0.7f widens to about 0.69999999 and is stored as
  // 0.7. Zero is left out, so reading gives automatic again.
  if (p.renderScale > 0) j["renderScale"] = std::round(static_cast<double>(p.renderScale) * 1000.0) / 1000.0;
  std::filesystem::path temporary = file;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << j.dump() << "\n";
    // Pushes buffered bytes out now, so that a write error shows in the test below.
    out.flush();
    if (!out) {
      Log("desktop: cannot write " + temporary.string() + "; the window's placement is not kept");
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    Log("desktop: cannot replace " + file.string() + " (" + ec.message() +
        "); the window's placement is not kept");
    // Reuses ec, so the rename's message has to be logged first.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace crumble::desktop
