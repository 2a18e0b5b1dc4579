/*
 * Holds an object's own state and reports changes of activity, parent and components to the World,
 * which acts on them. State is stored before each report, so the World sees the new values.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/World.h"

namespace crumble {

GameObject::GameObject(World& world, std::string name)
    : world_(world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go first, while the object they point at still exists.
  components_.clear();
}

void GameObject::SetLayer(int layer) noexcept {
  CRUMBLE_ASSERT(layer >= 0 && layer < 32, "layers are 0 to 31");
  layer_ = layer;
  transform_.NotifyWatchers();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.OnActiveChanged(*this);
}

void GameObject::OnParentChanged() {
  world_.OnActiveChanged(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, std::uint8_t tickMask, const void* type) {
  CRUMBLE_ASSERT(!destroyQueued_, "components cannot be added to an object that is being destroyed");
  // Owner, tick mask and type must be set before the World is told.
  c->owner_ = this;
  c->tickMask_ = tickMask;
  c->type_ = type;
  // Taken before the move, which leaves c null.
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_.OnComponentAttached(ref);
}

}  // namespace crumble
