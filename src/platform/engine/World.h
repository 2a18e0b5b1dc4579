// World: the running game. Owns every object, runs the frame, the clocks, timed sequences, delayed
// calls, scenes and the seeded random generator, and hands outside services to the game.
//
// One frame (Frame), in this order:
//   1. Start for components that have not started (also those created by another Start).
//   2. Fixed steps of fixedDeltaTime while the accumulated game time allows: FixedUpdate of every
//      component, then the Stage::Physics callbacks (the physics step, which delivers triggers).
//   3. Update of every component.
//   4. Stage::Services callbacks, then delayed calls, then timed sequences, that are due.
//   5. Stage::Tweens callbacks.
//   6. LateUpdate of every component.
//   7. The draw callback given to Frame (desktop only).
//   8. End of frame: deferred destruction, then a requested scene load.
// While the application is paused (SetApplicationPaused) a frame runs only 4's Stage::Services
// callbacks, 7 and 8, and the clocks hold.
// Components tick in the order they were created. Changes to the object tree while it is walked are
// safe: destruction is deferred, and objects created during a frame first tick on the next one.
//
// Each World keeps its own singletons (WorldInstance.h): while it runs game code (a frame, a scene
// load, creating, activating or destroying objects) it is the current World of its thread.
//
// Construction scopes (templates, scene loads) build a whole tree before any of its Awake/OnEnable
// run, so builders can set every field first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorldInstance.h"

namespace crumble {

// A template object: a builder that fills in a fresh root object (children, components, settings).
class Template {
 public:
  using Builder = std::function<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}
  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(builder_); }
  void Build(GameObject& root) const { builder_(root); }

 private:
  std::string name_;
  Builder builder_;
};

using SceneBuilder = std::function<void(World&)>;

// A final component class that sets `static constexpr bool kKeptByWorld = true` (one a World holds
// few of and is asked for every frame, as the UI's canvases are) is found from a kept list.
template <class T>
concept KeptByWorld = std::is_final_v<T> && requires {
  requires T::kKeptByWorld;
};

// Where systems outside the engine hook into the frame: Physics after each fixed step's FixedUpdate,
// Services at the start of step 4 (outside services deliver their notifications there), Tweens in
// step 5.
enum class Stage : std::uint8_t { Physics, Tweens, Services };

class World {
 public:
  explicit World(std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects
  // A new active root (or child of `parent`) object. Hooks run as components are added.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Builds the template's whole tree, places it, then runs its Awake/OnEnable.
  GameObject& Instantiate(const Template& t, Transform* parent = nullptr);
  GameObject& Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Deferred to the end of the frame; the object's children go with it.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // The object's root survives scene loads.
  void DontDestroyOnLoad(GameObject& object);

  // Active objects only, in creation order.
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // The first component of type T on an active object, in creation order.
  template <class T>
  [[nodiscard]] T* FindObjectOfType() const;
  // Every component of type T on an active object, in creation order. For a class a World holds few
  // of and looks for every frame (KeptByWorld below), from a list kept as they come and go rather
  // than from a walk over every object.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out) const;
  // Active objects by name, in creation order.
  [[nodiscard]] GameObject* Find(std::string_view name) const;

  // The live objects, in creation order (destroyed ones are let go of first).
  [[nodiscard]] std::size_t objectCount() const noexcept { return objects_.size() - deadObjects_; }
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& objects() const noexcept {
    if (deadObjects_ > 0 && holdDead_ == 0) ReleaseDeadObjects();
    return objects_;
  }

  // RAII: while one lives, Awake/OnEnable of new components wait until the outermost scope ends.
  class ConstructionScope {
   public:
    explicit ConstructionScope(World& w) : world_(w) { ++world_.constructionDepth_; }
    ~ConstructionScope() { world_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    World& world_;
  };

  // ---- scenes
  void RegisterScene(int buildIndex, SceneBuilder builder);
  // Replaces the scene at the end of this frame; objects kept across loads stay.
  void LoadScene(int buildIndex);
  // Replaces the scene now (start-up, tests). Not to be called from inside a frame.
  void LoadSceneNow(int buildIndex);
  [[nodiscard]] int activeSceneIndex() const noexcept { return activeScene_; }

  // ---- the frame
  // Advances one frame of `realDeltaSeconds`; `draw` runs between LateUpdate and the end of frame.
  void Frame(double realDeltaSeconds, const std::function<void()>& draw = {});
  void AddStageCallback(Stage stage, std::function<void()> callback);

  [[nodiscard]] const Time& time() const noexcept { return time_; }
  void SetTimeScale(float scale) noexcept { time_.timeScale_ = scale < 0 ? 0 : scale; }
  void SetFixedDeltaTime(double seconds) noexcept { time_.fixedDeltaTime_ = seconds; }
  [[nodiscard]] Random& random() noexcept { return random_; }

  // ---- application
  // Tells every awake component on an active object (OnApplicationPause). While paused, a Frame
  // runs only the Stage::Services callbacks, the draw callback and the end of frame: game time and
  // real time stand still (unscaledDeltaTime still reports the frame's length), no component ticks,
  // and no sequence, delayed call or tween moves.
  void SetApplicationPaused(bool paused);
  [[nodiscard]] bool applicationPaused() const noexcept { return paused_; }
  // Asks the runner to stop after this frame.
  void Quit() noexcept { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }
  // True between the start and the end of Frame (a press now is the frame's own, not the player's
  // before it).
  [[nodiscard]] bool inFrame() const noexcept { return inFrame_; }
  // False for a World none of whose frames is ever drawn (the simulator): a component whose work
  // only shows on screen (a label turned to the camera, a scenery animation) may skip it then, as
  // long as everything play reads, every random draw and every event stay as they would be.
  void SetDrawn(bool drawn) noexcept { drawn_ = drawn; }
  [[nodiscard]] bool drawn() const noexcept { return drawn_; }
  // OnApplicationQuit for every awake component, then every object is destroyed.
  void Shutdown();

  // ---- services: outside things the game is handed (stores, ad network, ...). Not owned unless
  // given as unique_ptr.
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T& AddService(std::unique_ptr<T> service) {
    T& ref = *service;
    services_[std::type_index(typeid(T))] = service.get();
    ownedServices_.push_back(std::shared_ptr<void>(std::move(service)));
    return ref;
  }
  // The service of type T, or null when none was set.
  template <class T>
  [[nodiscard]] T* Service() const noexcept {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // ---- singletons: this World's instance of each class that has one (X::Instance)
  // This World's instance of T, or null: for code that holds the World rather than running in it.
  template <class T>
  [[nodiscard]] T* Instance() const noexcept {
    return instances_.Get<T>();
  }
  // Makes this World the current one on its thread (X::Instance reads its instances) until the scope
  // ends, then restores the one before, so scopes nest. The World holds one while it runs game code;
  // a runner or a test holds one to call game code between frames.
  class Scope {
   public:
    explicit Scope(World& w) noexcept : previous_(InstanceTable::current_) {
      InstanceTable::current_ = &w.instances_;
    }
    ~Scope() { InstanceTable::current_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    InstanceTable* previous_;
  };

  // ---- used by Component and GameObject
  SequenceId StartSequence(Component& owner, Sequence sequence);
  void StopSequence(Component& owner, SequenceId id);
  void StopSequencesOf(Component& owner);
  void ScheduleInvoke(Component& owner, std::string_view method, double delay, bool realtime);
  void CancelInvokes(Component& owner, std::string_view method, bool all);
  [[nodiscard]] bool IsInvoking(const Component& owner, std::string_view method) const;
  void OnComponentAttached(Component& c);
  void OnActiveChanged(GameObject& root);
  void OnComponentEnabledChanged(Component& c);
  [[nodiscard]] bool constructing() const noexcept { return constructionDepth_ > 0; }

 private:
  struct SequenceRecord {
    Sequence::CoroutineHandle handle;
    Component* owner;
    SequenceId id;
    WaitKind kind;
    double due;
    std::int64_t frameWaited;
    bool running;
    bool dead;
  };
  struct InvokeRecord {
    Component* owner;
    NamedMethod method;
    double due;
    std::int64_t frameScheduled;
    bool realtime;
    bool dead;
  };

  GameObject& NewObject(std::string name, Transform* parent);
  void EndConstruction();
  void WakeTree(GameObject& object);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void UpdateTicking(Component& c);
  void RunStarts();
  void RunTicks(int list, void (Component::*hook)());
  void RunInvokes();
  void RunSequences();
  void ResumeSequence(std::size_t index);
  void KillSequence(SequenceRecord& r);
  void EndOfFrame();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void ReleaseComponent(Component& c);
  // Frees the destroyed objects now, or (lazily) once they are a good share of all of them.
  enum class Collect : std::uint8_t { Now, WhenMany };
  void CollectGarbage(Collect when = Collect::Now);
  void ReleaseDeadObjects() const noexcept;
  void DoLoadScene(int buildIndex);
  void CompactTickLists();

  Time time_;
  Random random_;
  // Destroyed objects stay in objects_, inert (lifeline cut, components released), until enough
  // have gathered: freeing each frame's few would move the whole list each time. Every walk of the
  // list skips them, and objects() lets them go before anyone outside sees the list.
  mutable std::vector<std::unique_ptr<GameObject>> objects_;
  // The components of each kept class (KeptByWorld) in creation order, made on the first look and
  // made again by one walk on the first look after one of them was added (seldom: a canvas for a
  // screen); one let go of leaves its list at once.
  struct KeptList {
    const void* type;
    std::vector<Component*> components;
    bool stale;
  };
  mutable std::vector<KeptList> kept_;
  const std::vector<Component*>& KeptOf(const void* type) const;
  mutable std::size_t deadObjects_ = 0;
  int holdDead_ = 0;  // >0 while objects are being destroyed: their hooks may look at the list
  std::vector<Component*> tickLists_[3];  // fixed, update, late; null slots are compacted away
  bool tickListsDirty_ = false;
  std::vector<Handle<Component>> pendingStart_;
  std::vector<Handle<GameObject>> pendingWake_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<SequenceRecord> sequences_;
  std::vector<InvokeRecord> invokes_;
  std::uint64_t nextSequenceId_ = 1;
  int constructionDepth_ = 0;
  std::unordered_map<int, SceneBuilder> scenes_;
  int activeScene_ = -1;
  int requestedScene_ = -1;
  std::vector<std::function<void()>> stageCallbacks_[3];
  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::shared_ptr<void>> ownedServices_;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  bool drawn_ = true;
  InstanceTable instances_;
  friend InstanceTable& InstancesOf(World& world) noexcept;
};

template <class T>
T* World::FindObjectOfType() const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_)
      if (T* c = o->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out) const {
  if constexpr (KeptByWorld<T>) {
    for (Component* c : KeptOf(ComponentTypeKey<T>()))
      if (c->owner_->activeInHierarchy_ && !c->destroyQueued_) out.push_back(static_cast<T*>(c));
  } else {
    for (const auto& o : objects_)
      if (o->activeInHierarchy_) o->GetComponents<T>(out);
  }
}

// The usual shape of a singleton that survives scene loads: the first one claims its World's
// `instance` and keeps its object across loads; a later copy destroys its own object. Returns true
// for the first.
template <class T>
bool ClaimPersistentInstance(T& self, WorldInstance<T>& instance) {
  if (T* held = self.world().template Instance<T>(); held && held != &self) {
    self.world().Destroy(self.gameObject());
    return false;
  }
  instance = HandleOf(self);
  self.world().DontDestroyOnLoad(self.gameObject());
  return true;
}

}  // namespace crumble
