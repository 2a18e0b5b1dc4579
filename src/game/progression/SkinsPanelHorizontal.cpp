/*
 * Runs the strip shop: opening zooms the camera and builds the cells once, closing zooms back and
 * raises an event, and a fixed price buys a random skin. Init loads ownership first, then creates
 * cells, widens the strip as they are added and finally sets the random-skin button. GetRandomSkin
 * checks the money, then whether a skin is left, and pays only after both.
 */
#include "game/progression/SkinsPanelHorizontal.h"

#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {
// The main camera: the one tagged "MainCamera", else the first camera of the scene.
Camera* MainCamera(const World& world) {
  // A tagged object without a Camera does not end the search; it falls through to the first camera
  // found.
  if (GameObject* tagged = world.FindWithTag("MainCamera"))
    if (auto* cam = tagged->GetComponent<Camera>()) return cam;
  return world.FindObjectOfType<Camera>();
}

// Moves the rectangle's upper-right corner `dx` layout units to the right, its lower-left staying.
void WidenRight(RectTransform& rect, float dx) {
  // Growing the width alone would spread it around the pivot. With pivot 0.5 and dx 400, the left
  // edge would move 200 to the left, so the position shifts 200 to the right and the right edge
  // ends 400 further out.
  rect.sizeDelta.x += dx;
  rect.anchoredPosition.x += dx * rect.pivot.x;
}
}  // namespace

void SkinsPanelHorizontal::Zoom(float fieldOfView) {
  // Without a camera the zoom is skipped, and the shop still opens and closes.
  if (Camera* cam = MainCamera(world())) Tweens::Of(world()).FieldOfView(*cam, fieldOfView, kZoomSeconds);
}

void SkinsPanelHorizontal::OpenPanel() {
  Zoom(kOpenFieldOfView);
  SetShown(panel, true);
  PlayClick();
  Init();
}

void SkinsPanelHorizontal::ClosePanel() {
  SetShown(panel, false);
  PlayClick();
  Zoom(kClosedFieldOfView);
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::CLOSE_SKINS);
}

void SkinsPanelHorizontal::Init() {
  if (isInitialized) return;
  isInitialized = true;
  LoadBoughtSkins();
  RectTransform* strip = contentParent.get();
  // isInitialized is already true here, so a missing strip is not tried again on later openings,
  // and the random-skin button is not refreshed by this call.
  if (!strip) return;
  for (const auto& skin : skins) {
    GameObject& cell = world().Instantiate(skinPrefab, &strip->transform());
    auto* item = cell.GetComponent<SkinsItemHorizontal>();
    CRUMBLE_ASSERT(item, "the horizontal shop's cell template must carry a SkinsItemHorizontal on its root");
    item->Init(skin);
    skinItems.push_back(HandleOf(item));
    // The size is tested after the new cell is added. The 9th cell changes nothing, the 10th adds
    // 400, the 11th nothing and the 12th another 400, so 12 cells give 800 in total.
    if (skinItems.size() > kCellsInFirstWidth && skinItems.size() % 2 == 0)
      WidenRight(*strip, kWidthPerTwoCells);
  }
  RefreshRandomSkinButton();
}

void SkinsPanelHorizontal::GetRandomSkin() {
  if (!GameManager::Instance) return;
  if (GameManager::Instance->Money() < kRandomSkinPrice) {
    ShowNotEnoughCash();
    return;
  }
  // Nothing left to grant: the money stays where it is (the button says so already).
  if (!AnySkinLeft(skins)) {
    RefreshRandomSkinButton();
    return;
  }
  // The price is taken before the draw, which is why the check for a remaining skin has to stand
  // above this line.
  GameManager::Instance->SubstractMoney(kRandomSkinPrice);
  PlayClick();
  GiveRandomSkin();
}

void SkinsPanelHorizontal::GiveFreeMoney() {
  if (GameManager::Instance) GameManager::Instance->AddMoney(kFreeMoney);
}

void SkinsPanelHorizontal::MarkCellsOwned(const Skin& s) {
  for (const auto& item : skinItems)
    if (item && item->GetSkin().get() == &s) item->GetFromRandomButton();
}

void SkinsPanelHorizontal::RefreshRandomSkinButton() {
  // Reads Bought in memory, so the result is right only once ownership is loaded; Init therefore
  // calls this at its end.
  const bool left = AnySkinLeft(skins);
  if (Button* b = randomSkinButton.get()) b->interactable = left;
  if (Text* caption = randomSkinButtonText.get()) caption->text = left ? randomSkinCaption : soldOutCaption;
}

}  // namespace crumble
