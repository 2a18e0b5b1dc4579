// Every name the game may show draws in the label font: the atlas baked with NameGlyphRanges holds a
// glyph of its own (not the fallback) for each letter of names in each script the roster and the
// players use, and for the ellipsis that ends a cut name.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/desktop/ImGuiBackend.h"

namespace crumble::desktop {
namespace {

TEST(NameGlyphs, ANameInEachScriptHasEveryGlyphInTheAtlas) {
  if (!std::filesystem::exists(kLabelFontPath)) GTEST_SKIP() << "no " << kLabelFontPath << " here";
  ImFontAtlas atlas;
  ImFontConfig config;
  config.OversampleH = config.OversampleV = 1;
  ImFont* font = atlas.AddFontFromFileTTF(kLabelFontPath, 24.0f, &config, NameGlyphRanges());
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(atlas.Build());
  const std::u32string names[] = {
      U"Дмитрий",           // Cyrillic
      U"Ελένη",             // Greek
      U"Łukasz Żółć",       // Latin Extended-A
      U"Nguyễn Thị Hương",  // Vietnamese, with its horned letters
      U"Zoë Ångström…",     // Latin-1 and the ellipsis of a cut name
  };
  for (std::size_t n = 0; n < std::size(names); ++n) {
    SCOPED_TRACE(n);
    for (const char32_t c : names[n])
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace crumble::desktop
