/*
 * Lays out two cards, a yes/no question and a rating card with three choices, and hands their
 * panels and buttons to one Rate component. BuildRatePrompt drives it: for each card, Panel makes
 * the dimmed layer and the card, then Caption and RateButton fill it. No click listeners are
 * attached here; Rate gets handles to the buttons instead. Both panels are left inactive, so
 * neither shows until something activates it.
 */
#include "content/RateContent.h"

#include <string>
#include <utility>

#include "content/UiBuilders.h"
#include "game/liveops/Rate.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"

namespace crumble::content {

namespace {

constexpr Vec4 kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vec4 kRateInk{0.16f, 0.18f, 0.26f, 1.0f};
constexpr Vec4 kNo{0.93f, 0.33f, 0.31f, 1.0f};
constexpr Vec4 kRateBlue{0.20f, 0.56f, 0.95f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};
// Leaves 90 pixels at each side, (1080 - 900) / 2, and 80 above and below, (1240 - 1080) / 2.
// Enlarge it along with the cards.
constexpr Vec2 kPromptArea{1080.0f, 1240.0f};  // the taller card, 900 × 1080, with its margins

void Caption(World& world, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
             std::string text, float fontSize) {
  Label(Box(world, name, parent, kMiddle, position, size), std::move(text), fontSize, kRateInk, false);
}

Handle<Button> RateButton(World& world, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                          const std::string& caption, Vec4 color) {
  return HandleOf(MakeButton(world, name, parent, kMiddle, position, size, color, caption, 64.0f));
}

// A hidden full-screen panel that dims the game behind it, with a card in the middle.
GameObject& Panel(World& world, const std::string& name, GameObject& parent, const std::string& cardName,
                  Vec2 cardSize, GameObject*& card) {
  GameObject& panel = Layer(world, name, parent);
  Fill(panel, kDim, "");
  GameObject& c = Box(world, cardName, panel, kMiddle, {0.0f, 0.0f}, cardSize);
  Fill(c, kCard, "ui/card");
  // Two results come back: the panel, which the caller fills and then deactivates, and the card,
  // through this pointer, as the parent for the contents.
  card = &c;
  return panel;
}

}  // namespace

Rate& BuildRatePrompt(World& world, Transform& canvas, std::shared_ptr<AudioClip> buttonSfx) {
  // Stays open until the return, so it must come before the root is made and outlast the last
  // assignment to rate.
  World::ConstructionScope scope(world);
  GameObject& root = Layer(
      world, "Rate", PanelCanvas(world, "RateCanvas", canvas.gameObject(), kRatePromptAbove, kPromptArea));
  Rate& rate = root.AddComponent<Rate>();
  rate.buttonSfx = std::move(buttonSfx);

  GameObject* card = nullptr;
  GameObject& ask = Panel(world, "askPanel", root, "askCard", {900.0f, 640.0f}, card);
  Caption(world, "askTitle", *card, {0.0f, 150.0f}, {820.0f, 220.0f}, "Do you like Crumble?", 80.0f);
  // Centres at ±200 with a width of 360 leave a 40 pixel gap between the two buttons.
  rate.yesButton = RateButton(world, "yesButton", *card, {200.0f, -170.0f}, {360.0f, 170.0f}, "YES", kGreen);
  rate.noButton = RateButton(world, "noButton", *card, {-200.0f, -170.0f}, {360.0f, 170.0f}, "NO", kNo);
  ask.SetActive(false);
  rate.askPanel = HandleOf(ask);

  // Repoints card at the new card, so whatever belongs on askCard has to be added above this call.
  GameObject& ratePanel = Panel(world, "ratePanel", root, "rateCard", {900.0f, 1080.0f}, card);
  Caption(world, "rateTitle", *card, {0.0f, 400.0f}, {820.0f, 140.0f}, "Rate us!", 96.0f);
  Caption(world, "rateText", *card, {0.0f, 250.0f}, {820.0f, 160.0f},
          "A few stars in the store help us a lot", 52.0f);
  rate.rateButton =
      RateButton(world, "rateButton", *card, {0.0f, 30.0f}, {640.0f, 170.0f}, "RATE", kRateBlue);
  rate.laterButton =
      RateButton(world, "laterButton", *card, {0.0f, -180.0f}, {640.0f, 150.0f}, "LATER", kGrey);
  rate.neverButton =
      RateButton(world, "neverButton", *card, {0.0f, -370.0f}, {640.0f, 150.0f}, "NEVER", kGrey);
  ratePanel.SetActive(false);
  rate.ratePanel = HandleOf(ratePanel);
  return rate;
}

}  // namespace crumble::content
