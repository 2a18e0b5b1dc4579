// UiSignal: the listeners of a widget's signal (a button's click, an input field's end of editing).
//
// Listeners run in the order they were added. A listener may name the component that owns it, so
// that component can remove just its own (RemoveListenersOf); a listener whose owner has been
// destroyed is skipped and forgotten rather than called into a dead object.
// Changes during an invocation take effect from the next one: every listener present when the
// invocation began runs (even one removed meanwhile), and one added meanwhile does not.
// Main thread only, like the whole runtime.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace crumble {

// Identifies one added listener, unique across all signals. Zero is "none".
enum class ListenerId : std::uint64_t { None = 0 };

namespace detail {
inline ListenerId NextListenerId() noexcept {
  static std::uint64_t counter = 0;
  return ListenerId{++counter};
}
}  // namespace detail

template <class... Args>
class UiSignal {
 public:
  using Function = std::function<void(Args...)>;

  UiSignal() = default;
  UiSignal(const UiSignal&) = delete;
  UiSignal& operator=(const UiSignal&) = delete;

  // `owner` is the component the listener belongs to; once it is destroyed the listener is dropped.
  ListenerId AddListener(Handle<Component> owner, Function f) {
    return Add(std::move(owner), true, std::move(f));
  }
  ListenerId AddListener(Component& owner, Function f) { return Add(HandleOf(owner), true, std::move(f)); }
  // A listener with no owner: it stays until removed by id or by RemoveAllListeners.
  ListenerId AddListener(Function f) { return Add(nullptr, false, std::move(f)); }

  // Returns whether a listener with that id was there.
  bool RemoveListener(ListenerId id) {
    return std::erase_if(listeners_, [id](const auto& l) { return l->id == id; }) > 0;
  }
  // Removes every listener `owner` added; returns how many.
  std::size_t RemoveListenersOf(const Component& owner) {
    return std::erase_if(listeners_,
                         [&owner](const auto& l) { return l->owned && l->owner.get() == &owner; });
  }
  void RemoveAllListeners() noexcept { listeners_.clear(); }

  // Listeners whose owner is gone are not counted.
  [[nodiscard]] std::size_t listenerCount() const noexcept {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [](const auto& l) { return !l->owned || l->owner; }));
  }

  // Calls the listeners in order. Listeners may add, remove, or destroy objects freely.
  void Invoke(Args... args) {
    // The snapshot keeps every listener of this invocation alive, whatever the listeners change.
    const std::vector<std::shared_ptr<const Listener>> snapshot = listeners_;
    bool ownerGone = false;
    for (const auto& l : snapshot) {
      if (l->owned && !l->owner) {
        ownerGone = true;
        continue;
      }
      l->f(args...);
    }
    if (ownerGone) std::erase_if(listeners_, [](const auto& l) { return l->owned && !l->owner; });
  }

 private:
  struct Listener {
    ListenerId id;
    Handle<Component> owner;
    bool owned;
    Function f;
  };

  ListenerId Add(Handle<Component> owner, bool owned, Function f) {
    const ListenerId id = detail::NextListenerId();
    listeners_.push_back(
        std::make_shared<const Listener>(Listener{id, std::move(owner), owned, std::move(f)}));
    return id;
  }

  std::vector<std::shared_ptr<const Listener>> listeners_;
};

}  // namespace crumble
