// Index
// [SECTION] The atlas and its image
// [SECTION] The file
// [SECTION] Build or read
#include "platform/desktop/FontAtlasCache.h"

#include <imgui_internal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/engine/Log.h"

namespace crumble::desktop {

namespace {

// Bounds no atlas of ours comes near; a file claiming more is damaged, whatever its checksum says.
constexpr int kLargestSide = 8192;
// ParsePayload holds each count in the file against these before resizing a vector to it, so a
// damaged count cannot ask for a huge allocation.
constexpr std::size_t kMostFonts = 16, kMostGlyphs = 0xFFFE, kMostRects = 1024, kLongestRecipe = 4096;

// The 16-bit fields are added as int, so the sums cannot wrap: 65535 + 65535 is 131070 and fails
// the test.
bool Within(const FontAtlasImage::Rect& r, int width, int height) {
  return r.x + r.width <= width && r.y + r.height <= height;
}

// A NaN fails these comparisons too, so it is refused along with values out of range.
bool Within01(float a, float b) {
  return a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] The atlas and its image
// ---------------------------------------------------------------------------------------------

FontAtlasImage ImageOfAtlas(const ImFontAtlas& atlas) {
  // Copies everything out, so the image stays valid after the atlas is cleared. Without held
  // pixels alpha stays empty, and RestoreAtlas refuses such an image.
  FontAtlasImage image;
  image.width = atlas.TexWidth;
  image.height = atlas.TexHeight;
  if (atlas.TexPixelsAlpha8)
    image.alpha.assign(atlas.TexPixelsAlpha8,
                       atlas.TexPixelsAlpha8 + static_cast<std::size_t>(atlas.TexWidth) * atlas.TexHeight);
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects)
    image.rects.push_back({r.X, r.Y, r.Width, r.Height});
  for (const ImFont* font : atlas.Fonts) {
    FontAtlasImage::Font& f = image.fonts.emplace_back();
    f.ascent = font->Ascent;
    f.descent = font->Descent;
    for (const ImFontGlyph& g : font->Glyphs)
      f.glyphs.push_back({g.Codepoint, g.Visible != 0, g.Colored != 0, g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1,
                          g.U0, g.V0, g.U1, g.V1});
  }
  return image;
}

// Works in two halves: every check that can refuse the image comes first, and only then are the
// texture and fonts replaced. A false return therefore leaves an atlas that BuildAtlasWithCache
// can still have ImGui bake.
bool RestoreAtlas(ImFontAtlas& atlas, const FontAtlasImage& image) {
  // One config a font, none merged: the only shape this cache knows how to fill.
  if (atlas.Locked || atlas.IsBuilt() || image.width <= 0 || image.height <= 0 ||
      image.alpha.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) ||
      static_cast<std::size_t>(atlas.Fonts.Size) != image.fonts.size() ||
      atlas.ConfigData.Size != atlas.Fonts.Size)
    return false;
  for (int i = 0; i < atlas.Fonts.Size; ++i)
    if (atlas.ConfigData[i].MergeMode || atlas.ConfigData[i].DstFont != atlas.Fonts[i]) return false;
  for (const FontAtlasImage::Font& f : image.fonts)
    for (const FontAtlasImage::Glyph& g : f.glyphs)
      if (g.codepoint > IM_UNICODE_CODEPOINT_MAX || !Within01(g.u0, g.v0) || !Within01(g.u1, g.v1))
        return false;
  for (const FontAtlasImage::Rect& r : image.rects)
    if (!Within(r, image.width, image.height)) return false;

  ImFontAtlasBuildInit(&atlas);  // registers ImGui's own rectangles, as Build does first
  // ImGui decides how many rectangles it wants and how large; the image supplies only their
  // places. With other sizes, what ImGui draws into them at the end could run over glyph pixels.
  if (static_cast<std::size_t>(atlas.CustomRects.Size) != image.rects.size()) return false;
  for (int i = 0; i < atlas.CustomRects.Size; ++i)
    if (atlas.CustomRects[i].Width != image.rects[i].width ||
        atlas.CustomRects[i].Height != image.rects[i].height)
      return false;

  atlas.ClearTexData();
  atlas.TexWidth = image.width;
  atlas.TexHeight = image.height;
  // Turns pixel positions into texture coordinates: in a texture 1024 wide, x = 512 becomes 0.5.
  // It must match the restored size before ImFontAtlasBuildFinish uses it.
  atlas.TexUvScale = ImVec2(1.0f / static_cast<float>(image.width), 1.0f / static_cast<float>(image.height));
  // The atlas owns this buffer and frees it through ImGui's allocator, so it has to come from
  // IM_ALLOC.
  atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(image.alpha.size()));
  std::memcpy(atlas.TexPixelsAlpha8, image.alpha.data(), image.alpha.size());
  for (int i = 0; i < atlas.CustomRects.Size; ++i) {
    atlas.CustomRects[i].X = image.rects[i].x;
    atlas.CustomRects[i].Y = image.rects[i].y;
  }
  for (int i = 0; i < atlas.Fonts.Size; ++i) {
    ImFont& font = *atlas.Fonts[i];
    const FontAtlasImage::Font& f = image.fonts[static_cast<std::size_t>(i)];
    // Resets the font's earlier output and sets its metrics, so it has to run before the first
    // AddGlyph.
    ImFontAtlasBuildSetupFont(&atlas, &font, &atlas.ConfigData[i], f.ascent, f.descent);
    font.Glyphs.reserve(static_cast<int>(f.glyphs.size()));
    for (const FontAtlasImage::Glyph& g : f.glyphs) {
      // A null config makes ImGui take the advance as it is; with the font's config, limits and
      // spacing already baked into the stored value would be applied a second time. The code point
      // check above keeps the cast to ImWchar from losing bits.
      font.AddGlyph(nullptr, static_cast<ImWchar>(g.codepoint), g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1,
                    g.v1, g.advanceX);
      // AddGlyph works out its own visibility and clears the colour flag, so both are put back
      // from the image afterwards.
      font.Glyphs.back().Visible = g.visible ? 1 : 0;
      font.Glyphs.back().Colored = g.colored ? 1 : 0;
    }
  }
  // ImGui's own rectangles are drawn again where they were, and every font's lookup tables made.
  ImFontAtlasBuildFinish(&atlas);
  return true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The file
// ---------------------------------------------------------------------------------------------
//
// Little-endian: the magic, a format number (u32), the recipe (u32 length, bytes), the payload's
// length (u64) and checksum (u64), then the payload: width, height (u32); the rectangles (u32
// count; x, y, width, height as u16); the fonts (u32 count; each ascent, descent (f32), u32 glyph
// count, each glyph a u32 code point, a flags byte (1 visible, 2 coloured) and nine f32: advance,
// x0 y0 x1 y1, u0 v0 u1 v1); the width × height coverage bytes.

namespace {

constexpr char kMagic[] = "crumble-font-atlas\n";
// Leaves out the terminating zero: 19 bytes go into the file.
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
// Raise this whenever the layout described above changes; ReadFontAtlasCache refuses any other
// number, and the atlas is baked anew.
constexpr std::uint32_t kFormat = 1;

// FNV-1a's multiply over 8-byte words (and the bytes left over): the atlas is two megabytes and
// start-up waits for this, so a word at a time.
std::uint64_t Checksum(const unsigned char* data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  std::size_t i = 0;
  // Twenty bytes, for example, take two rounds here and four single-byte rounds below. The result
  // differs from plain byte-wise FNV-1a, so changing the step makes existing files count as
  // damaged.
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // Copied because data + i need not be aligned for a 64-bit read: the payload starts wherever
    // the recipe ends.
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 0x100000001b3ULL;
  }
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ULL;
  return h;
}

class Writer {
 public:
  // The width of T is the width of the field in the file, so callers cast sizes and counts to a
  // fixed-width type first.
  template <class T>
  void Put(T value) {
    const auto at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
  }
  void PutBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<unsigned char> bytes;
};

// A bounds-checked cursor over bytes it does not own; the buffer must stay in place while the
// reader or a pointer from Take is in use.
class Reader {
 public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  bool Get(T& value) {
    // Compares with what is left rather than adding to at_. Since at_ never passes size_, the
    // subtraction cannot wrap, and a failed read moves nothing.
    if (size_ - at_ < sizeof(T)) return false;
    std::memcpy(&value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  // Gives a pointer into the buffer, not a copy, or null when fewer bytes remain. Even an enormous
  // length taken from a file is compared without overflow.
  const unsigned char* Take(std::size_t size) {
    if (size_ - at_ < size) return nullptr;
    const unsigned char* p = data_ + at_;
    at_ += size;
    return p;
  }
  [[nodiscard]] bool done() const { return at_ == size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Must write the fields in exactly the order ParsePayload reads them; a change to one needs the
// same change in the other and a new kFormat.
std::vector<unsigned char> Payload(const FontAtlasImage& image) {
  Writer w;
  // A glyph takes 41 bytes (4 + 1 + 9 × 4), so the extra 64 KiB holds about 1,600 of them before
  // the vector has to grow.
  w.bytes.reserve(image.alpha.size() + 64 * 1024);
  w.Put(static_cast<std::uint32_t>(image.width));
  w.Put(static_cast<std::uint32_t>(image.height));
  w.Put(static_cast<std::uint32_t>(image.rects.size()));
  for (const FontAtlasImage::Rect& r : image.rects) {
    w.Put(r.x);
    w.Put(r.y);
    w.Put(r.width);
    w.Put(r.height);
  }
  w.Put(static_cast<std::uint32_t>(image.fonts.size()));
  for (const FontAtlasImage::Font& f : image.fonts) {
    w.Put(f.ascent);
    w.Put(f.descent);
    w.Put(static_cast<std::uint32_t>(f.glyphs.size()));
    for (const FontAtlasImage::Glyph& g : f.glyphs) {
      w.Put(g.codepoint);
      // A glyph both visible and coloured is stored as 3.
      w.Put(static_cast<std::uint8_t>((g.visible ? 1 : 0) | (g.colored ? 2 : 0)));
      for (const float v : {g.advanceX, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1}) w.Put(v);
    }
  }
  w.PutBytes(image.alpha.data(), image.alpha.size());
  // A member of a local is not moved implicitly, so without std::move the megabytes would be
  // copied.
  return std::move(w.bytes);
}

// The image in the `size` bytes of `file` from `at`. Its pixels come last: `file` itself becomes them
// (moved to its front, the rest cut off), so start-up makes no second copy of megabytes of coverage.
std::optional<FontAtlasImage> ParsePayload(std::vector<unsigned char>& file, std::size_t at,
                                           std::size_t size) {
  // The reader points into file, so file must not be resized or moved until the last read is done.
  Reader r(file.data() + at, size);
  FontAtlasImage image;
  std::uint32_t width = 0, height = 0, rects = 0, fonts = 0;
  // The sides are bounded while still unsigned, which keeps the casts to int and the later width ×
  // height product in range.
  if (!r.Get(width) || !r.Get(height) || width == 0 || height == 0 || width > kLargestSide ||
      height > kLargestSide || !r.Get(rects) || rects > kMostRects)
    return std::nullopt;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rects.resize(rects);
  for (FontAtlasImage::Rect& rect : image.rects)
    if (!r.Get(rect.x) || !r.Get(rect.y) || !r.Get(rect.width) || !r.Get(rect.height)) return std::nullopt;
  if (!r.Get(fonts) || fonts > kMostFonts) return std::nullopt;
  image.fonts.resize(fonts);
  for (FontAtlasImage::Font& f : image.fonts) {
    std::uint32_t glyphs = 0;
    if (!r.Get(f.ascent) || !r.Get(f.descent) || !r.Get(glyphs) || glyphs > kMostGlyphs) return std::nullopt;
    f.glyphs.resize(glyphs);
    for (FontAtlasImage::Glyph& g : f.glyphs) {
      std::uint8_t flags = 0;
      if (!r.Get(g.codepoint) || !r.Get(flags)) return std::nullopt;
      g.visible = (flags & 1) != 0;
      g.colored = (flags & 2) != 0;
      for (float* v : {&g.advanceX, &g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1})
        if (!r.Get(*v)) return std::nullopt;
    }
  }
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const unsigned char* alpha = r.Take(pixels);
  // Bytes left over after the pixels mean the counts do not describe this payload, so it is
  // refused as well.
  if (!alpha || !r.done()) return std::nullopt;
  // Source and destination overlap when the pixels are longer than what precedes them, so this is
  // memmove, not memcpy. The shrinking resize then keeps the same allocation.
  std::memmove(file.data(), alpha, pixels);
  file.resize(pixels);
  image.alpha = std::move(file);
  return image;
}

}  // namespace

// Checks from cheap to costly: size, magic, format, recipe, lengths, checksum, and last the
// payload's contents. A file left by another version is thus turned away by its recipe before any
// checksumming.
std::optional<FontAtlasImage> ReadFontAtlasCache(const std::filesystem::path& file,
                                                 const std::string& recipe) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;  // none yet: the first launch of this version
  const auto refuse = [&file](const char* why) -> std::optional<FontAtlasImage> {
    Log("desktop: the font cache " + file.string() + " " + why + "; the font atlas is built again");
    return std::nullopt;
  };
  // The largest texture, 64 MiB of coverage, plus the longest recipe, 64 bytes for the fixed
  // header fields (43 are used) and 4 MiB for glyphs and rectangles. Tested before the buffer is
  // allocated.
  constexpr std::size_t kLargestFile = 64 + kLongestRecipe + kLargestSide * kLargestSide + 4 * 1024 * 1024;
  if (size > kLargestFile) return refuse("is too large to be one");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return refuse("cannot be read");
  Reader r(bytes.data(), bytes.size());
  const unsigned char* magic = r.Take(kMagicSize);
  std::uint32_t format = 0, recipeSize = 0;
  if (!magic || std::memcmp(magic, kMagic, kMagicSize) != 0 || !r.Get(format)) return refuse("is not one");
  if (format != kFormat || !r.Get(recipeSize) || recipeSize > kLongestRecipe)
    return refuse("is of another format");
  const unsigned char* storedRecipe = r.Take(recipeSize);
  if (!storedRecipe) return refuse("is cut short");
  if (std::string(reinterpret_cast<const char*>(storedRecipe), recipeSize) != recipe)
    return refuse("was made for another version or font");
  std::uint64_t payloadSize = 0, checksum = 0;
  if (!r.Get(payloadSize) || !r.Get(checksum)) return refuse("is cut short");
  const unsigned char* payload = r.Take(static_cast<std::size_t>(payloadSize));
  if (!payload || !r.done()) return refuse("is not the length it says");
  // Has to come before ParsePayload, which overwrites the buffer with the pixels.
  if (Checksum(payload, static_cast<std::size_t>(payloadSize)) != checksum) return refuse("is damaged");
  // Passes an offset rather than the pointer because ParsePayload takes over the vector itself.
  // With a 10-byte recipe the payload starts at 19 + 4 + 4 + 10 + 8 + 8 = 53.
  std::optional<FontAtlasImage> image = ParsePayload(bytes, static_cast<std::size_t>(payload - bytes.data()),
                                                     static_cast<std::size_t>(payloadSize));
  if (!image) return refuse("is damaged");
  return image;
}

// The header is built in w and the payload written after it as a separate block, so the pixels are
// not copied again into one buffer.
bool WriteFontAtlasCache(const std::filesystem::path& file, const std::string& recipe,
                         const FontAtlasImage& image) {
  const std::vector<unsigned char> payload = Payload(image);
  Writer w;
  w.PutBytes(kMagic, kMagicSize);
  w.Put(kFormat);
  w.Put(static_cast<std::uint32_t>(recipe.size()));
  w.PutBytes(recipe.data(), recipe.size());
  w.Put(static_cast<std::uint64_t>(payload.size()));
  w.Put(Checksum(payload.data(), payload.size()));

  std::error_code ec;
  // The result is not looked at here: if the folder is missing, opening the temporary file fails
  // and is reported below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // A name of this process's own: two games starting at once each write whole files.
  std::filesystem::path temporary = file;
  // The suffix is added to the full path, so the temporary file sits in the same folder and the
  // rename stays within one file system.
  temporary += ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    // Pushes buffered bytes out so that a full disk shows in the stream's state before it is
    // tested; the destructor would not report it. The enclosing block closes the file before the
    // rename.
    out.flush();
    if (!out) {
      Log("desktop: cannot write the font cache " + temporary.string() + "; the next launch builds it again");
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // Logged before the remove below, which overwrites ec.
    Log("desktop: cannot replace the font cache " + file.string() + " (" + ec.message() + ")");
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Build or read
// ---------------------------------------------------------------------------------------------

AtlasSource BuildAtlasWithCache(ImFontAtlas& atlas, const std::filesystem::path& file,
                                const std::string& recipe, const std::function<void(ImFontAtlas&)>& finish) {
  // A restored atlas returns without calling finish, because the stored image was taken after
  // finish had run. The recipe must therefore change whenever finish would do something different,
  // or the old pixels come back.
  if (!file.empty()) {
    if (const std::optional<FontAtlasImage> image = ReadFontAtlasCache(file, recipe)) {
      if (RestoreAtlas(atlas, *image)) return AtlasSource::Cache;
      Log("desktop: the font cache " + file.string() +
          " does not fit this font; the font atlas is built again");
    }
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Bakes the atlas if it is not built yet, which also covers the case where RestoreAtlas has just
  // refused the image.
  atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
  if (finish) finish(atlas);
  // The result is ignored on purpose: the atlas in memory is complete, and a failed write only
  // means baking again at the next launch.
  if (!file.empty() && pixels) WriteFontAtlasCache(file, recipe, ImageOfAtlas(atlas));
  return AtlasSource::Built;
}

}  // namespace crumble::desktop
