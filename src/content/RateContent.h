// RateContent: the rate prompt's objects in the game scene, built under the scene's canvas.
//
//   Rate                 full-screen holder of the Rate component (always active, draws nothing)
//     askPanel           hidden; dims the screen and keeps clicks off what lies behind
//       askCard          the card: askTitle, yesButton, noButton
//     ratePanel          hidden; the same, with rateCard: rateTitle, rateText, rateButton,
//                        laterButton, neverButton
// Each button carries its caption in a child named "label" ("yesButton/label").
// Units: reference pixels of the canvas (1080 × 1920, 9:16 portrait); the cards sit in the middle.
// Not here: what the buttons do (services/Rate.h), the click sound's making (the clips are synthesised
// with the others and handed in).
#pragma once

#include <memory>

namespace crumble {
class AudioClip;
class Rate;
class Transform;
class World;
}  // namespace crumble

namespace crumble::content {

// Builds the prompt under `canvas` in one construction scope, so Rate wakes with every reference
// set. Returns the Rate component (its object is named "Rate").
Rate& BuildRatePrompt(World& world, Transform& canvas, std::shared_ptr<AudioClip> buttonSfx);

}  // namespace crumble::content
