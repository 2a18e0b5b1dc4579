#include "game/screens/Rank.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {

void SetSprite(const Handle<Image>& image, const SpriteRef& sprite) {
  if (Image* i = image.get()) i->sprite = sprite;
}

void SetLabel(const Handle<Text>& label, const char* text) {
  if (Text* t = label.get()) t->text = text;
}

}  // namespace

void Rank::OnEnable() {
  if (!GameManager::Instance || dotsImages.empty()) return;
  // Computed in floating point and truncated toward zero, as the band is everywhere else.
  const int band = static_cast<int>(static_cast<float>(GameManager::Instance->Rank()) /
                                    static_cast<float>(dotsImages.size()));
  UpdateTrophy(band);
  UpdateDots(band);
}

void Rank::UpdateTrophy(int rank) {
  switch (rank) {
    case 1:
      SetSprite(startTrophy, silverTrophySpr);
      SetSprite(endTrophy, goldTrophySpr);
      SetLabel(firstTrophyLevelTxt, "2");
      SetLabel(secondTrophyLevelTxt, "3");
      break;
    case 2:
      SetSprite(startTrophy, goldTrophySpr);
      SetSprite(endTrophy, platinumTrophySpr);
      SetLabel(firstTrophyLevelTxt, "3");
      SetLabel(secondTrophyLevelTxt, "4");
      break;
    case 3:
      SetSprite(startTrophy, platinumTrophySpr);
      SetSprite(endTrophy, diamondTrophySpr);
      SetLabel(firstTrophyLevelTxt, "4");
      SetLabel(secondTrophyLevelTxt, "5");
      break;
    default:
      if (rank < 4) break;  // band 0 keeps the scene's look
      SetSprite(startTrophy, diamondTrophySpr);
      if (Image* end = endTrophy.get()) end->gameObject().SetActive(false);
      SetLabel(firstTrophyLevelTxt, "5");
      SetLabel(secondTrophyLevelTxt, "6");
      break;
  }
}

void Rank::UpdateDots(int rank) {
  if (!GameManager::Instance || rank > 4) return;
  // The offsets are fixed multiples of 7, whatever the number of dots; inside Diamond nothing counts.
  const int points = GameManager::Instance->Rank();
  const int wins = rank == 4 ? 0 : points - 7 * (rank < 0 ? 0 : rank);
  if (wins < 0) return;
  if (static_cast<std::size_t>(wins) < sliderFillValues.size()) {
    if (Image* bar = barSlider.get()) bar->fillAmount = sliderFillValues[wins];
    for (int d = 0; d < wins && static_cast<std::size_t>(d) < dotsImages.size(); ++d)
      SetSprite(dotsImages[d], greenDot);
  }
  StartSequence(FillDot(static_cast<std::size_t>(wins)));
}

float Rank::FillAfterDot(std::size_t index) const {
  // The next entry of the table, or a whole bar for the band's last dot.
  return index + 1 < sliderFillValues.size() ? sliderFillValues[index + 1] : 1.0f;
}

Sequence Rank::FillDot(std::size_t index) {
  co_await Wait(kDotDelay);
  if (index < dotsImages.size()) SetSprite(dotsImages[index], greenDot);
  // The bar grows with the dot, to the fill for the wins including this one.
  Image* bar = barSlider.get();
  if (!bar) co_return;
  const float from = bar->fillAmount, to = FillAfterDot(index);
  for (double t = 0; t < kBarSeconds;) {
    co_await NextFrame();
    t += time().deltaTime();
    if (Image* b = barSlider.get())
      b->fillAmount = from + (to - from) * static_cast<float>(std::min(t / kBarSeconds, 1.0));
  }
}

}  // namespace crumble
