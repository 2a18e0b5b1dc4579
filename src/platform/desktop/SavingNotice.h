// SavingNotice: while the preference store holds changes the disk has not taken (PrefsStore::
// PendingChanges), a small "progress is not being saved" pill at the bottom of the window, over
// everything else, so the player knows before quitting. Draws nothing otherwise.
// Units: pixels of the window. Call between ImGuiBackend::NewFrame and Render.
#pragma once

#include "platform/engine/Math.h"

namespace crumble {
class World;
}

namespace crumble::desktop {

struct LabelFont;

void DrawSavingNotice(const World& world, Vec2 screenSize, const LabelFont& font);

}  // namespace crumble::desktop
