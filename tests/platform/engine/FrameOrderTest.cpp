// The order of a frame's stages, recorded through the real World::Frame with the real physics, tweens
// and an outside service hooked in: one frame in which every stage has something to do, checked against
// the order World.h and docs/architecture.md write down.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/World.h"
#include "platform/physics/SphereCollider.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/tween/Tweens.h"

namespace crumble {
namespace {

constexpr double kFrame = 0.02;  // one fixed step a frame
using Journal = std::vector<std::string>;

// Notes one of its hooks: Start (made during one frame, it starts at the top of the next) or OnDestroy
// (a frame defers destruction to its end).
class HookNote : public Component {
 public:
  enum class Hook : std::uint8_t { Start, Destroy };
  HookNote(Journal& journal, Hook hook) : journal_(journal), hook_(hook) {}
  void Start() override {
    if (hook_ == Hook::Start) journal_.push_back("Start");
  }
  void OnDestroy() override {
    if (hook_ == Hook::Destroy) journal_.push_back("Destroy");
  }

 private:
  Journal& journal_;
  Hook hook_;
};

// Sets up, in the first frame, one thing for each stage of the second, and notes each as it comes.
class StageProbe : public Component {
 public:
  StageProbe(Journal& journal, SimulatedAdNetwork& ads) : journal_(journal), ads_(ads) {}

  // Set before the frame in which each stage has its turn.
  bool recording = false;
  GameObject* visitor = nullptr;  // a ball moved into the trigger in the recorded fixed step
  GameObject* victim = nullptr;

  void Start() override {
    StartSequence(AfterOneFrame());
    Invoke("Called", 0.0f);
    Tweens::Of(world()).Scale(transform(), 2.0f, static_cast<float>(kFrame),
                              TweenOptions{Ease::Linear, TweenClock::Game, [this] { Note("Tween"); }});
    initialized_ = ads_.onSdkInitialized.Subscribe([this](const SdkConfiguration&) { Note("Service"); });
    ads_.InitializeSdk();
  }
  void FixedUpdate() override {
    Note("FixedUpdate");
    if (recording) visitor->transform().SetPosition(Vec3(0.0f));
  }
  void OnTriggerEnter(Component&) override { Note("Trigger"); }
  void Update() override {
    Note("Update");
    if (!recording) return;
    world().Destroy(*victim);
    world().LoadScene(1);
  }
  void LateUpdate() override {
    Note("LateUpdate");
    if (!recording) world().CreateObject("newcomer").AddComponent<HookNote>(journal_, HookNote::Hook::Start);
  }
  void Called() { Note("DelayedCall"); }
  std::span<const NamedMethod> CallableMethods() const override {
    static constexpr NamedMethod kMethods[] = {Callable<&StageProbe::Called>("Called")};
    return kMethods;
  }

 private:
  Sequence AfterOneFrame() {
    co_await NextFrame();
    Note("Sequence");
  }
  void Note(const char* stage) {
    if (recording) journal_.push_back(stage);
  }

  Journal& journal_;
  SimulatedAdNetwork& ads_;
  Subscription initialized_;
};

// A world with the real tweens and an outside service, a scene to load, and the probe with a victim to
// destroy; the probe survives the scene load so that it can still note.
class FrameOrder : public ::testing::Test {
 protected:
  FrameOrder() {
    ads.SetSdkKey(std::string(86, 'k'));
    Tweens::Install(world);
    world.RegisterScene(1, [this](World&) { journal.push_back("SceneLoad"); });
    world.DontDestroyOnLoad(probeObject);
    probe.victim = &world.CreateObject("victim");
    probe.victim->AddComponent<HookNote>(journal, HookNote::Hook::Destroy);
  }

  World world;
  Journal journal;
  SimulatedAdNetwork ads{world, SimulatedAdNetworkConfig{1.0, 0.0, 0.0, 0.0}};
  GameObject& probeObject = world.CreateObject("probe");
  StageProbe& probe = probeObject.AddComponent<StageProbe>(journal, ads);
  std::function<void()> draw = [this] { journal.push_back("Draw"); };
};

TEST_F(FrameOrder, EveryStageRunsInTheDocumentedOrder) {
  probeObject.AddComponent<SphereCollider>().SetTrigger(true);
  probe.visitor = &world.CreateObject("visitor");
  probe.visitor->transform().SetPosition(Vec3(50.0f, 0.0f, 0.0f));
  (void)probe.visitor->AddComponent<SphereCollider>();

  world.Frame(kFrame, draw);
  journal.clear();
  probe.recording = true;
  world.Frame(kFrame, draw);

  EXPECT_EQ(journal, (Journal{"Start", "FixedUpdate", "Trigger", "Update", "Service", "DelayedCall",
                              "Sequence", "Tween", "LateUpdate", "Draw", "Destroy", "SceneLoad"}));
  EXPECT_EQ(world.activeSceneIndex(), 1);
}

// While the application is away a frame runs only the outside services (a notice that came due is
// still delivered), the drawing and the end of the frame: nothing ticks, no fixed step or physics, no
// delayed call, sequence or tween.
TEST_F(FrameOrder, APausedFrameRunsOnlyServicesDrawingAndTheEndOfFrame) {
  for (const Stage stage : {Stage::Physics, Stage::Services, Stage::Tweens})
    world.AddStageCallback(stage, [this, stage] {
      journal.push_back(stage == Stage::Physics    ? "PhysicsStage"
                        : stage == Stage::Services ? "ServicesStage"
                                                   : "TweensStage");
    });
  world.Frame(kFrame);  // starts the probe's sequence, delayed call, tween and the service's notice

  world.SetApplicationPaused(true);
  journal.clear();
  probe.recording = true;
  world.Destroy(*probe.victim);
  world.LoadScene(1);
  world.Frame(kFrame, draw);

  EXPECT_EQ(journal, (Journal{"Service", "ServicesStage", "Draw", "Destroy", "SceneLoad"}));
}

}  // namespace
}  // namespace crumble
