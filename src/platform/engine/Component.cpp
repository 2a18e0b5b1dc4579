/*
 * Forwards a component's requests to its owner and, through it, to the World, which does the
 * scheduling of sequences and delayed calls. Apart from the enabled flag and its queries, these
 * methods need an attached component, since they follow the owner pointer unchecked.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace crumble {

Transform& Component::transform() const noexcept {
  return owner_->transform();
}
World& Component::world() const noexcept {
  return owner_->world();
}
const Time& Component::time() const noexcept {
  return owner_->world().time();
}
Random& Component::random() const noexcept {
  return owner_->world().random();
}

bool Component::isActiveAndEnabled() const noexcept {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  // Setting the same value again stops here, so the World hears only of real changes.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before attachment only the flag is recorded, and there is no World to tell yet.
  if (owner_) world().OnComponentEnabledChanged(*this);
}

SequenceId Component::StartSequence(Sequence sequence) {
  return world().StartSequence(*this, std::move(sequence));
}
void Component::StopSequence(SequenceId id) {
  world().StopSequence(*this, id);
}
void Component::StopAllSequences() {
  world().StopSequencesOf(*this);
}

void Component::Invoke(std::string_view method, float delaySeconds, bool realtime) {
  world().ScheduleInvoke(*this, method, delaySeconds, realtime);
}
void Component::CancelInvoke() {
  world().CancelInvokes(*this, {}, true);
}
void Component::CancelInvoke(std::string_view method) {
  world().CancelInvokes(*this, method, false);
}
bool Component::IsInvoking(std::string_view method) const {
  return world().IsInvoking(*this, method);
}

}  // namespace crumble
