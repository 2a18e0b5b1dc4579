#include "platform/ui/InputField.h"

namespace crumble {

std::string_view Utf8Prefix(std::string_view text, int limit) noexcept {
  if (limit <= 0) return text;
  int points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte 10xxxxxx continues the code point before it; any other byte starts a new one.
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u;
    if (starts && points++ == limit) return text.substr(0, i);
  }
  return text;
}

void InputField::SetText(std::string_view text) {
  text_ = std::string(Utf8Prefix(text, characterLimit));
}

bool InputField::SetTextAndEndEdit(std::string_view text) {
  if (!editable()) return false;
  SetText(text);
  return EndEdit();
}

bool InputField::EndEdit() {
  if (!editable()) return false;
  focused = false;
  // A copy: a listener may change the text while the others still read the edited one.
  const std::string edited = text_;
  onEndEdit.Invoke(edited);
  return true;
}

}  // namespace crumble
