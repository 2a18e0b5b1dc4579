// SvgWriter: a small writer of SVG pictures (charts for the balance report). Elements nest as they
// are opened and closed; text and attribute values are escaped, numbers written in a fixed,
// locale-independent form, so one input gives the same bytes every time.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crumble::app {

class SvgWriter {
 public:
  using Attributes = std::initializer_list<std::pair<std::string_view, std::string>>;

  SvgWriter(double width, double height);

  // <name attributes...> ... </name>
  void Open(std::string_view name, Attributes attributes = {});
  void Close();
  // <name attributes.../>
  void Empty(std::string_view name, Attributes attributes);
  // <text attributes...>content</text>
  void Text(Attributes attributes, std::string_view content);

  // The whole document, every open element closed.
  [[nodiscard]] std::string Finish();

  // A number with at most two decimals, no trailing zeros ("12.5", "3", "-0.25").
  [[nodiscard]] static std::string Number(double value);
  [[nodiscard]] static std::string Escape(std::string_view text);

 private:
  void Tag(std::string_view name, Attributes attributes);
  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace crumble::app
