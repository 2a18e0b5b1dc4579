#include "platform/desktop/SpriteAtlas.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <string>

namespace crumble::desktop {
namespace {

TEST(SpriteAtlasTest, ColoursConvertToImGuisPacking) {
  EXPECT_EQ(ToImColor(Vec4(1, 0, 0, 1)), IM_COL32(255, 0, 0, 255));
  EXPECT_EQ(ToImColor(Vec4(0, 0.5f, 1, 0)), IM_COL32(0, 128, 255, 0));
  EXPECT_EQ(ToImColor(Vec4(2, -1, 0, 0.5f)), IM_COL32(255, 0, 0, 128)) << "out of range channels are clamped";
}

// The commands drawn without a texture may hold only plain colours: a letter, or a stroke ImGui draws
// from the atlas's baked lines (a whole number of pixels thick), must come with the atlas, or it is
// painted as a solid block.
TEST(SpriteAtlasTest, OnlyPlainColoursAreDrawnWithoutTheAtlas) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no window settings written where the test runs
  io.DisplaySize = ImVec2(800, 800);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  const auto atlas = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(7));
  io.Fonts->SetTexID(atlas);
  ImGui::NewFrame();
  const ImVec2 white = io.Fonts->TexUvWhitePixel;
  int plainVertices = 0;
  // Sides at which the icons' strokes come out a whole number of pixels thick, and some at which not.
  for (const float side : {17.0f, 37.0f, 40.0f, 60.0f, 100.0f, 160.0f})
    for (int kind = 0; kind <= static_cast<int>(SpriteKind::Portrait); ++kind) {
      ImDrawList& list = *ImGui::GetForegroundDrawList();
      list._ResetForNewFrame();
      list.PushClipRectFullScreen();
      list.PushTextureID(atlas);
      const SpriteRecipe recipe{.kind = static_cast<SpriteKind>(kind), .text = "GO!"};
      DrawSprite(list, recipe, "player", ImVec2(10, 10), ImVec2(10 + side, 10 + side), Vec4(1.0f),
                 LabelFont{});
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        const std::string what = "kind " + std::to_string(kind) + " at " + std::to_string(side) + " px";
        if (cmd.TextureId != kPlainColorTexture) {
          EXPECT_EQ(cmd.TextureId, atlas) << what;
          continue;
        }
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
          const ImDrawVert& v =
              list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i])];
          ASSERT_TRUE(v.uv.x == white.x && v.uv.y == white.y) << what << " reads the atlas without it";
          ++plainVertices;
        }
      }
      EXPECT_EQ(list._TextureIdStack.back(), atlas) << "the list is left with the texture it had";
    }
  EXPECT_GT(plainVertices, 0) << "the shapes' fills go without the atlas";
  ImGui::EndFrame();
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace crumble::desktop
