// Reward: one day cell of the daily-reward calendar. Its fields are scene settings that the calendar
// only reads: when this day's reward is on offer the cell's own Image takes selectedSprite, and the
// calendar's big picture and captions take daySprite, amount and skinOrCash.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Image.h"

namespace crumble {

class Text;

class Reward : public Component {
 public:
  SpriteRef selectedSprite;
  SpriteRef daySprite;
  Handle<Text> amountText;  // the cell's own caption, set by the scene
  std::string amount;
  std::string skinOrCash;
};

}  // namespace crumble
