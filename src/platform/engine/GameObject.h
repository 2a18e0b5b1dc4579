// GameObject: a named node of the scene with a Transform, a tag, a layer, an active flag and
// components. Objects are created and destroyed only through the World (World.h); destruction is
// deferred to the end of the frame, and an object's children go with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

namespace crumble {

class World;

class GameObject : public Tracked {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  [[nodiscard]] World& world() const noexcept { return world_; }
  [[nodiscard]] Transform& transform() noexcept { return transform_; }
  [[nodiscard]] const Transform& transform() const noexcept { return transform_; }

  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }
  // Collision layer, 0 to 31.
  [[nodiscard]] int layer() const noexcept { return layer_; }
  void SetLayer(int layer) noexcept;

  [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
  // Runs Awake/OnEnable or OnDisable on the subtree at once; deactivation also ends its sequences.
  void SetActive(bool active);

  // True once Destroy was asked; the object is still there until the end of the frame.
  [[nodiscard]] bool destroyPending() const noexcept { return destroyQueued_; }
  [[nodiscard]] Handle<GameObject> handle() noexcept { return HandleOf(this); }

  // Adds a component. Outside a construction scope its Awake/OnEnable run before this returns
  // (when the object is active); inside one (templates, scene loads) they run when the scope ends.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);

  template <class T>
  [[nodiscard]] T* GetComponent() const noexcept;
  // Always inlined, so that a walk over many objects makes no call for each: in the browser every
  // call that an exception could leave through goes out to JavaScript and back.
  template <class T>
  __attribute__((always_inline)) void GetComponents(std::vector<T*>& out) const;
  // Searches this object, then its children depth-first.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const noexcept;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const noexcept;

  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
    return components_;
  }

 private:
  friend class World;
  friend class Transform;
  void OnParentChanged();
  void AttachComponent(std::unique_ptr<Component> c, std::uint8_t tickMask, const void* type);

  World& world_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool persistent_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

// One address per component class: what a component was added as, so that a lookup by its exact
// class needs no dynamic_cast. A lookup of a final class settles every component with it.
template <class T>
inline constexpr char kComponentTypeKey = 0;
template <class T>
[[nodiscard]] constexpr const void* ComponentTypeKey() noexcept {
  return &kComponentTypeKey<std::remove_cv_t<T>>;
}

// Whether components of a class (by its key) are T's, learnt from dynamic_cast the first time each
// class is met: a class's answer never changes. Filed by the key's address in a table with room for
// every component class the game has, so that a walk over the whole scene (which meets them all)
// asks dynamic_cast once a class. Main thread only, like the rest of the engine.
template <class T>
struct ComponentTypeMemo {
  static constexpr unsigned kBits = 8;
  static constexpr unsigned kSize = 1u << kBits;
  static constexpr unsigned kMost = kSize / 2;  // kept at most half full, so a look ends soon
  static inline const void* keys[kSize] = {};
  static inline bool isT[kSize] = {};
  static inline unsigned count = 0;
  // The slot of `key`, or of the empty one where it would go.
  [[nodiscard]] static unsigned SlotOf(const void* key) noexcept {
    unsigned i = static_cast<unsigned>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >>
                                       (64 - kBits));
    while (keys[i] != nullptr && keys[i] != key) i = (i + 1) & (kSize - 1);
    return i;
  }
};

// What a component not added as its class (key null) or of a class not yet met is, as a T; the latter
// is learnt. Out of line: the answer from the table is the one asked for many times a frame.
template <class T>
[[gnu::noinline]] T* LearnComponentAs(Component* c, const void* key, unsigned slot) noexcept {
  T* t = dynamic_cast<T*>(c);
  using Memo = ComponentTypeMemo<std::remove_cv_t<T>>;
  if (key != nullptr && Memo::count < Memo::kMost) {
    Memo::keys[slot] = key;
    Memo::isT[slot] = t != nullptr;
    ++Memo::count;
  }
  return t;
}

// The component as a T, or null: the exact class is compared first, then what is known of its class.
template <class T>
[[nodiscard]] inline T* ComponentAs(Component* c) noexcept {
  const void* key = c->typeKey();
  if (key == ComponentTypeKey<T>()) return static_cast<T*>(c);
  if constexpr (std::is_final_v<T>) {
    return key == nullptr ? dynamic_cast<T*>(c) : nullptr;
  } else {
    using Memo = ComponentTypeMemo<std::remove_cv_t<T>>;
    if (key == nullptr) return LearnComponentAs<T>(c, key, 0);
    const unsigned slot = Memo::SlotOf(key);
    if (Memo::keys[slot] == key) return Memo::isT[slot] ? static_cast<T*>(c) : nullptr;
    return LearnComponentAs<T>(c, key, slot);
  }
}

// Which ticks a class overrides, found at compile time: a class that does not override Update
// has &T::Update of type void (Component::*)().
enum TickBit : std::uint8_t { kTickFixed = 1, kTickUpdate = 2, kTickLate = 4 };
template <class T>
constexpr std::uint8_t TickMaskOf() noexcept {
  using Base = void (Component::*)();
  std::uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>) m |= kTickFixed;
  if constexpr (!std::is_same_v<decltype(&T::Update), Base>) m |= kTickUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>) m |= kTickLate;
  return m;
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes Component classes");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  AttachComponent(std::move(owned), TickMaskOf<T>(), ComponentTypeKey<T>());
  return ref;
}

template <class T>
T* GameObject::GetComponent() const noexcept {
  for (const auto& c : components_)
    if (auto* t = ComponentAs<T>(c.get()); t && !c->destroyQueued_) return t;
  return nullptr;
}

template <class T>
inline void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (auto* t = ComponentAs<T>(c.get()); t && !c->destroyQueued_) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const noexcept {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (Transform* child : transform_.children())
    child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const noexcept {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace crumble
