/*
 * Measures one fixed line of text, then draws it over a rounded box on ImGui's foreground list,
 * keeping no state between calls.
 */
#include "platform/desktop/SavingNotice.h"

#include <imgui.h>

#include <algorithm>

#include "platform/desktop/SpriteAtlas.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"

namespace crumble::desktop {

void DrawSavingNotice(const World& world, Vec2 screenSize, const LabelFont& font) {
  const PrefsStore* store = world.Service<PrefsStore>();
  // A world without a store counts as having nothing pending.
  if (!store || store->PendingChanges() == 0) return;
  constexpr const char* kText = "progress is not being saved";
  // Small beside the HUD: a thirtieth of the shorter side, never below a readable 14 px.
  const float size = std::max(14.0f, std::min(screenSize.x, screenSize.y) / 30.0f);
  ImFont* face = font.face ? font.face : ImGui::GetFont();
  const ImVec2 text = face->CalcTextSizeA(size, screenSize.x, 0.0f, kText);
  const float pad = size * 0.5f;
  // The bottom edge ends up 2 * pad above the window's: at 1280 x 720, size is 24, pad 12 and the
  // gap 24 px.
  const ImVec2 min((screenSize.x - text.x) * 0.5f - pad, screenSize.y - text.y - 3.0f * pad);
  const ImVec2 max(min.x + text.x + 2.0f * pad, min.y + text.y + pad);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(min, max, IM_COL32(150, 30, 30, 220), (max.y - min.y) * 0.5f);
  // The box is only one pad taller than the text, so half a pad centres it vertically.
  list->AddText(face, size, ImVec2(min.x + pad, min.y + pad * 0.5f), IM_COL32(255, 255, 255, 255), kText);
}

}  // namespace crumble::desktop
