// World: objects, the frame loop, sequences, delayed calls and scenes.
//
// Index
//   [objects]      creation, templates, destruction requests, finding
//   [lifecycle]    Awake/OnEnable/OnDisable/Start bookkeeping, activation, construction scopes
//   [frame]        the eight steps of a frame
//   [sequences]    timed sequences
//   [invokes]      delayed calls by method name
//   [destruction]  end-of-frame destruction and garbage collection
//   [scenes]       registration and loading
//   [application]  pause, quit, shutdown
//   [singletons]   each World's own instance slots
#include "platform/engine/World.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/engine/Log.h"

namespace crumble {
namespace {
// Waits are often given as floats (0.3f is 0.30000001): a tolerance far below a frame keeps
// them landing on the frame the decimal value names.
constexpr double kTimeEpsilon = 1e-5;

// Most objects share a few short tags (every hex has one): the length and the first letter settle
// most of them before any bytes are compared.
bool TagIs(const std::string& tag, std::string_view wanted) noexcept {
  // When `wanted` is empty the equal sizes mean the tag is empty too, so this matches without
  // reading wanted[0], which an empty view does not have.
  return tag.size() == wanted.size() && (wanted.empty() || (tag[0] == wanted[0] && tag == wanted));
}

// Visits a parent before its children. The child list is taken after f has run, so a child that f
// adds to this object is visited as well. The copied pointers are raw, so nothing in the subtree
// may be freed during the walk.
template <class F>
void ForSubtree(GameObject& o, const F& f) {
  f(o);
  // Copy: hooks may re-parent children while the subtree is walked.
  const std::vector<Transform*> children = o.transform().children();
  for (Transform* c : children) ForSubtree(c->gameObject(), f);
}
}  // namespace

World::World(std::uint64_t seed) : random_(seed) {}

// Starting from live roots is enough, since each takes its children along. A hook that calls
// objects() does not shrink the list under this loop, because DestroyNow keeps holdDead_ above
// zero.
World::~World() {
  const Scope scope(*this);
  inFrame_ = false;
  for (auto& o : objects_)
    if (!o->transform().parent() && o->lifeline()->alive) DestroyNow(*o);
  CollectGarbage();
}

// ============================================================================ [objects]

GameObject& World::NewObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  if (parent) {
    // Linked directly instead of through SetParent: the cached world values of a new Transform all
    // start out stale, so nothing has to be marked dirty.
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
    o.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  }
  // Kept as a handle, so an object that is destroyed before the outermost scope ends is passed
  // over by EndConstruction.
  if (constructing()) pendingWake_.push_back(o.handle());
  return o;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent);
}

// `scope` ends on the way out, so without an outer scope the Awake/OnEnable hooks have run by the
// time the caller gets the reference.
GameObject& World::Instantiate(const Template& t, Transform* parent) {
  CRUMBLE_ASSERT(t.valid(), "instantiating an empty template: the content builder did not set it");
  const Scope current(*this);
  ConstructionScope scope(*this);
  GameObject& root = NewObject(t.name(), parent);
  t.Build(root);
  return root;
}

// The scope here raises the depth to 1 and the one in the inner Instantiate to 2. When the inner
// one ends the depth is still 1, so nothing wakes until position and rotation are set, and Awake
// sees the final placement.
GameObject& World::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  ConstructionScope scope(*this);
  GameObject& root = Instantiate(t, parent);
  root.transform().SetPosition(position);
  root.transform().SetRotation(rotation);
  return root;
}

// Marks the whole subtree but queues just its top, because DestroyNow walks down again. Until the
// end of the frame the object is still found by Find and its components still tick.
void World::Destroy(GameObject& object) {
  if (object.destroyQueued_) return;
  ForSubtree(object, [](GameObject& o) {
    o.destroyQueued_ = true;
    for (auto& c : o.components_) c->destroyQueued_ = true;
    o.transform_.NotifyWatchers();  // physics takes its colliders out before the next query
  });
  destroyQueue_.push_back(&object);
}

// Queued apart from objects: EndOfFrame skips the entry if the owner is being destroyed too, as
// DestroyNow then handles the component.
void World::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  componentDestroyQueue_.push_back(&component);
}

// The flag goes on the root because DoLoadScene looks at roots alone. A kept root that is later
// moved under an ordinary one goes with that one.
void World::DontDestroyOnLoad(GameObject& object) {
  object.transform().root().gameObject().persistent_ = true;
}

// The lifeline is checked because a destroyed object may still sit in the list with its active
// flag set.
GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && TagIs(o->tag_, tag) && o->lifeline()->alive) return o.get();
  return nullptr;
}

// Appends to `out` without clearing it, so a caller that reuses a vector empties it first.
void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && TagIs(o->tag_, tag) && o->lifeline()->alive) out.push_back(o.get());
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && o->name_ == name && o->lifeline()->alive) return o.get();
  return nullptr;
}

// ============================================================================ [lifecycle]

void World::OnComponentAttached(Component& c) {
  const Scope scope(*this);
  // Marked stale instead of appended to: the new component may belong to an older object, and the
  // list follows the order of the objects.
  for (KeptList& k : kept_)
    if (k.type == c.type_) k.stale = true;
  for (int i = 0; i < 3; ++i) {
    // Bit i of the mask stands for tickLists_[i]: a mask of 5 puts the component in lists 0
    // (fixed) and 2 (late). The stored slot lets ReleaseComponent clear the entry without a
    // search.
    if (c.tickMask_ & (1u << i)) {
      c.tickSlot_[i] = static_cast<std::int32_t>(tickLists_[i].size());
      tickLists_[i].push_back(&c);
    }
  }
  // On an inactive object even Awake waits, until OnActiveChanged switches the object on.
  if (!c.owner_->activeInHierarchy_) return;
  if (constructing())
    pendingWake_.push_back(c.owner_->handle());
  else
    ActivateComponent(c);
}

// May be called repeatedly for the same component: each flag is set before its hook runs, so
// neither a second call nor one made from inside the hook runs it twice. Awake runs for a disabled
// component too.
void World::ActivateComponent(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Tested after Awake, which may have disabled the component or switched its object off.
  if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy_) {
    c.enabledCalled_ = true;
    c.OnEnable();
    // startQueued_ keeps a component that is disabled and enabled again before RunStarts from
    // being queued twice.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(HandleOf(c));
    }
  }
  UpdateTicking(c);
}

// OnDisable answers an earlier OnEnable; a component that was not enabled gets no hook. Its
// sequences and delayed calls are left alone here.
void World::DeactivateComponent(Component& c) {
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  UpdateTicking(c);
}

// A component ticks once Start has been reached and while it is enabled. One that is enabled again
// after its Start therefore ticks at once, without passing through pendingStart_.
void World::UpdateTicking(Component& c) {
  c.ticking_ = c.started_ && c.enabledCalled_;
}

// On an inactive object the new value just stays in enabled_ and is read when the object is
// activated. Disabling a component leaves its sequences running, whereas deactivating its object
// stops them.
void World::OnComponentEnabledChanged(Component& c) {
  if (!c.owner_->activeInHierarchy_) return;
  const Scope scope(*this);
  if (c.enabled_) {
    if (constructing() && !c.awoken_)
      pendingWake_.push_back(c.owner_->handle());
    else
      ActivateComponent(c);
  } else {
    DeactivateComponent(c);
  }
}

void World::OnActiveChanged(GameObject& object) {
  const Scope scope(*this);
  const Transform* parent = object.transform_.parent_;
  const bool parentActive = !parent || parent->gameObject().activeInHierarchy_;
  // Walks down while the hierarchy flag actually changes; hooks may flip it again, so every
  // component re-checks the flag it is about to act on.
  std::function<void(GameObject&, bool)> propagate = [&](GameObject& o, bool parentOn) {
    const bool on = parentOn && o.activeSelf_;
    // An unchanged flag ends the descent. If a parent goes on while a child's own activeSelf_ is
    // false, the child works out as false, as before, and its subtree is not touched.
    if (on == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = on;
    // Walked by index, since a hook may add components and so move the vector's storage.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      // A hook of an earlier component has flipped the object back, and that nested call has
      // already dealt with the components, so this pass stops.
      if (o.activeInHierarchy_ != on) return;
      Component& c = *o.components_[i];
      if (on) {
        if (constructing() && !c.awoken_)
          pendingWake_.push_back(o.handle());
        else
          ActivateComponent(c);
      } else {
        DeactivateComponent(c);
        StopSequencesOf(c);
      }
    }
    const std::vector<Transform*> children = o.transform_.children_;
    // Passes the flag as it is now, not `on`, in case the last component's hook changed it.
    for (Transform* child : children) propagate(child->gameObject(), o.activeInHierarchy_);
  };
  propagate(object, parentActive);
}

// Each component gets Awake and then OnEnable before the next one is touched. An inactive object
// is left asleep, and its children are still visited but fail the same test.
void World::WakeTree(GameObject& object) {
  ForSubtree(object, [this](GameObject& o) {
    if (!o.lifeline()->alive) return;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      if (!o.activeInHierarchy_) return;
      ActivateComponent(*o.components_[i]);
    }
  });
}

void World::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  const Scope scope(*this);
  std::vector<Handle<GameObject>> pending;
  // Swapped out first, so a hook that opens its own construction scope fills and wakes a fresh
  // list. A tree's children are queued besides its root; by the time their entries come up, the
  // root's walk has usually woken them and ActivateComponent does nothing more.
  pending.swap(pendingWake_);
  for (auto& h : pending)
    if (GameObject* o = h.get()) WakeTree(*o);
}

// ============================================================================ [frame]

void World::AddStageCallback(Stage stage, std::function<void()> callback) {
  stageCallbacks_[static_cast<int>(stage)].push_back(std::move(callback));
}

void World::Frame(double realDeltaSeconds, const std::function<void()>& draw) {
  CRUMBLE_ASSERT(!inFrame_, "Frame is not re-entrant");
  const Scope scope(*this);
  inFrame_ = true;
  time_.frameCount_++;
  time_.unscaledDeltaTime_ = realDeltaSeconds;
  if (paused_) {
    // The application is away (focus lost, minimised): its clocks hold and nothing ticks, so the
    // round, its sounds and its timers resume exactly where they stood. Outside services still
    // deliver (a notification that comes due) and the window still draws.
    time_.deltaTime_ = 0;
    for (auto& cb : stageCallbacks_[static_cast<int>(Stage::Services)]) cb();
    if (draw) draw();
    // Runs while paused as well, so requested destruction and scene loads are still carried out.
    EndOfFrame();
    inFrame_ = false;
    return;
  }
  time_.realtime_ += realDeltaSeconds;
  // The cap comes before the scale: with a maximum of 0.1 and a scale of 2, a hitch of 0.5 s gives
  // 0.2 s of game time. realtime_ has already taken the full 0.5.
  time_.deltaTime_ = std::min(realDeltaSeconds, time_.maximumDeltaTime_) * time_.timeScale_;
  time_.time_ += time_.deltaTime_;

  RunStarts();  // 1

  time_.fixedAccumulator_ += time_.deltaTime_;  // 2
  // With steps of 0.02, an accumulated 0.05 gives two steps and carries 0.01 over. The tolerance
  // may leave the accumulator slightly below zero, which the next frame makes up. A step of zero
  // must be refused, as the accumulator would not shrink and the loop would not end.
  while (time_.fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime_ && time_.fixedDeltaTime_ > 0) {
    time_.fixedAccumulator_ -= time_.fixedDeltaTime_;
    time_.inFixedStep_ = true;
    RunTicks(0, &Component::FixedUpdate);
    for (auto& cb : stageCallbacks_[static_cast<int>(Stage::Physics)]) cb();
    time_.inFixedStep_ = false;
  }

  RunTicks(1, &Component::Update);                                           // 3
  for (auto& cb : stageCallbacks_[static_cast<int>(Stage::Services)]) cb();  // 4
  RunInvokes();
  RunSequences();
  for (auto& cb : stageCallbacks_[static_cast<int>(Stage::Tweens)]) cb();  // 5
  RunTicks(2, &Component::LateUpdate);                                     // 6
  if (draw) draw();                                                        // 7
  EndOfFrame();                                                            // 8
  inFrame_ = false;
}

void World::RunStarts() {
  // The list may grow while it is walked: a Start that creates objects starts them this frame too.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (!c || c->started_) continue;
    // Cleared before the test below, so that a component dropped there can be queued again by
    // ActivateComponent.
    c->startQueued_ = false;
    if (!c->enabledCalled_ || c->destroyQueued_) continue;  // queued again at its next OnEnable
    // Set before the hook: if Start disables and enables the component again, it is not queued for
    // a second Start.
    c->started_ = true;
    c->Start();
    UpdateTicking(*c);
  }
  pendingStart_.clear();
}

void World::RunTicks(int list, void (Component::*hook)()) {
  // Components added during the walk have not started, so the snapshot size loses nothing.
  const std::size_t n = tickLists_[list].size();
  // Reads the list anew at each index because a hook may add components and move it. Released
  // components leave a null slot, so the others keep their places, and ticking_ is tested at the
  // last moment, so one disabled earlier in this walk is skipped.
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = tickLists_[list][i];
    if (c && c->ticking_) (c->*hook)();
  }
}

// ============================================================================ [sequences]

SequenceId World::StartSequence(Component& owner, Sequence sequence) {
  // From here the World owns the coroutine, and each path has to destroy it exactly once.
  Sequence::CoroutineHandle h = sequence.Release();
  if (!h) return SequenceId::None;
  if (!owner.owner_->activeInHierarchy_ || owner.destroyQueued_) {
    h.destroy();  // a sequence never runs on an inactive or dying object
    return SequenceId::None;
  }
  const Scope scope(*this);
  const SequenceId id{nextSequenceId_++};
  sequences_.push_back({h, &owner, id, WaitKind::NextFrame, 0, time_.frameCount_, false, false});
  owner.liveSequences_++;
  // The first stretch, up to the first wait, runs before StartSequence returns. The id is handed
  // back even if the sequence has already finished by then.
  ResumeSequence(sequences_.size() - 1);
  return id;
}

void World::ResumeSequence(std::size_t index) {
  Sequence::CoroutineHandle h = sequences_[index].handle;
  sequences_[index].running = true;
  h.resume();
  SequenceRecord& r = sequences_[index];  // the vector may have grown during the step
  r.running = false;
  // The sequence was stopped during its own step. KillSequence has already lowered the owner's
  // count but left the coroutine alone, as one may not be destroyed while it runs; it is suspended
  // now.
  if (r.dead) {
    h.destroy();
    r.handle = {};
    return;
  }
  if (h.done()) {
    r.dead = true;
    r.owner->liveSequences_--;
    h.destroy();
    r.handle = {};
    return;
  }
  const auto& p = h.promise();
  r.kind = p.waitKind;
  r.frameWaited = time_.frameCount_;
  // A wait counts from the clock of the frame that began it: 2 s asked for at time 10 is due at
  // 12. Because frameWaited is this frame, even a wait of zero resumes on a later one.
  r.due = (p.waitKind == WaitKind::RealSeconds ? time_.realtime_ : time_.time_) + p.waitSeconds;
}

// The dead test comes first because the owner of a dead record may already be gone. The record
// itself stays in the list until RunSequences sweeps it, which keeps the index held by
// ResumeSequence right.
void World::KillSequence(SequenceRecord& r) {
  if (r.dead) return;
  r.dead = true;
  r.owner->liveSequences_--;
  if (!r.running) {
    r.handle.destroy();
    r.handle = {};
  }
}

void World::StopSequence(Component& owner, SequenceId id) {
  for (auto& r : sequences_)
    if (r.id == id && r.owner == &owner) KillSequence(r);
}

void World::StopSequencesOf(Component& owner) {
  if (owner.liveSequences_ == 0) return;
  for (auto& r : sequences_)
    if (r.owner == &owner) KillSequence(r);
}

void World::RunSequences() {
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SequenceRecord& r = sequences_[i];
    // The frame test also holds back a sequence started earlier in this same frame, for instance
    // from an Update.
    if (r.dead || r.running || r.frameWaited >= time_.frameCount_) continue;
    bool due = true;
    if (r.kind == WaitKind::GameSeconds) due = time_.time_ + kTimeEpsilon >= r.due;
    if (r.kind == WaitKind::RealSeconds) due = time_.realtime_ + kTimeEpsilon >= r.due;
    if (due) ResumeSequence(i);
  }
  // Swept after the walk, since removing records during it would shift the indices.
  std::erase_if(sequences_, [](const SequenceRecord& r) { return r.dead && !r.running; });
}

// ============================================================================ [invokes]

void World::ScheduleInvoke(Component& owner, std::string_view method, double delay, bool realtime) {
  for (const NamedMethod& m : owner.CallableMethods()) {
    if (m.name == method) {
      // The method entry is copied into the record, so the name is looked up once, here. The frame
      // number keeps even a delay of zero from running before the next frame.
      invokes_.push_back({&owner, m, (realtime ? time_.realtime_ : time_.time_) + delay, time_.frameCount_,
                          realtime, false});
      owner.liveInvokes_++;
      return;
    }
  }
  const std::string message = "delayed call of unknown method \"" + std::string(method) +
                              "\": add it to the class's CallableMethods() table";
  Warn(message);
  CRUMBLE_ASSERT(false, "delayed call names a method that its class does not declare callable");
}

// With `all` set the name is ignored. Scheduling a method twice makes two records, and both are
// cancelled here; RunInvokes removes them later.
void World::CancelInvokes(Component& owner, std::string_view method, bool all) {
  if (owner.liveInvokes_ == 0) return;
  for (auto& r : invokes_) {
    if (!r.dead && r.owner == &owner && (all || r.method.name == method)) {
      r.dead = true;
      owner.liveInvokes_--;
    }
  }
}

bool World::IsInvoking(const Component& owner, std::string_view method) const {
  if (owner.liveInvokes_ == 0) return false;
  for (const auto& r : invokes_)
    if (!r.dead && r.owner == &owner && r.method.name == method) return true;
  return false;
}

// Calls that fall due in the same frame run in the order they were scheduled, not by due time: one
// due at 2.0 and scheduled first runs before one due at 1.9.
void World::RunInvokes() {
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    InvokeRecord& r = invokes_[i];
    if (r.dead || r.frameScheduled >= time_.frameCount_) continue;
    const double now = r.realtime ? time_.realtime_ : time_.time_;
    if (now + kTimeEpsilon < r.due) continue;
    // Retired before the call, so the method may schedule itself again. The new record lies beyond
    // n and waits for a later frame, and inside the method IsInvoking does not count the call now
    // running.
    r.dead = true;
    Component* owner = r.owner;
    auto call = r.method.call;  // the record may move while the method runs
    owner->liveInvokes_--;
    call(*owner);
  }
  std::erase_if(invokes_, [](const InvokeRecord& r) { return r.dead; });
}

// ============================================================================ [destruction]

const std::vector<Component*>& World::KeptOf(const void* type) const {
  auto it = std::find_if(kept_.begin(), kept_.end(), [type](const KeptList& k) { return k.type == type; });
  if (it == kept_.end()) it = kept_.insert(kept_.end(), {type, {}, true});
  if (it->stale) {
    it->components.clear();
    for (const auto& o : objects_)
      for (const auto& c : o->components_)
        if (c->type_ == type && c->lifeline()->alive) it->components.push_back(c.get());
    it->stale = false;
  }
  return it->components;
}

void World::ReleaseComponent(Component& c) {
  for (KeptList& k : kept_)
    if (k.type == c.type_) std::erase(k.components, &c);
  // Sequence and invoke records hold a raw owner pointer, so both kinds must be retired before the
  // component is freed.
  StopSequencesOf(c);
  CancelInvokes(c, {}, true);
  for (int i = 0; i < 3; ++i) {
    if (c.tickSlot_[i] >= 0) {
      // Nulled instead of erased: a RunTicks walk or another component's stored slot would be
      // thrown off if the entries moved.
      tickLists_[i][static_cast<std::size_t>(c.tickSlot_[i])] = nullptr;
      c.tickSlot_[i] = -1;
      tickListsDirty_ = true;
    }
  }
  c.ticking_ = false;
  c.CutLifeline();
}

// Leaves the objects inert but allocated, so references held by hooks further up the call stack
// stay usable until the dead are released.
void World::DestroyNow(GameObject& object) {
  ++holdDead_;
  // Disable hooks first, parents before children, then OnDestroy, then the objects go.
  ForSubtree(object, [this](GameObject& o) {
    // Set before the hooks run, so a Destroy of this object from OnDisable returns at once and
    // StartSequence refuses new sequences.
    o.destroyQueued_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      c.destroyQueued_ = true;
      DeactivateComponent(c);
      StopSequencesOf(c);
    }
  });
  ForSubtree(object, [](GameObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i)
      if (o.components_[i]->awoken_) o.components_[i]->OnDestroy();
  });
  // Detached after OnDestroy, so those hooks still see the object under its parent.
  object.transform_.DetachFromParent();
  ForSubtree(object, [this](GameObject& o) {
    for (auto& c : o.components_) ReleaseComponent(*c);
    // An object that is already dead is not counted again; objectCount() subtracts deadObjects_
    // and relies on it being exact.
    if (!o.lifeline()->alive) return;
    o.CutLifeline();
    ++deadObjects_;
  });
  --holdDead_;
}

// The hooks come first, while the component is whole; then its records and handles are cut, and
// erasing it from the owner's list frees it.
void World::DestroyComponentNow(Component& c) {
  DeactivateComponent(c);
  StopSequencesOf(c);
  if (c.awoken_) c.OnDestroy();
  ReleaseComponent(c);
  auto& list = c.owner_->components_;
  std::erase_if(list, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::CollectGarbage(Collect when) {
  // An eighth of the list dead: each freeing then moves the list once for many objects.
  if (deadObjects_ > 0 && (when == Collect::Now || deadObjects_ * 8 >= objects_.size())) ReleaseDeadObjects();
  if (tickListsDirty_) CompactTickLists();
}

void World::ReleaseDeadObjects() const noexcept {
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->lifeline()->alive; });
  deadObjects_ = 0;
}

// Closes the gaps in place and keeps the order: A, null, B becomes A, B, and B's slot goes from 2
// to 1. The write index does not pass the read index, so no unread entry is overwritten.
void World::CompactTickLists() {
  for (int i = 0; i < 3; ++i) {
    auto& list = tickLists_[i];
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[r]->tickSlot_[i] = static_cast<std::int32_t>(w);
      list[w++] = list[r];
    }
    list.resize(w);
  }
  tickListsDirty_ = false;
}

void World::EndOfFrame() {
  // Destruction hooks may ask for more destruction; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Handle<GameObject>> objects;
    // Turned into handles because destroying one entry may take a later one with it, as when a
    // child and then its parent were queued.
    for (GameObject* o : destroyQueue_) objects.push_back(o->handle());
    // Emptied before the hooks run, so what they ask for lands in the next round of the loop.
    destroyQueue_.clear();
    std::vector<Handle<Component>> components;
    for (Component* c : componentDestroyQueue_) components.push_back(HandleOf(c));
    componentDestroyQueue_.clear();
    for (auto& h : components)
      if (Component* c = h.get(); c && !c->owner_->destroyQueued_) DestroyComponentNow(*c);
    for (auto& h : objects)
      if (GameObject* o = h.get()) DestroyNow(*o);
  }
  CollectGarbage(Collect::WhenMany);
  if (requestedScene_ >= 0) {
    const int index = requestedScene_;
    // Reset before loading, so a request made by the new scene is not wiped out.
    requestedScene_ = -1;
    DoLoadScene(index);
  }
}

// ============================================================================ [scenes]

void World::RegisterScene(int buildIndex, SceneBuilder builder) {
  scenes_[buildIndex] = std::move(builder);
}

// Several requests in one frame overwrite each other, and the last one wins.
void World::LoadScene(int buildIndex) {
  CRUMBLE_ASSERT(scenes_.contains(buildIndex), "loading a scene index that was never registered");
  requestedScene_ = buildIndex;
}

void World::LoadSceneNow(int buildIndex) {
  CRUMBLE_ASSERT(!inFrame_, "LoadSceneNow is for start-up and tests; inside a frame use LoadScene");
  CRUMBLE_ASSERT(scenes_.contains(buildIndex), "loading a scene index that was never registered");
  DoLoadScene(buildIndex);
}

void World::DoLoadScene(int buildIndex) {
  const Scope scope(*this);
  // Snapshot the roots first: destroying one never creates another root here.
  std::vector<Handle<GameObject>> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->persistent_ && o->lifeline()->alive) roots.push_back(o->handle());
  for (auto& h : roots)
    if (GameObject* o = h.get()) DestroyNow(*o);
  CollectGarbage();
  activeScene_ = buildIndex;
  time_.levelLoadTime_ = time_.time_;
  {
    // The block ends the scope, so the new tree has had its Awake/OnEnable before the clean-up
    // below. Start waits for the next frame's RunStarts.
    ConstructionScope scope(*this);
    scenes_.at(buildIndex)(*this);
  }
  // Copies of kept singletons remove themselves while waking; let them go before the first frame.
  const int pendingScene = requestedScene_;
  requestedScene_ = -1;
  EndOfFrame();
  if (requestedScene_ < 0) requestedScene_ = pendingScene;
}

// ============================================================================ [application]

void World::SetApplicationPaused(bool paused) {
  const Scope scope(*this);
  paused_ = paused;
  if (deadObjects_ > 0) ReleaseDeadObjects();  // the hooks below may walk the list themselves
  // By index, since a hook may create objects and grow the list. The hooks run on each call, even
  // when the paused state does not change.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject& o = *objects_[i];
    if (!o.activeInHierarchy_ || !o.lifeline()->alive) continue;
    for (std::size_t k = 0; k < o.components_.size(); ++k)
      if (o.components_[k]->awoken_) o.components_[k]->OnApplicationPause(paused);
  }
}

// Every OnApplicationQuit runs before the first object is destroyed, so those hooks still find the
// others in place. Objects kept across scene loads are destroyed here too.
void World::Shutdown() {
  const Scope scope(*this);
  if (deadObjects_ > 0) ReleaseDeadObjects();  // the hooks below may walk the list themselves
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject& o = *objects_[i];
    if (!o.activeInHierarchy_ || !o.lifeline()->alive) continue;
    for (std::size_t k = 0; k < o.components_.size(); ++k)
      if (o.components_[k]->awoken_) o.components_[k]->OnApplicationQuit();
  }
  std::vector<Handle<GameObject>> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && o->lifeline()->alive) roots.push_back(o->handle());
  for (auto& h : roots)
    if (GameObject* o = h.get()) DestroyNow(*o);
  CollectGarbage();
}

// ============================================================================ [singletons]

std::size_t InstanceTable::NextSlot() noexcept {
  // One counter serves all Worlds, so a slot number means the same class in each table. Relaxed
  // order is enough because only the uniqueness of the number matters.
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

InstanceTable& InstancesOf(World& world) noexcept {
  return world.instances_;
}

}  // namespace crumble
