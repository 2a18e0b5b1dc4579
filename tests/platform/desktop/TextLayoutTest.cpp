/*
 * Checks how LayoutText breaks a text into lines and picks its size for a given box, comparing
 * line count, size and measured widths with what the box allows. The fixture gives each test its
 * own ImGui context and default font. Most boxes are derived from the text's measured width, so
 * the cases do not hinge on the font's exact metrics.
 */
#include "platform/desktop/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace crumble::desktop {
namespace {

// ImGui's built-in font, with its atlas built: no GL needed to measure text.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    font_ = ImGui::GetIO().Fonts->AddFontDefault();
    ImGui::GetIO().Fonts->Build();
  }
  // The context owns the font atlas, so font_ dangles once it is destroyed.
  void TearDown() override { ImGui::DestroyContext(context_); }
  // The huge width limit and the zero wrap width keep s on one line, so this is its natural width.
  [[nodiscard]] float Width(const std::string& s, float size) const {
    return font_->CalcTextSizeA(size, 1e9f, 0.0f, s.c_str()).x;
  }
  ImGuiContext* context_ = nullptr;
  ImFont* font_ = nullptr;
};

TEST_F(TextLayoutTest, FitsInItsBoxAtTheLargestSizeThatFits) {
  const std::string text = "Do you like the game? Rate it!";
  const float one = Width(text, 20.0f);
  struct Case {
    const char* what;
    ImVec2 box;
    std::size_t lines;
    bool shrunk;
  } cases[] = {
      {"room to spare: one line at full size", {one + 10, 30}, 1, false},
      {"narrow but tall: wrapped at full size", {one * 0.6f, 100}, 2, false},
      {"narrow and short: one line, shrunk to the width", {one * 0.5f, 20}, 1, true},
  };
  for (const Case& c : cases) {
    const TextLines laid = LayoutText(*font_, text, 20.0f, c.box);
    EXPECT_EQ(laid.lines.size(), c.lines) << c.what;
    EXPECT_EQ(laid.size < 20.0f, c.shrunk) << c.what;
    for (float w : laid.widths) EXPECT_LE(w, c.box.x + 0.5f) << c.what;
    // Height is checked just for wrapped text, where the extra lines are what could overflow the
    // box.
    if (laid.lines.size() > 1) {
      EXPECT_LE(laid.height, c.box.y + 0.5f) << c.what;
    }
  }
}

TEST_F(TextLayoutTest, KeepsEveryWordAndHonoursLineBreaks) {
  const TextLines laid = LayoutText(*font_, "DAY 1\n100", 20.0f, ImVec2(500, 100));
  ASSERT_EQ(laid.lines.size(), 2u);
  EXPECT_EQ(laid.lines[0], "DAY 1");
  EXPECT_EQ(laid.lines[1], "100");
  // The box holds "one two" with 2 px to spare, so "three" has to start a new line.
  const TextLines wrapped =
      LayoutText(*font_, "one two three four", 20.0f, ImVec2(Width("one two", 20.0f) + 2, 200));
  // Joining with bars shows a lost word and a wrong break in one comparison.
  std::string joined;
  for (std::string_view l : wrapped.lines) joined += std::string(l) + "|";
  EXPECT_EQ(joined, "one two|three|four|");
}

TEST_F(TextLayoutTest, AWordTooWideForItsBoxShrinksWholeAndIsNeverCutInside) {
  // The money pill at the largest amount: two lines would fit its height, a cut number is wrong.
  const std::string money = "2147483647";
  // At 0.6 of the width measured at 64, the number fits on one line at a size of about 38.
  const ImVec2 box(Width(money, 64.0f) * 0.6f, 100.0f);
  const TextLines laid = LayoutText(*font_, money, 64.0f, box);
  ASSERT_EQ(laid.lines.size(), 1u);
  EXPECT_EQ(laid.lines[0], money);
  EXPECT_LE(laid.widths[0], box.x + 0.5f);
  const TextLines two = LayoutText(*font_, "GO 2147483647", 64.0f, ImVec2(box.x, 300.0f));
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_EQ(two.lines[1], money) << "the long word moves to its own line whole";
}

}  // namespace
}  // namespace crumble::desktop
