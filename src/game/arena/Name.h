// Name: the floating label above a character. It shows the name, colours its outline (always blue
// for the player; blue or pink at random for a bot), shows an arrow above the player only, and turns
// with the main camera every frame after the updates, so the text always faces the screen.
// The label object is a child of its character, tagged "Name"; it carries the arrow's MeshRenderer,
// and the text is the first WorldLabel on it or its children.
// The names switch shows and hides the text (ShowText): shown, it has the colour the label template
// gave it; hidden, it is clear, which hides its outline too. A label takes the switch's state when
// it is named, so the player's label and the bots' always agree with the switch. The player's label
// keeps the bots' names off the player's character, down to its feet, wherever they crowd.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble {

class WorldLabel;

class Name : public Component {
 public:
  // ---- settings
  Vec4 blueColor{0.16f, 0.47f, 1.0f, 1.0f};
  Vec4 pinkColor{1.0f, 0.33f, 0.67f, 1.0f};
  MaterialRef blueArrowMaterial;

  Handle<WorldLabel> nameText;
  Handle<GameObject> cameraTransformCashe;  // the main camera, cached when first active
  Vec4 shownColor{1.0f};  // the text's colour while shown: the template's, read when first found

  void SetName(const std::string& newName);
  // The text in its template colour, or clear. Works before Awake too.
  void ShowText(bool shown);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // A colour as it is stored in 8-bit channels.
  [[nodiscard]] static Vec4 To8Bit(Vec4 c) noexcept;
};

}  // namespace crumble
