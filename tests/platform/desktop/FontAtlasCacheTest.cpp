// The label font's atlas kept between launches: a launch after the first reads back exactly the atlas
// the first one built (pixels, quads, ImGui's own rectangles and lookups), and a cache file that is
// damaged, stale or does not fit is never believed: the atlas is built again and the file rewritten.
#include "platform/desktop/FontAtlasCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace crumble::desktop {
namespace {

namespace fs = std::filesystem;

// Twenty characters long, and the length matters: the second test counts it into the offset of the
// payload length, and the stale recipe there differs from it in the last character alone.
constexpr const char* kRecipe = "test font, version 1";

// Two fonts as the game has them (a face and its outline copy, in an atlas only as tall as they fill);
// the work after the build stands for the outline's thickening: it changes pixels and the second
// font's quads.
void AddFonts(ImFontAtlas& atlas) {
  // Set before the build, because ImGui otherwise rounds the texture's height up to a power of two
  // and the first test's check of an unrounded height would fail.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas.AddFontDefault();
  atlas.AddFontDefault();
}

// Needs a built atlas with its pixels in memory and two fonts. Running it twice shows: the second
// pass undoes the pixel changes but widens each visible quad again, so an atlas read from the
// cache and then worked on once more would not match the reference.
void AfterBuild(ImFontAtlas& atlas) {
  for (ImFontGlyph& g : atlas.Fonts[1]->Glyphs) {
    if (!g.Visible) continue;
    // Turns the texture coordinate back into a whole pixel, adding a half so that a float just
    // under the true value does not truncate to the pixel before: at width 512, a U0 of 0.25 gives
    // 128.5 and so column 128.
    const int x = static_cast<int>(g.U0 * static_cast<float>(atlas.TexWidth) + 0.5f);
    const int y = static_cast<int>(g.V0 * static_cast<float>(atlas.TexHeight) + 0.5f);
    atlas.TexPixelsAlpha8[static_cast<std::size_t>(y) * atlas.TexWidth + x] ^= 0x55;
    g.X0 -= 1.0f;
    g.X1 += 1.0f;
  }
}

// A file that cannot be opened reads as no bytes at all, not as an error.
std::vector<char> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of this statement and the next
// reader finds the whole file.
void WriteBytes(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares floats exactly, since a read-back must lose nothing. Sizes are asserted before the
// loops and memory compares that rely on them. A failed ASSERT leaves only this helper, and the
// calling test runs on. Both atlases must still hold their pixels.
void ExpectSameAtlas(const ImFontAtlas& got, const ImFontAtlas& want) {
  const FontAtlasImage a = ImageOfAtlas(got), b = ImageOfAtlas(want);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_TRUE(a.alpha == b.alpha) << "the pixels differ";
  ASSERT_EQ(a.rects.size(), b.rects.size());
  for (std::size_t i = 0; i < a.rects.size(); ++i) {
    EXPECT_EQ(a.rects[i].x, b.rects[i].x);
    EXPECT_EQ(a.rects[i].y, b.rects[i].y);
  }
  EXPECT_EQ(got.TexUvWhitePixel.x, want.TexUvWhitePixel.x);
  EXPECT_EQ(got.TexUvWhitePixel.y, want.TexUvWhitePixel.y);
  EXPECT_EQ(std::memcmp(got.TexUvLines, want.TexUvLines, sizeof got.TexUvLines), 0);
  ASSERT_EQ(got.Fonts.Size, want.Fonts.Size);
  for (int f = 0; f < got.Fonts.Size; ++f) {
    SCOPED_TRACE("font " + std::to_string(f));
    const ImFont& x = *got.Fonts[f];
    const ImFont& y = *want.Fonts[f];
    EXPECT_EQ(x.FontSize, y.FontSize);
    EXPECT_EQ(x.Ascent, y.Ascent);
    EXPECT_EQ(x.Descent, y.Descent);
    EXPECT_EQ(x.FallbackChar, y.FallbackChar);
    EXPECT_EQ(x.EllipsisChar, y.EllipsisChar);
    EXPECT_EQ(x.DotChar, y.DotChar);
    EXPECT_EQ(x.FallbackAdvanceX, y.FallbackAdvanceX);
    ASSERT_EQ(x.Glyphs.Size, y.Glyphs.Size);
    EXPECT_EQ(std::memcmp(x.Glyphs.Data, y.Glyphs.Data, sizeof(ImFontGlyph) * x.Glyphs.Size), 0)
        << "the glyphs differ";
    ASSERT_EQ(x.IndexAdvanceX.Size, y.IndexAdvanceX.Size);
    EXPECT_EQ(std::memcmp(x.IndexAdvanceX.Data, y.IndexAdvanceX.Data, sizeof(float) * x.IndexAdvanceX.Size),
              0);
    ASSERT_EQ(x.IndexLookup.Size, y.IndexLookup.Size);
    EXPECT_EQ(std::memcmp(x.IndexLookup.Data, y.IndexLookup.Data, sizeof(ImWchar) * x.IndexLookup.Size), 0);
  }
}

// Each test gets a fresh fixture, and so its own reference atlas, build count and empty folder.
// The reference is built without the cache, which makes it an independent measure for atlases that
// were built through the cache and for those read from it.
class FontAtlasCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("crumble_font_cache_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    AddFonts(reference_);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Called for its side effect: ImGui builds the atlas when the pixels are first asked for. The
    // returned pointer and size go unused, but AfterBuild needs the pixels to exist.
    reference_.GetTexDataAsAlpha8(&pixels, &w, &h);
    AfterBuild(reference_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh atlas built by way of the cache file; counts the builds done.
  AtlasSource Build(ImFontAtlas& atlas, const std::string& recipe = kRecipe) {
    AddFonts(atlas);
    // The callback counts and does the work after the build together, so builds_ tells whether
    // that work ran for this atlas or came out of the file.
    return BuildAtlasWithCache(atlas, file(), recipe, [this](ImFontAtlas& a) {
      ++builds_;
      AfterBuild(a);
    });
  }
  // SetUp makes dir_ but not the "cache" folder inside it, which leaves that to the code under
  // test and lets the last test put a plain file in its place.
  [[nodiscard]] fs::path file() const { return dir_ / "cache" / "label-font.atlas"; }

  fs::path dir_;
  ImFontAtlas reference_;
  int builds_ = 0;
};

TEST_F(FontAtlasCacheTest, TheFirstLaunchBuildsAndKeepsTheAtlasTheNextReadsTheSameBack) {
  // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
  ASSERT_NE(reference_.TexHeight & (reference_.TexHeight - 1), 0) << "a height no power of two rounds to";
  ImFontAtlas first, second;
  EXPECT_EQ(Build(first), AtlasSource::Built);
  ExpectSameAtlas(first, reference_);
  ASSERT_TRUE(fs::exists(file())) << "the cache folder is made as needed";
  // Counts the entries in the cache folder; the single one allowed is the cache file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1)
      << "no temporary left";
  EXPECT_EQ(Build(second), AtlasSource::Cache);
  EXPECT_EQ(builds_, 1) << "the work after the build is in the file, not done again";
  EXPECT_TRUE(second.IsBuilt());
  ExpectSameAtlas(second, reference_);
  // Must come after the comparison, which still reads the pixels that this frees.
  second.ClearTexData();
  second.ClearInputData();  // as the game does after the upload: the glyphs stay usable
  EXPECT_NE(second.Fonts[0]->FindGlyphNoFallback('A'), nullptr);
}

TEST_F(FontAtlasCacheTest, ADamagedStaleOrUnfittingCacheIsBuiltAgainAndWrittenAnew) {
  const std::string recipe = kRecipe;
  // Where the payload's length sits: after the magic, the format and the recipe with its length.
  const std::size_t lengthAt = std::strlen("crumble-font-atlas\n") + 4 + 4 + recipe.size();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  // Wraps a change to the raw bytes. The change is captured by value because the returned lambda
  // outlives the parameter it came from.
  const auto edit = [](const std::function<void(std::vector<char>&)>& change) {
    return [change](const fs::path& f) {
      std::vector<char> bytes = ReadBytes(f);
      change(bytes);
      WriteBytes(f, bytes);
    };
  };
  // Changes the decoded image and saves it with the regular writer under the right recipe, so the
  // file is well formed and only its values can give it away.
  const auto doctored = [](const std::function<void(FontAtlasImage&)>& change) {
    return [change](const fs::path& f) {
      std::optional<FontAtlasImage> image = ReadFontAtlasCache(f, kRecipe);
      ASSERT_TRUE(image);
      change(*image);
      ASSERT_TRUE(WriteFontAtlasCache(f, kRecipe, *image));
    };
  };
  const Case cases[] = {
      {"empty", edit([](std::vector<char>& b) { b.clear(); })},
      {"cut short in its pixels", edit([](std::vector<char>& b) { b.resize(b.size() - 100); })},
      {"cut short in its header", edit([](std::vector<char>& b) { b.resize(20); })},
      {"longer than it says", edit([](std::vector<char>& b) { b.push_back('x'); })},
      {"a pixel changed", edit([](std::vector<char>& b) { b[b.size() - 7] ^= 0x10; })},
      {"a glyph changed", edit([lengthAt](std::vector<char>& b) { b[lengthAt + 16 + 60] ^= 0x01; })},
      {"a payload length past its end",
       edit([lengthAt](std::vector<char>& b) { std::memset(b.data() + lengthAt, 0x7F, 8); })},
      {"not a cache", edit([](std::vector<char>& b) { b.assign(4096, 'a'); })},
      {"another format", edit([](std::vector<char>& b) { b[std::strlen("crumble-font-atlas\n")] = 9; })},
      {"made for another version",
       [](const fs::path& f) {
         // As long as the right recipe, so a comparison of lengths alone would not tell the two
         // apart.
         ASSERT_TRUE(WriteFontAtlasCache(f, "test font, version 0", FontAtlasImage()));
       }},
      {"one font fewer", doctored([](FontAtlasImage& i) { i.fonts.pop_back(); })},
      {"a rectangle outside the texture", doctored([](FontAtlasImage& i) { i.rects[0].x = 0xFFF0; })},
      {"a glyph outside the texture", doctored([](FontAtlasImage& i) { i.fonts[0].glyphs[3].u1 = 1.5f; })},
      {"its pixels not the size it says", doctored([](FontAtlasImage& i) { i.height /= 2; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Leaves a good file to damage, built in the first round and normally read back in later
      // ones, as each round ends with a valid cache.
      ImFontAtlas made;
      Build(made);
    }
    c.damage(file());
    // Capture and count start after the preparation, so what they hold comes from meeting the
    // damaged file.
    LogCapture log;
    builds_ = 0;
    ImFontAtlas atlas;
    EXPECT_EQ(Build(atlas), AtlasSource::Built);
    EXPECT_EQ(builds_, 1);
    ExpectSameAtlas(atlas, reference_);
    bool said = false;
    for (const std::string& line : log.lines()) said = said || line.find("font cache") != std::string::npos;
    EXPECT_TRUE(said) << "the log says the cache was set aside";
    // A third atlas shows that the rebuild also replaced the file, with contents that match the
    // reference.
    ImFontAtlas again;
    EXPECT_EQ(Build(again), AtlasSource::Cache) << "the file was written anew";
    ExpectSameAtlas(again, reference_);
  }
}

TEST_F(FontAtlasCacheTest, ACacheThatCannotBeWrittenCostsOnlyTheBuild) {
  // With a plain file of that name in the way, the cache's folder cannot be created and nothing
  // can be saved.
  std::ofstream(dir_ / "cache") << "a file where the folder should be";
  LogCapture log;
  ImFontAtlas atlas, next;
  EXPECT_EQ(Build(atlas), AtlasSource::Built);
  ExpectSameAtlas(atlas, reference_);
  // The second build finds no cache either, so it must build again and still succeed.
  EXPECT_EQ(Build(next), AtlasSource::Built);
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace crumble::desktop
