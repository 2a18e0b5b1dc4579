// A probe component that records every lifecycle call it receives, into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble::testing {

// Probes given the same journal interleave their entries in call order, so a test can compare one
// list such as "a.Awake", "b.Awake". The journal is held by reference and must outlive every
// probe, including the OnDestroy calls at teardown.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // One hook yields two different entries, so the journal shows the direction of the change.
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

  // Set to skip noting the per-frame ticks.
  bool quietTicks = false;

 private:
  void Note(const char* what) {
    const std::string w = what;
    // Read on each call, so ticks can be silenced midway; other entries still go in.
    if (quietTicks && (w == "Update" || w == "FixedUpdate" || w == "LateUpdate")) return;
    journal_.push_back(label_ + "." + w);
  }
  std::vector<std::string>& journal_;
  std::string label_;
};

}  // namespace crumble::testing
