// Bakes the label font's atlas for the web page ahead of time: the page's build runs this with node
// (cmake/Web.cmake) and packs the file beside the font, so the page reads its glyphs back instead of
// spending most of its start rasterising and thickening them. The same code bakes it in the page when
// the file is missing or was made from another font (BakeLabelFont, ImGuiBackend.h).
//   node crumble_bake_font.js OUT_FILE VERSION     exit 0 when OUT_FILE holds the atlas
#include <imgui.h>

#include <cstdio>
#include <filesystem>

#include "platform/desktop/ImGuiBackend.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: crumble_bake_font OUT_FILE VERSION\n");
    return 2;
  }
  ImGui::CreateContext();
  const crumble::desktop::LabelFontFaces faces =
      crumble::desktop::BakeLabelFont(*ImGui::GetIO().Fonts, {argv[1], argv[2]});
  ImGui::DestroyContext();
  if (!faces.outline || !std::filesystem::exists(argv[1])) {
    std::fprintf(stderr, "crumble_bake_font: no atlas written to %s (is %s there?)\n", argv[1],
                 crumble::desktop::kLabelFontPath);
    return 1;
  }
  return 0;
}
