// TextLayout: fits a UI label into its rectangle. Lines break at '\n' and, where a line is wider
// than the box, between words; when the lines still do not fit (too many, or one word too wide) the
// size shrinks until they do, so a label never spills out of its box.
// Units: pixels. The font must have its atlas built (ImGuiBackend does it).
#pragma once

#include <imgui.h>

#include <string_view>
#include <vector>

namespace crumble::desktop {

struct TextLines {
  float size = 0.0f;                    // the font size the lines are laid out at
  std::vector<std::string_view> lines;  // views into the laid-out text
  std::vector<float> widths;            // each line's width
  float height = 0.0f;                  // all lines together
};

[[nodiscard]] TextLines LayoutText(const ImFont& font, std::string_view text, float size, ImVec2 box);

}  // namespace crumble::desktop
