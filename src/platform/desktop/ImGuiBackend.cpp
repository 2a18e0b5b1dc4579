// Index
// [SECTION] Set-up
// [SECTION] Input
// [SECTION] Rendering
#include "platform/desktop/ImGuiBackend.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/FontAtlasCache.h"
#include "platform/engine/Log.h"

namespace crumble::desktop {

// ---------------------------------------------------------------------------------------------
// [SECTION] Set-up
// ---------------------------------------------------------------------------------------------
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The plain colours' commands (kPlainColorTexture): the texture would give 1 at the white pixel their
// vertices name, so the colour is the vertices' own without reading it.
const char* kPlainFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kFontPath = kLabelFontPath;
constexpr float kFontPixels = 72.0f;
constexpr int kOutlineRadius = 5;  // atlas pixels the outline glyphs are thickened by

}  // namespace

const ImWchar* NameGlyphRanges() noexcept {
  static const ImWchar kRanges[] = {
      0x0020, 0x00FF,  // Basic Latin, Latin-1
      0x0100, 0x017F,  // Latin Extended-A (Łukasz, Dvořák, Şahin)
      0x01A0, 0x01B0,  // the horned O and U of Vietnamese
      0x0370, 0x03FF,  // Greek
      0x0400, 0x04FF,  // Cyrillic
      0x1EA0, 0x1EF9,  // Vietnamese (Nguyễn)
      0x2010, 0x2027,  // dashes, quotes, the ellipsis of a cut name
      0x2030, 0x203A, 0,
  };
  return kRanges;
}

const ImWchar* LabelGlyphRanges() noexcept {
  static const ImWchar kRanges[] = {
      0x0020, 0x00FF,  // Basic Latin, Latin-1
      0x2010, 0x2027,  // dashes, quotes, the ellipsis of a cut name
      0x2030, 0x203A, 0,
  };
  return kRanges;
}

namespace {

bool InRanges(const ImWchar* ranges, ImWchar c) {
  for (; ranges[0]; ranges += 2)
    if (c >= ranges[0] && c <= ranges[1]) return true;
  return false;
}

// Thickens every glyph of `font` in the atlas by `radius` pixels (a round, anti-aliased dilation
// of its coverage) and widens its quads to match. The atlas must have been packed with at least
// 2 × radius + 1 pixels between glyphs, so the thickened glyphs do not run into each other.
void ThickenGlyphs(ImFont& font, unsigned char* alpha, int width, int height, int radius) {
  struct Tap {
    int dx, dy;
    float weight;
  };
  std::vector<Tap> disc;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const float w = std::clamp(
          static_cast<float>(radius) + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
      if (w > 0.0f) disc.push_back({dx, dy, w});
    }
  std::vector<float> out;
  for (ImFontGlyph& g : font.Glyphs) {
    if (!g.Visible) continue;
    const int x0 = static_cast<int>(std::lround(g.U0 * static_cast<float>(width)));
    const int y0 = static_cast<int>(std::lround(g.V0 * static_cast<float>(height)));
    const int x1 = static_cast<int>(std::lround(g.U1 * static_cast<float>(width)));
    const int y1 = static_cast<int>(std::lround(g.V1 * static_cast<float>(height)));
    const int ex0 = std::max(0, x0 - radius), ey0 = std::max(0, y0 - radius);
    const int ex1 = std::min(width, x1 + radius), ey1 = std::min(height, y1 + radius);
    const int ew = ex1 - ex0, eh = ey1 - ey0;
    if (ew <= 0 || eh <= 0) continue;
    out.assign(static_cast<std::size_t>(ew * eh), 0.0f);
    const auto full = [&](int x, int y) {
      return x >= x0 && x < x1 && y >= y0 && y < y1 && alpha[static_cast<std::size_t>(y) * width + x] == 255;
    };
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const float a = alpha[static_cast<std::size_t>(y) * width + x] / 255.0f;
        if (a <= 0.0f) continue;
        // Inside a stroke (covered, and so are its eight neighbours) a pixel adds nothing past itself:
        // whatever else it reaches, a covered neighbour one step nearer reaches at least as strongly.
        // Most of a large glyph is inside, and start-up waits for this.
        if (full(x, y) && full(x - 1, y - 1) && full(x, y - 1) && full(x + 1, y - 1) && full(x - 1, y) &&
            full(x + 1, y) && full(x - 1, y + 1) && full(x, y + 1) && full(x + 1, y + 1)) {
          out[static_cast<std::size_t>((y - ey0) * ew + (x - ex0))] = 1.0f;
          continue;
        }
        for (const Tap& t : disc) {
          const int tx = x + t.dx - ex0, ty = y + t.dy - ey0;
          if (tx < 0 || ty < 0 || tx >= ew || ty >= eh) continue;
          float& o = out[static_cast<std::size_t>(ty * ew + tx)];
          o = std::max(o, a * t.weight);
        }
      }
    for (int y = 0; y < eh; ++y)
      for (int x = 0; x < ew; ++x) {
        alpha[static_cast<std::size_t>(y + ey0) * width + (x + ex0)] =
            static_cast<unsigned char>(std::lround(out[static_cast<std::size_t>(y * ew + x)] * 255.0f));
      }
    // The quad grows by what the texture rectangle grew (one atlas pixel is one font pixel).
    g.X0 -= static_cast<float>(x0 - ex0);
    g.Y0 -= static_cast<float>(y0 - ey0);
    g.X1 += static_cast<float>(ex1 - x1);
    g.Y1 += static_cast<float>(ey1 - y1);
    g.U0 = static_cast<float>(ex0) / static_cast<float>(width);
    g.V0 = static_cast<float>(ey0) / static_cast<float>(height);
    g.U1 = static_cast<float>(ex1) / static_cast<float>(width);
    g.V1 = static_cast<float>(ey1) / static_cast<float>(height);
  }
}

// Everything the label font's atlas is made from: a cache made from anything else is stale.
std::string LabelFontRecipe(const std::string& version) {
  std::error_code ec;
  const auto bytes = static_cast<unsigned long long>(std::filesystem::file_size(kFontPath, ec));
  // The file clock's count is 128 bits wide in some standard libraries (the browser's).
  const auto changed =
      static_cast<long long>(std::filesystem::last_write_time(kFontPath, ec).time_since_epoch().count());
#ifdef __EMSCRIPTEN__
  // The page's font and its baked atlas come in one data package, made together; the font's file time
  // there is the moment the page loaded it.
  (void)changed;
  const std::string when = "bundled";
#else
  const std::string when = "changed " + std::to_string(changed);
#endif
  std::string recipe = "crumble " + version + "; imgui " IMGUI_VERSION "; " + kFontPath + " " +
                       std::to_string(bytes) + " bytes, " + when + "; " + std::to_string(kFontPixels) +
                       " px, outline " + std::to_string(kOutlineRadius) + ", rows as packed; glyphs";
  // Appended rather than " " + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  for (const ImWchar* r = LabelGlyphRanges(); *r; ++r) recipe.append(" ").append(std::to_string(*r));
  return recipe;
}

}  // namespace

LabelFontFaces BakeLabelFont(ImFontAtlas& atlas, const FontCache& fontCache) {
  LabelFontFaces faces;
  if (std::filesystem::exists(kFontPath)) {
    ImFontConfig config;
    config.OversampleH = 1;  // large glyphs need no oversampling, and the atlas stays small
    config.OversampleV = 1;
    faces.face = atlas.AddFontFromFileTTF(kFontPath, kFontPixels, &config, LabelGlyphRanges());
    if (faces.face) {
      faces.pixels = kFontPixels;
      faces.outline = atlas.AddFontFromFileTTF(kFontPath, kFontPixels, &config, LabelGlyphRanges());
      atlas.TexGlyphPadding = 2 * kOutlineRadius + 1;
      // As many rows as the glyphs fill: rounded up to a power of two the large glyphs' 2615 rows
      // would take 4096, half again of the driver's copy for nothing (GL 3.3 and WebGL2 take any size).
      atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    }
  }
  if (!faces.face) {
    Warn("desktop: DejaVu Sans Bold not found; labels use ImGui's built-in font");
    faces.face = atlas.AddFontDefault();
    faces.pixels = 13.0f;
  }

  // Rasterising and thickening the large glyphs is most of the start's time: done once, kept in the
  // cache file, read back at every launch after (ImGui's built-in font is not worth keeping).
  ImFont* outline = faces.outline;
  const auto thicken = [outline](ImFontAtlas& built) {
    if (outline)
      ThickenGlyphs(*outline, built.TexPixelsAlpha8, built.TexWidth, built.TexHeight, kOutlineRadius);
  };
  BuildAtlasWithCache(atlas, outline ? fontCache.file : std::filesystem::path(),
                      LabelFontRecipe(fontCache.version), thicken);
  return faces;
}

ImGuiBackend::ImGuiBackend(const FontCache& fontCache) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the UI state is saved between runs
  io.LogFilename = nullptr;
  io.BackendPlatformName = "crumble_sdl2";
  io.BackendRendererName = "crumble_gl33";
#ifndef __EMSCRIPTEN__
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // the browser's indices are 32-bit instead
#endif

  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
  io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
  io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
  io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
  io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;

  const LabelFontFaces faces = BakeLabelFont(*io.Fonts, fontCache);
  font_ = faces.face;
  fontPixels_ = faces.pixels;
  ImFont* outline = faces.outline;
  io.FontDefault = font_;
  labelFont_.face = font_;
  if (outline) {
    labelFont_.outline = outline;
    labelFont_.outlineRadius = static_cast<float>(kOutlineRadius);
  }
  io.UserData = this;  // for WantLabelGlyphs
  UploadFontTexture();

  program_ = MakeProgram("imgui", kVertex, kFragment);
  plainProgram_ = MakeProgram("imgui plain", kVertex, kPlainFragment);
  vao_ = MakeVertexArray();
  vbo_ = MakeBuffer();
  ibo_ = MakeBuffer();
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
  glBindVertexArray(0);

  ImGuiStyle& style = ImGui::GetStyle();
  style.FrameRounding = 18.0f;
  style.WindowBorderSize = 0.0f;
  style.FrameBorderSize = 0.0f;
  style.WindowPadding = ImVec2(0, 0);
  style.FramePadding = ImVec2(12, 0);
  style.Colors[ImGuiCol_FrameBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_FrameBgHovered] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_FrameBgActive] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_TextSelectedBg] = ImVec4(0.3f, 0.6f, 1.0f, 0.45f);
}

void ImGuiBackend::UploadFontTexture() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // One byte a pixel, in ImGui and in GL: the large glyphs make an atlas of megabytes, four times that
  // as RGBA. The texture reads it back as white with that coverage for alpha.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  if (!fontTexture_) fontTexture_ = MakeTexture();
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, fontTexture_.id());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  // WebGL has no swizzle: the coverage goes in as luminance-alpha, white with that alpha.
  std::vector<unsigned char> whiteWithAlpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2,
                                            255);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h); ++i)
    whiteWithAlpha[i * 2 + 1] = pixels[i];
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, w, h, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
               whiteWithAlpha.data());
#else
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
#endif
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_.id())));
  io.Fonts->ClearTexData();
  io.Fonts->ClearInputData();  // the font files' bytes: the glyphs are baked, nothing reads them again
}

void ImGuiBackend::WantGlyphs(std::string_view text) {
  if (!labelFont_.outline) return;  // ImGui's built-in font has no more to give
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, at, end);
    if (length <= 0) break;
    at += length;
    if (c < 0x80 || c > 0xFFFF) continue;
    const auto glyph = static_cast<ImWchar>(c);
    if (!InRanges(NameGlyphRanges(), glyph) || InRanges(LabelGlyphRanges(), glyph) ||
        std::binary_search(addedGlyphs_.begin(), addedGlyphs_.end(), glyph) ||
        std::find(wantedGlyphs_.begin(), wantedGlyphs_.end(), glyph) != wantedGlyphs_.end())
      continue;
    wantedGlyphs_.push_back(glyph);
  }
}

void WantLabelGlyphs(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return;
  if (!ImGui::GetCurrentContext()) return;
  if (auto* backend = static_cast<ImGuiBackend*>(ImGui::GetIO().UserData)) backend->WantGlyphs(text);
}

void ImGuiBackend::AddWantedGlyphs() {
  // Asked for once each, whether or not the font has them: a letter it lacks is not asked for again.
  addedGlyphs_.insert(addedGlyphs_.end(), wantedGlyphs_.begin(), wantedGlyphs_.end());
  wantedGlyphs_.clear();
  std::sort(addedGlyphs_.begin(), addedGlyphs_.end());
  ranges_.clear();
  for (const ImWchar* r = LabelGlyphRanges(); *r; ++r) ranges_.push_back(*r);
  for (const ImWchar c : addedGlyphs_) {
    if (ranges_.back() + 1 == c)
      ranges_.back() = c;  // runs of letters stay one range
    else
      ranges_.insert(ranges_.end(), {c, c});
  }
  ranges_.push_back(0);

  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  std::size_t sizes[2] = {};
  void* files[2] = {ImFileLoadToMemory(kFontPath, "rb", &sizes[0]),
                    ImFileLoadToMemory(kFontPath, "rb", &sizes[1])};
  if (!files[0] || !files[1]) {
    IM_FREE(files[0]);
    IM_FREE(files[1]);
    Warn(std::string("desktop: cannot read ") + kFontPath + " again; names keep the letters the font had");
    return;
  }
  // Into the same two fonts: ImGui rasterises every glyph of the ranges afresh and packs a new atlas.
  atlas.ClearTexData();
  ImFont* fonts[2] = {labelFont_.face, labelFont_.outline};
  for (int i = 0; i < 2; ++i) {
    ImFontConfig config;
    config.FontData = files[i];
    config.FontDataSize = static_cast<int>(sizes[i]);
    config.FontDataOwnedByAtlas = true;
    config.SizePixels = kFontPixels;
    config.OversampleH = config.OversampleV = 1;
    config.GlyphRanges = ranges_.data();
    config.DstFont = fonts[i];
    atlas.ConfigData.push_back(config);
  }
  if (!atlas.Build())
    Warn("desktop: the label font's atlas cannot be baked again with a name's letters");
  else
    ThickenGlyphs(*labelFont_.outline, atlas.TexPixelsAlpha8, atlas.TexWidth, atlas.TexHeight,
                  kOutlineRadius);
  UploadFontTexture();
}

ImGuiBackend::~ImGuiBackend() {
  ImGui::DestroyContext(context_);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Input
// ---------------------------------------------------------------------------------------------

void ImGuiBackend::ProcessEvent(const SDL_Event& e) {
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      io.MouseDown[button] = e.type == SDL_MOUSEBUTTONDOWN;
      break;
    }
    case SDL_MOUSEWHEEL:
      io.MouseWheel += static_cast<float>(e.wheel.y);
      break;
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(e.text.text);
      WantGlyphs(e.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int key = e.key.keysym.scancode;
      if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
        io.KeysDown[key] = e.type == SDL_KEYDOWN;
      const SDL_Keymod mod = SDL_GetModState();
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
      break;
    }
    default:
      break;
  }
}

void ImGuiBackend::NewFrame(int width, int height, float deltaSeconds) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // The UI lays out and the pointer arrives in drawable pixels (PointsToPixels), so ImGui's display
  // is the drawable itself and needs no further scale: text is rasterised at the screen's density.
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = deltaSeconds > 0 ? deltaSeconds : 1.0f / 60.0f;
  if (!wantedGlyphs_.empty()) AddWantedGlyphs();  // between frames, while the atlas may change
  ImGui::NewFrame();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Rendering
// ---------------------------------------------------------------------------------------------

void ImGuiBackend::Render() {
  ImGui::Render();
  const ImDrawData* data = ImGui::GetDrawData();
  const float width = data->DisplaySize.x, height = data->DisplaySize.y;
  if (!program_ || !plainProgram_ || width <= 0 || height <= 0) return;

  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));

  const float l = data->DisplayPos.x, r = l + width, t = data->DisplayPos.y, b = t + height;
  const float projection[16] = {
      2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
      (t + b) / (b - t), 0, 1};
  glUseProgram(plainProgram_.id());
  glUniformMatrix4fv(glGetUniformLocation(plainProgram_.id(), "uProjection"), 1, GL_FALSE, projection);
  glUseProgram(program_.id());
  glUniformMatrix4fv(glGetUniformLocation(program_.id(), "uProjection"), 1, GL_FALSE, projection);
  glUniform1i(glGetUniformLocation(program_.id(), "uTexture"), 0);
  GLuint used = program_.id();
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.id());

  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback) {
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const ImVec4 clip(cmd.ClipRect.x - l, cmd.ClipRect.y - t, cmd.ClipRect.z - l, cmd.ClipRect.w - t);
      if (clip.x >= width || clip.y >= height || clip.z <= 0 || clip.w <= 0 || clip.z <= clip.x ||
          clip.w <= clip.y)
        continue;
      glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(height - clip.w),
                static_cast<GLsizei>(clip.z - clip.x), static_cast<GLsizei>(clip.w - clip.y));
      const bool plain = cmd.GetTexID() == kPlainColorTexture;
      if (const GLuint wanted = plain ? plainProgram_.id() : program_.id(); wanted != used) {
        glUseProgram(wanted);
        used = wanted;
      }
      if (!plain)
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
#ifdef __EMSCRIPTEN__
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
#else
      glDrawElementsBaseVertex(
          GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
          reinterpret_cast<void*>(static_cast<std::intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
          static_cast<GLint>(cmd.VtxOffset));
#endif
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

}  // namespace crumble::desktop
