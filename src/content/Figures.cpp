#include "content/Figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Animator.h"

namespace crumble::content {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Moves `value` towards `target` at a rate that settles in about 1/rate seconds.
float Approach(float value, float target, float rate, float dt) {
  return value + (target - value) * (1.0f - std::exp(-rate * dt));
}

Mat4 Translate(Vec3 t) {
  return glm::translate(Mat4(1.0f), t);
}
Mat4 RotateX(float radians) {
  return glm::rotate(Mat4(1.0f), radians, Vec3(1, 0, 0));
}
Mat4 RotateY(float radians) {
  return glm::rotate(Mat4(1.0f), radians, Vec3(0, 1, 0));
}
Mat4 RotateZ(float radians) {
  return glm::rotate(Mat4(1.0f), radians, Vec3(0, 0, 1));
}

// A limb hanging from `joint`: its mesh (centred, along y) is moved so that its top sits at the joint,
// then swung forward by `swing` (about x) and out sideways by `spread` (about z).
Mat4 Limb(Vec3 joint, float length, float swing, float spread) {
  return Translate(joint) * RotateZ(spread) * RotateX(swing) * Translate(Vec3(0, -length * 0.5f, 0));
}
}  // namespace

FigureInputs ReadFigureInputs(const Animator* animator) {
  FigureInputs in;
  if (!animator) return in;
  in.moving = animator->GetBool("isMoving");
  in.jumping = animator->GetBool("isJumping");
  in.falling = animator->GetBool("isFalling");
  in.airTriggers = animator->TriggerCount("jumpToAir");
  in.danceTriggers = animator->TriggerCount("dance");
  return in;
}

FigurePartShape PartShape(int look, FigurePart part) noexcept {
  if (look == 1) {  // stick figure
    switch (part) {
      case FigurePart::Torso:
        return {0.13f, 0.5f};
      case FigurePart::Head:
        return {0.2f, 0.4f};
      case FigurePart::Eye:
        return {0.045f, 0.09f};
      case FigurePart::Arm:
        return {0.06f, 0.5f};
      case FigurePart::Leg:
        return {0.07f, 0.58f};
      case FigurePart::Hat:
        return {0.2f, 0.4f};
    }
  }
  switch (part) {  // round and chunky
    case FigurePart::Torso:
      return {0.36f, 0.9f};
    case FigurePart::Head:
      return {0.27f, 0.54f};
    case FigurePart::Eye:
      return {0.065f, 0.13f};
    case FigurePart::Arm:
      return {0.1f, 0.42f};
    case FigurePart::Leg:
      return {0.12f, 0.36f};
    case FigurePart::Hat:
      return {0.27f, 0.54f};
  }
  return {0.1f, 0.2f};
}

void FigureAnimation::Advance(const FigureInputs& in, float dt) noexcept {
  dt = std::clamp(dt, 0.0f, 0.1f);
  if (!started_) {
    started_ = true;
    lastDance_ = in.danceTriggers;
    lastAir_ = in.airTriggers;
    dancing_ = in.danceTriggers > 0;
    dt = 0;
  }
  if (in.danceTriggers != lastDance_) dancing_ = true;
  const bool airFired = in.airTriggers != lastAir_;
  lastDance_ = in.danceTriggers;
  lastAir_ = in.airTriggers;

  time_ += dt;
  const bool inAir = in.falling || airFired;
  run_ = Approach(run_, (in.moving && !inAir && !dancing_) ? 1.0f : 0.0f, 12.0f, dt);
  hop_ = Approach(hop_, (in.jumping && !dancing_) ? 1.0f : 0.0f, 14.0f, dt);
  air_ = Approach(air_, (inAir && !dancing_) ? 1.0f : 0.0f, 8.0f, dt);
  dance_ = Approach(dance_, dancing_ ? 1.0f : 0.0f, 6.0f, dt);
  runPhase_ = std::fmod(runPhase_ + dt * 2.0f * kPi * 2.4f * std::max(run_, 0.15f), 2.0f * kPi);
  tumble_ = airFired ? tumble_ + dt * 3.0f : Approach(tumble_, 0.0f, 4.0f, dt);
}

std::vector<HatPiece> HatPieces(int hat) {
  using P = PartColor;
  switch (hat) {
    case 1:  // bandit: a mask over the eyes
    case 8:  // ninja
      return {{HatForm::Cylinder, 1.04f, 0.32f, {0, 0.08f, 0}, {0, 0, 0}, P::Accent}};
    case 2:  // chef: a tall puffed toque
      return {{HatForm::Cylinder, 0.72f, 0.7f, {0, 0.95f, 0}}, {HatForm::Sphere, 0.8f, 1.6f, {0, 1.35f, 0}}};
    case 3:  // cowboy: a wide brim and a crown
      return {{HatForm::Cylinder, 1.55f, 0.08f, {0, 0.62f, 0}},
              {HatForm::Cylinder, 0.72f, 0.55f, {0, 0.88f, 0}}};
    case 4:  // diver: goggles
      return {{HatForm::Box, 1.6f, 0.36f, {0, 0.1f, 0.85f}, {0, 0, 0}, P::Accent},
              {HatForm::Cylinder, 1.02f, 0.14f, {0, 0.1f, 0}, {0, 0, 0}, P::Dark}};
    case 5:  // farmer: a straw hat
      return {{HatForm::Cylinder, 1.45f, 0.07f, {0, 0.55f, 0}},
              {HatForm::Sphere, 0.75f, 1.5f, {0, 0.68f, 0}}};
    case 6:  // firefighter: a helmet with a long back brim
      return {{HatForm::Sphere, 1.06f, 2.12f, {0, 0.3f, -0.05f}},
              {HatForm::Cylinder, 1.3f, 0.08f, {0, 0.42f, -0.2f}}};
    case 7:  // knight: a helmet with a plume
      return {{HatForm::Cylinder, 1.08f, 0.95f, {0, 0.42f, 0}},
              {HatForm::Box, 0.18f, 0.8f, {0, 1.05f, -0.1f}, {0, 0, 0}, P::Clothing}};
    case 9:  // pirate: a flat wide hat
      return {{HatForm::Box, 1.9f, 0.35f, {0, 0.8f, 0}}, {HatForm::Cylinder, 0.8f, 0.45f, {0, 0.7f, 0}}};
    case 10:  // police: a cap with a visor
      return {{HatForm::Cylinder, 0.98f, 0.45f, {0, 0.75f, 0}},
              {HatForm::Box, 1.2f, 0.08f, {0, 0.55f, 0.7f}, {0, 0, 0}, P::Dark}};
    case 11:  // astronaut: an antenna on a collar ring
      return {{HatForm::Cylinder, 0.07f, 0.9f, {0, 1.3f, 0}, {0, 0, 0}, P::Dark},
              {HatForm::Sphere, 0.18f, 0.36f, {0, 1.78f, 0}}};
    case 12:  // clown: a cone hat with a pompom
      return {{HatForm::Cone, 0.6f, 1.2f, {0, 1.35f, 0}},
              {HatForm::Sphere, 0.22f, 0.44f, {0, 1.98f, 0}, {0, 0, 0}, P::Clothing}};
    case 13:  // robot: ear bolts and an antenna
      return {{HatForm::Cylinder, 0.3f, 0.4f, {1.0f, 0.0f, 0}, {0, 0, 90}},
              {HatForm::Cylinder, 0.3f, 0.4f, {-1.0f, 0.0f, 0}, {0, 0, 90}},
              {HatForm::Cylinder, 0.06f, 0.7f, {0, 1.2f, 0}, {0, 0, 0}, P::Dark}};
    case 14:  // viking: a helmet and two horns
      return {{HatForm::Sphere, 1.05f, 2.1f, {0, 0.35f, 0}},
              {HatForm::Cone, 0.22f, 0.8f, {0.95f, 0.85f, 0}, {0, 0, -40}, P::Clothing},
              {HatForm::Cone, 0.22f, 0.8f, {-0.95f, 0.85f, 0}, {0, 0, 40}, P::Clothing}};
    default:
      return {};
  }
}

void FigureAnimation::Pose(const FigureLook& figure, std::vector<FigurePartPose>& out) const {
  const int look = figure.family == 1 ? 1 : 0;
  const float s = figure.height / 1.43f;  // the parts below are laid out for a figure 1.43 tall
  const bool stick = look == 1;
  const FigurePartShape torso = PartShape(look, FigurePart::Torso), head = PartShape(look, FigurePart::Head);
  const FigurePartShape arm = PartShape(look, FigurePart::Arm), leg = PartShape(look, FigurePart::Leg);

  const float feet = 0.0f;               // the figure's origin is between its feet, as a body model's pivot
  const float hipY = feet + leg.length;  // a leg's tip reaches the ground
  const float torsoY = hipY + torso.length * 0.5f - (stick ? 0.02f : torso.radius * 0.55f);
  const float shoulderY = torsoY + torso.length * 0.5f - (stick ? 0.06f : torso.radius * 0.8f);
  const float headY = torsoY + torso.length * 0.5f + head.radius * (stick ? 0.95f : 0.55f);
  const float shoulderX = torso.radius + arm.radius * (stick ? 0.6f : 0.2f);
  const float hipX = stick ? 0.09f : torso.radius * 0.45f;

  // Run cycle: legs and arms swing in opposition, the body bobs and leans into the run.
  const float swing = std::sin(runPhase_) * 0.9f * run_;
  const float bob = std::abs(std::sin(runPhase_)) * 0.06f * run_;
  float lean = 0.18f * run_;
  // Hop: tucked legs and arms thrown out.
  const float tuck = hop_ * 0.9f;
  // Falling: arms straight up, waving; legs kicking.
  const float wave = std::sin(time_ * 14.0f) * 0.35f * air_;
  const float kick = std::sin(time_ * 11.0f) * 0.5f * air_;
  // Dance: bounce, sway, arms pumping overhead in turn.
  const float beat = time_ * 2.0f * kPi * 2.0f;
  const float bounce = std::abs(std::sin(beat * 0.5f)) * 0.08f * dance_;
  const float sway = std::sin(beat * 0.5f) * 0.25f * dance_;
  lean += 0.25f * std::sin(tumble_) * air_;

  const Mat4 root = glm::scale(Mat4(1.0f), Vec3(s)) * Translate(Vec3(0, bob + bounce, 0)) *
                    Translate(Vec3(0, feet, 0)) * RotateY(dance_ * std::sin(beat * 0.25f) * 0.6f) *
                    RotateZ(sway * 0.4f) * RotateX(lean) * Translate(Vec3(0, -feet, 0));

  const PartColor skin = PartColor::Skin;
  const PartColor clothing = stick ? skin : PartColor::Clothing;
  const PartColor trousers = stick ? skin : PartColor::Accent;
  out.push_back({FigurePart::Torso, root * Translate(Vec3(0, torsoY, 0)), clothing});
  const Mat4 headM = root * Translate(Vec3(0, headY, 0)) * RotateZ(sway * 0.5f);
  out.push_back({FigurePart::Head, headM, skin});
  if (!stick) {
    const std::vector<HatPiece> pieces = HatPieces(figure.hat);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const HatPiece& h = pieces[i];
      const Mat4 m = headM * Translate(h.offset * head.radius) * RotateY(glm::radians(h.euler.y)) *
                     RotateX(glm::radians(h.euler.x)) * RotateZ(glm::radians(h.euler.z));
      out.push_back({FigurePart::Hat, m, h.color, static_cast<int>(i)});
    }
  }
  // Eyes on the face (+z), dark.
  const float eyeZ = (stick ? head.radius : std::max(head.radius, torso.radius * 0.8f)) * 0.93f;
  const float eyeY = stick ? 0.03f : 0.02f;
  for (float side : {-1.0f, 1.0f}) {
    const Mat4 e = headM * Translate(Vec3(side * head.radius * 0.38f, eyeY, eyeZ)) *
                   glm::scale(Mat4(1.0f), Vec3(1.0f, 1.35f, 0.6f));
    out.push_back({FigurePart::Eye, e, PartColor::Dark});
  }

  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    // Arms: the run swing, thrown out on the hop, up while falling, pumping while dancing.
    float armSwing = (left ? swing : -swing) * 0.9f;
    float armSpread = side * (0.18f + tuck * 0.9f);
    armSwing = armSwing * (1 - air_) + (-kPi * 0.95f + wave * side) * air_;
    armSpread = armSpread * (1 - air_) + side * 0.3f * air_;
    const float pump = std::sin(beat + (left ? 0.0f : kPi));
    armSwing = armSwing * (1 - dance_) + (-kPi * 0.85f + pump * 0.5f) * dance_;
    armSpread = armSpread * (1 - dance_) + side * (0.35f + 0.2f * pump) * dance_;
    out.push_back({FigurePart::Arm,
                   root * Limb(Vec3(side * shoulderX, shoulderY, 0), arm.length, armSwing, armSpread),
                   clothing});

    // Legs: opposite to the arm on the same side; tucked on the hop; kicking when falling.
    float legSwing = (left ? -swing : swing) - tuck * 0.8f + (left ? kick : -kick);
    const float step = std::max(0.0f, std::sin(beat + (left ? 0.0f : kPi))) * 0.5f * dance_;
    legSwing = legSwing * (1 - dance_) - step;
    out.push_back(
        {FigurePart::Leg,
         root * Limb(Vec3(side * hipX, hipY, 0), leg.length, legSwing, side * (0.04f + air_ * 0.15f)),
         trousers});
  }
}

// ---- the rigs

namespace {

constexpr int kDetails = 3;    // FigureDetail: Crowd, CloseUp, Far
constexpr int kBodyParts = 5;  // every FigurePart but the hat

// A body's meshes at both levels of detail, and its motion: the animation above.
class BodyRig final : public FigureRig, public std::enable_shared_from_this<BodyRig> {
 public:
  BodyRig(int family, int hat) : family_(family), hat_(hat) {
    const std::vector<HatPiece> pieces = HatPieces(hat);
    const float headRadius = PartShape(family, FigurePart::Head).radius;
    for (int detail = 0; detail < kDetails; ++detail) {
      // Few facets in the arena (twenty characters of eleven parts each are most of the frame's
      // triangles), fewer still for one a few dozen pixels tall, a few more for the close-up picture.
      const bool close = detail == static_cast<int>(FigureDetail::CloseUp);
      const bool far = detail == static_cast<int>(FigureDetail::Far);
      for (int part = 0; part < kBodyParts; ++part) {
        const FigurePartShape shape = PartShape(family, static_cast<FigurePart>(part));
        const bool small = static_cast<FigurePart>(part) == FigurePart::Eye;
        const int segments = close ? (small ? 8 : 12) : far ? (small ? 4 : 6) : (small ? 6 : 8);
        parts_[detail][part] = MakeMesh("figurePart", CapsuleShape{.radius = shape.radius,
                                                                   .height = shape.length,
                                                                   .segments = segments,
                                                                   .rings = close ? 3 : 2});
      }
      for (const HatPiece& h : pieces) {
        const float r = h.radius * headRadius, len = h.height * headRadius;
        MeshShape shape;
        switch (h.form) {
          case HatForm::Box:
            shape = BoxShape{Vec3(r, len, r * 0.5f)};
            break;
          case HatForm::Sphere:
            shape = SphereShape{.radius = r,
                                .segments = close ? 14
                                            : far ? 8
                                                  : 10,
                                .rings = close ? 4
                                         : far ? 2
                                               : 3};
            break;
          case HatForm::Cylinder:
            shape = CylinderShape{.radius = r, .height = len};
            break;
          case HatForm::Cone:
            shape = ConeShape{.radius = r, .height = len};
            break;
        }
        hats_[detail].push_back(MakeMesh("hat", std::move(shape)));
      }
    }
  }

  [[nodiscard]] std::unique_ptr<FigureMotion> NewMotion() const override;

  void Pose(const FigureAnimation& animation, FigureDetail detail, float height,
            std::vector<PosedPart>& out) const {
    scratch_.clear();
    animation.Pose({.family = family_, .height = height, .hat = hat_}, scratch_);
    const int d = static_cast<int>(detail);
    for (const FigurePartPose& p : scratch_) {
      const MeshRef* mesh = nullptr;
      if (p.part != FigurePart::Hat)
        mesh = &parts_[d][static_cast<int>(p.part)];
      else if (p.piece >= 0 && static_cast<std::size_t>(p.piece) < hats_[d].size())
        mesh = &hats_[d][static_cast<std::size_t>(p.piece)];
      if (mesh) out.push_back({mesh, p.local, p.color});
    }
  }

 private:
  int family_, hat_;
  MeshRef parts_[kDetails][kBodyParts];
  std::vector<MeshRef> hats_[kDetails];
  // The renderers draw on one thread, one figure at a time.
  mutable std::vector<FigurePartPose> scratch_;
};

class BodyMotion final : public FigureMotion {
 public:
  explicit BodyMotion(std::shared_ptr<const BodyRig> rig) : rig_(std::move(rig)) {}
  void Advance(const Animator* animator, float dt) override {
    animation_.Advance(ReadFigureInputs(animator), dt);
  }
  void Pose(FigureDetail detail, float height, std::vector<PosedPart>& out) const override {
    rig_->Pose(animation_, detail, height, out);
  }
  [[nodiscard]] float airWeight() const override { return animation_.airWeight(); }

 private:
  std::shared_ptr<const BodyRig> rig_;
  FigureAnimation animation_;
};

std::unique_ptr<FigureMotion> BodyRig::NewMotion() const {
  return std::make_unique<BodyMotion>(shared_from_this());
}

}  // namespace

// Made once: every look wearing a body shares its rig (and so its meshes).
std::shared_ptr<const FigureRig> RoundFigureRig(int hat) {
  static const auto rigs = [] {
    std::vector<std::shared_ptr<const FigureRig>> all;
    for (int h = 0; h <= kHatCount; ++h) all.push_back(std::make_shared<const BodyRig>(0, h));
    return all;
  }();
  return rigs[static_cast<std::size_t>(hat >= 0 && hat <= kHatCount ? hat : 0)];
}

std::shared_ptr<const FigureRig> StickFigureRig() {
  static const std::shared_ptr<const FigureRig> rig = std::make_shared<const BodyRig>(1, 0);
  return rig;
}

}  // namespace crumble::content
