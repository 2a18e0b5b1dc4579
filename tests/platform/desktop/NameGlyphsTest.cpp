// Every name the game may show draws in the label font: the atlas baked with NameGlyphRanges holds a
// glyph of its own (not the fallback) for each letter of names in each script the roster and the
// players use, and for the ellipsis that ends a cut name. The backend starts with the game's own
// letters and adds a name's when a text asks for them (the window test needs a display, as under
// Xvfb; skipped without).

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/ImGuiBackend.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

bool HasGlyph(const ImFont& font, char32_t c) {
  return font.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

TEST(NameGlyphs, TheBackendAddsANamesLettersToTheSameFontsAtTheNextFrame) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  if (!std::filesystem::exists(kLabelFontPath)) GTEST_SKIP() << "no " << kLabelFontPath << " here";
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverLeaks;  // the GL driver's own, kept for the process's life
#endif
  DesktopWindow window("test", 64, 48, false, true);
  ASSERT_TRUE(window.ok()) << window.error();
  ImGuiBackend backend;
  const LabelFont font = backend.labelFont();  // a copy, as the UI keeps one
  ASSERT_NE(font.face, nullptr);
  ASSERT_NE(font.outline, nullptr);
  const auto frame = [&backend] {
    backend.NewFrame(64, 48, 1.0f / 60.0f);
    backend.Render();
  };
  frame();
  EXPECT_TRUE(HasGlyph(*font.face, U'A'));
  EXPECT_TRUE(HasGlyph(*font.face, U'…'));
  EXPECT_FALSE(HasGlyph(*font.face, U'Д')) << "a name's letters are not baked until asked for";

  WantLabelGlyphs("Дмитрий, Ελένη, Nguyễn");
  EXPECT_FALSE(HasGlyph(*font.face, U'Д')) << "not in the middle of a frame";
  frame();
  for (const char32_t c : std::u32string(U"ДмитрийΕλένηNguyễnA…")) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(HasGlyph(*font.face, c));
    EXPECT_TRUE(HasGlyph(*font.outline, c));
  }
  // Thickened again: the outline's glyph is wider than the face's by the outline on each side.
  const ImFontGlyph* face = font.face->FindGlyphNoFallback(static_cast<ImWchar>(U'Д'));
  const ImFontGlyph* outline = font.outline->FindGlyphNoFallback(static_cast<ImWchar>(U'Д'));
  ASSERT_TRUE(face && outline);
  EXPECT_NEAR((outline->X1 - outline->X0) - (face->X1 - face->X0), 2.0f * font.outlineRadius, 1.0f);

  // A letter outside every name range, or one asked for again, bakes nothing more.
  const int glyphs = font.face->Glyphs.Size;
  WantLabelGlyphs("Дми 中");
  frame();
  EXPECT_EQ(font.face->Glyphs.Size, glyphs);
  EXPECT_FALSE(HasGlyph(*font.face, U'中'));
}

}  // namespace
}  // namespace crumble::desktop
