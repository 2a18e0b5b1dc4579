// Rank: the trophy progress display on the win panel. When enabled it shows the trophy of the
// player's band and of the next one with their level numbers, a green dot per win inside the band
// and the progress bar; 1.5 s (game time) later it fills one more dot: the win just earned, since
// the win panel shows it before adding the win's trophy point, and the bar grows with that dot to
// the fill of the wins including it (a whole bar for the band's seventh) over 0.4 s.
//
// Bands are seven points each: 0 Bronze (the scene's own look), 1 Silver, 2 Gold, 3 Platinum,
// 4 Diamond (no progress counted inside it, the next trophy hidden); from band 5 on the dots and
// bar keep the scene's state and nothing animates.
// Expects seven dots and one fill value per possible number of wins (0 to 6); an index past either
// is a scene error that stops the step meeting it.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Image.h"

namespace crumble {

class Text;

class Rank : public Component {
 public:
  static constexpr float kDotDelay = 1.5f;
  static constexpr double kBarSeconds = 0.4;

  // ---- settings
  Handle<Image> startTrophy;
  Handle<Image> endTrophy;
  SpriteRef silverTrophySpr;
  SpriteRef goldTrophySpr;
  SpriteRef platinumTrophySpr;
  SpriteRef diamondTrophySpr;
  std::vector<Handle<Image>> dotsImages;  // the band size: 7
  SpriteRef greenDot;
  Handle<Image> barSlider;
  std::vector<float> sliderFillValues;  // the bar's fill for 0, 1, 2 ... wins inside the band
  Handle<Text> firstTrophyLevelTxt;
  Handle<Text> secondTrophyLevelTxt;

  // `rank` is the band index.
  void UpdateTrophy(int rank);
  void UpdateDots(int rank);

  void OnEnable() override;
  // The bar's fill once dot `index` has turned green.
  [[nodiscard]] float FillAfterDot(std::size_t index) const;

 private:
  Sequence FillDot(std::size_t index);
};

}  // namespace crumble
