#include "content/RateContent.h"

#include <string>
#include <utility>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"
#include "services/Rate.h"

namespace crumble::content {

namespace {

constexpr Vec4 kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 kInk{0.16f, 0.18f, 0.26f, 1.0f};
constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 kGreen{0.30f, 0.78f, 0.35f, 1.0f};
constexpr Vec4 kRed{0.93f, 0.33f, 0.31f, 1.0f};
constexpr Vec4 kBlue{0.20f, 0.56f, 0.95f, 1.0f};
constexpr Vec4 kGrey{0.62f, 0.65f, 0.72f, 1.0f};

RectTransform& Rect(GameObject& o) {
  return *o.GetComponent<RectTransform>();
}

GameObject& Box(World& world, std::string name, Transform& parent, Vec2 position, Vec2 size) {
  GameObject& o = CreateUiObject(world, std::move(name), &parent);
  Rect(o).anchoredPosition = position;
  Rect(o).sizeDelta = size;
  return o;
}

void Caption(World& world, std::string name, Transform& parent, Vec2 position, Vec2 size, std::string text,
             float fontSize, Vec4 color) {
  Text& t = Box(world, std::move(name), parent, position, size).AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.color = color;
  t.bold = true;
}

Handle<Button> MakeButton(World& world, std::string name, Transform& parent, Vec2 position, Vec2 size,
                          std::string caption, Vec4 color) {
  GameObject& o = Box(world, std::move(name), parent, position, size);
  o.AddComponent<Image>().color = color;
  Button& b = o.AddComponent<Button>();
  GameObject& label = CreateUiObject(world, "label", &o.transform());
  Rect(label).Stretch();
  Text& t = label.AddComponent<Text>();
  t.text = std::move(caption);
  t.fontSize = 64.0f;
  t.color = kWhite;
  t.bold = true;
  return HandleOf(b);
}

// A hidden full-screen panel that dims the game behind it, with a card in the middle.
GameObject& Panel(World& world, std::string name, Transform& parent, std::string cardName, Vec2 cardSize,
                  Transform*& card) {
  GameObject& panel = CreateUiObject(world, std::move(name), &parent);
  Rect(panel).Stretch();
  panel.AddComponent<Image>().color = kDim;
  GameObject& c = Box(world, std::move(cardName), panel.transform(), {0.0f, 0.0f}, cardSize);
  c.AddComponent<Image>().color = kCard;
  card = &c.transform();
  return panel;
}

}  // namespace

Rate& BuildRatePrompt(World& world, Transform& canvas, std::shared_ptr<AudioClip> buttonSfx) {
  World::ConstructionScope scope(world);
  GameObject& root = CreateUiObject(world, "Rate", &canvas);
  Rect(root).Stretch();
  Rate& rate = root.AddComponent<Rate>();
  rate.buttonSfx = std::move(buttonSfx);

  Transform* card = nullptr;
  GameObject& ask = Panel(world, "askPanel", root.transform(), "askCard", {900.0f, 640.0f}, card);
  Caption(world, "askTitle", *card, {0.0f, 150.0f}, {820.0f, 220.0f}, "Do you like Crumble?", 80.0f, kInk);
  rate.yesButton = MakeButton(world, "yesButton", *card, {200.0f, -170.0f}, {360.0f, 170.0f}, "YES", kGreen);
  rate.noButton = MakeButton(world, "noButton", *card, {-200.0f, -170.0f}, {360.0f, 170.0f}, "NO", kRed);
  ask.SetActive(false);
  rate.askPanel = HandleOf(ask);

  GameObject& ratePanel = Panel(world, "ratePanel", root.transform(), "rateCard", {900.0f, 1080.0f}, card);
  Caption(world, "rateTitle", *card, {0.0f, 400.0f}, {820.0f, 140.0f}, "Rate us!", 96.0f, kInk);
  Caption(world, "rateText", *card, {0.0f, 250.0f}, {820.0f, 160.0f},
          "A few stars in the store help us a lot", 52.0f, kInk);
  rate.rateButton = MakeButton(world, "rateButton", *card, {0.0f, 30.0f}, {640.0f, 170.0f}, "RATE", kBlue);
  rate.laterButton =
      MakeButton(world, "laterButton", *card, {0.0f, -180.0f}, {640.0f, 150.0f}, "LATER", kGrey);
  rate.neverButton =
      MakeButton(world, "neverButton", *card, {0.0f, -370.0f}, {640.0f, 150.0f}, "NEVER", kGrey);
  ratePanel.SetActive(false);
  rate.ratePanel = HandleOf(ratePanel);
  return rate;
}

}  // namespace crumble::content
