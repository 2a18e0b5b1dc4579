#include "platform/desktop/TextLayout.h"

#include <algorithm>

#include "platform/desktop/ImGuiBackend.h"

namespace crumble::desktop {

namespace {

float Width(const ImFont& font, float size, std::string_view s) {
  return font.CalcTextSizeA(size, 1e9f, 0.0f, s.data(), s.data() + s.size()).x;
}

// Breaks `text` into lines no wider than `wrap` (a word wider than that gets a line of its own).
void Break(const ImFont& font, std::string_view text, float size, float wrap, TextLines& out) {
  out.lines.clear();
  out.widths.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    do {
      const char* cut = paragraph.empty()
                            ? paragraph.data()
                            : font.CalcWordWrapPositionA(size / font.FontSize, paragraph.data(),
                                                         paragraph.data() + paragraph.size(), wrap);
      // ImGui cuts a word wider than the line inside it ("214748364" over "7"); keep it whole on a
      // line of its own instead, and let the size shrink to fit it.
      const char* paragraphEnd = paragraph.data() + paragraph.size();
      if (cut > paragraph.data() && cut < paragraphEnd && *cut != ' ' && cut[-1] != ' ') {
        const char* space = cut;
        while (space > paragraph.data() && space[-1] != ' ') --space;
        if (space > paragraph.data()) {
          cut = space;  // the word goes to the next line whole
        } else {
          while (cut < paragraphEnd && *cut != ' ') ++cut;  // it starts the line: all of it here
        }
      }
      if (!paragraph.empty() && cut == paragraph.data()) cut = paragraph.data() + 1;  // always make progress
      std::string_view line = paragraph.substr(0, static_cast<std::size_t>(cut - paragraph.data()));
      paragraph.remove_prefix(line.size());
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
      out.lines.push_back(line);
      out.widths.push_back(Width(font, size, line));
    } while (!paragraph.empty());
    start = end + 1;
  }
  out.size = size;
  out.height = static_cast<float>(out.lines.size()) * size;
}

}  // namespace

TextLines LayoutText(const ImFont& font, std::string_view text, float size, ImVec2 box) {
  WantLabelGlyphs(text);
  TextLines out;
  for (int attempt = 0; attempt < 24; ++attempt) {
    Break(font, text, size, std::max(box.x, 1.0f), out);
    const float widest = out.widths.empty() ? 0.0f : *std::max_element(out.widths.begin(), out.widths.end());
    const bool fits = widest <= box.x + 0.5f && (out.height <= box.y + 0.5f || out.lines.size() == 1);
    if (fits || box.x <= 0.0f) break;
    // One line too wide: shrink it exactly; otherwise step down and break again.
    if (out.lines.size() == 1 && widest > 0.0f)
      size *= box.x / widest;
    else
      size *= 0.9f;
  }
  return out;
}

}  // namespace crumble::desktop
