// InputField: a one-line text entry (the player's name).
//
// The text is UTF-8; characterLimit counts code points (0: no limit) and longer text is cut at a
// code point boundary. Editing ends with onEndEdit(text): scripts and headless code end it through
// SetTextAndEndEdit, the desktop front end when the player confirms or leaves the field. Nothing
// happens unless the field is interactable, enabled and its object active.
// Units: fontSize in reference pixels; colours RGBA 0 to 1.
// Not here: the caret, selection, the on-screen keyboard (the desktop front end keeps those).
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/UiSignal.h"

namespace crumble {

class InputField final : public Component {
 public:
  std::string placeholder;  // shown, greyed, while the text is empty
  int characterLimit = 0;
  bool interactable = true;
  bool focused = false;  // being edited in the desktop front end; cleared when disabled
  float fontSize = 48.0f;
  Vec4 textColor{0.1f, 0.1f, 0.1f, 1.0f};
  Vec4 placeholderColor{0.5f, 0.5f, 0.5f, 1.0f};
  UiSignal<const std::string&> onEndEdit;

  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  // Replaces the text (cut to the limit) without ending the edit.
  void SetText(std::string_view text);
  // Sets the text, then ends editing (fires onEndEdit) — what `type PATH TEXT` does. Returns false,
  // changing nothing, when the field does not take input.
  bool SetTextAndEndEdit(std::string_view text);
  // Ends editing with the current text; returns false when the field does not take input.
  bool EndEdit();
  [[nodiscard]] bool editable() const noexcept { return interactable && isActiveAndEnabled(); }

  void OnDisable() override { focused = false; }

 private:
  std::string text_;
};

// The longest prefix of `text` with at most `limit` code points (UTF-8); the whole text for limit <= 0.
[[nodiscard]] std::string_view Utf8Prefix(std::string_view text, int limit) noexcept;

}  // namespace crumble
