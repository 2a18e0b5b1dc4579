// TextFade: a label that fades with the image it is written on. After the tweens of every frame
// (LateUpdate) the label's Text takes the alpha of `plate`, its colour otherwise kept, so fading a
// notice's plate (Tweens::Fade) fades its caption too. A plate that is gone leaves the label as it is.
// Not here: fading anything but a Text on its own object.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace crumble {

class TextFade final : public Component {
 public:
  Handle<Image> plate;

  void LateUpdate() override {
    const Image* from = plate.get();
    Text* text = gameObject().GetComponent<Text>();
    if (from && text) text->color.w = from->alpha();
  }
};

}  // namespace crumble
