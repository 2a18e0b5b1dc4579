// WiggleWhileShown: the scene's binding of a button's attention animation to its panel. When the
// button comes into view (its object becomes active in the hierarchy, as when its panel is shown) it
// starts the animation; when it goes out of view it stops it. AddButtonWiggle puts both, with the
// shine, on one of the buttons that offer a rewarded video.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace crumble {
class Button;
class ButtonWiggleAnimation;
}  // namespace crumble

namespace crumble::content {

class WiggleWhileShown : public Component {
 public:
  Handle<ButtonWiggleAnimation> animation;

  void OnEnable() override;
  void OnDisable() override;
};

// Gives `button` a shine ("shining", a light slanted bar, hidden until the animation runs) that
// sweeps across the button's face from just off one side to just off the other, drawn only on the
// face, the attention animation, and the binding that runs it while the button is shown. Call while
// the scene is built, once the button has its size.
ButtonWiggleAnimation& AddButtonWiggle(Button& button);

}  // namespace crumble::content
