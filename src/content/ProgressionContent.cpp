// Index
//   [data]      catalogue.json and daily.json
//   [layout]    small builders for rectangles, images, labels and buttons
//   [windows]   the notice and the random-skin window both shops share
//   [grid]      the grid shop and its cell template
//   [strip]     the horizontal shop, its cell template and its scroll arrows
//   [calendar]  the daily rewards
//   [entry]     AddProgressionScreens
#include "content/ProgressionContent.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/Looks.h"
#include "content/UiBuilders.h"
#include "content/WiggleWhileShown.h"
#include "game/progression/Reward.h"
#include "game/progression/SkinItem.h"
#include "game/progression/SkinsItemHorizontal.h"
#include "game/progression/SkinsPanel.h"
#include "game/progression/SkinsPanelHorizontal.h"
#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFade.h"
#include "platform/ui/UiQuery.h"

namespace crumble::content {
namespace {

// ============================================================================ [data]

constexpr std::size_t kGridMostPages = 4;  // what fits on the 9:16 card

SkinType ReadRarity(const DataNode& node) {
  const std::string s = node.String();
  if (s == "Uncommon") return SkinType::Uncommon;
  if (s == "Rare") return SkinType::Rare;
  if (s == "Epic") return SkinType::Epic;
  node.Fail("expected \"Uncommon\", \"Rare\" or \"Epic\", found " + QuoteData(s));
}

bool IsLook(const LooksData& looks, const std::string& name) {
  for (const auto& l : looks.hyperCasual)
    if (l.name == name) return true;
  for (const auto& c : looks.stickman)
    if (c.name == name) return true;
  return false;
}

const char* RarityName(SkinType t) {
  switch (t) {
    case SkinType::Rare:
      return "RARE";
    case SkinType::Epic:
      return "EPIC";
    default:
      return "UNCOMMON";
  }
}

// ============================================================================ [layout]

const Vec4 kCell{0.93f, 0.91f, 1.0f, 1.0f};  // a shop cell's face

// The areas the panels need on screen, their margins included (reference pixels, see PanelCanvas).
constexpr Vec2 kGridShopArea{1080.0f, 1800.0f};   // the 1040 × 1720 card
constexpr Vec2 kStripShopArea{1080.0f, 1920.0f};  // the bottom sheet, as tall a part as in portrait
constexpr Vec2 kCalendarArea{1080.0f, 1680.0f};   // the 1000 × 1560 card

// A full-screen layer that keeps pointers off what lies under it.
GameObject& Blocker(World& w, const std::string& name, GameObject& parent, Vec4 shade) {
  GameObject& o = Layer(w, name, parent);
  Fill(o, shade, "");
  return o;
}

// The cell's slot: cells are created one after the other under their container, so the count of
// siblings says where the new one goes.
std::size_t SlotOf(const GameObject& cell) {
  const Transform* parent = cell.transform().parent();
  return parent ? parent->childCount() - 1 : 0;
}

// ============================================================================ [windows]

// The shop's shared settings: the window, its close button, the notice, the random-skin window.
void BuildShared(World& w, GameObject& root, GameObject& panel, GameObject& noticeParent, Vec2 noticeAt,
                 SkinsShop& shop, const std::vector<Skin>& skins, const ProgressionSounds& sounds) {
  shop.panel = panel.handle();
  shop.skins = MakeSkinList(skins);
  shop.buttonSfx = sounds.button;

  GameObject& notice = Box(w, "notEnoughCashImg", noticeParent, {0.5f, 0.5f}, noticeAt, {900.0f, 130.0f});
  Image& noticeImg = Fill(notice, kRed, "rounded");
  noticeImg.SetAlpha(0.0f);
  noticeImg.raycastTarget = false;
  GameObject& caption = Layer(w, "label", notice);
  Label(caption, "NOT ENOUGH MONEY", 64.0f).color.w = 0.0f;
  caption.AddComponent<TextFade>().plate = HandleOf(noticeImg);  // the caption fades with its plate
  notice.SetActive(false);
  shop.notEnoughCashImg = HandleOf(noticeImg);

  // Over the shop's window: a grant shows it on top of whatever the window holds.
  GameObject& window = Blocker(w, "randomSkinPanel", root, kShade);
  GameObject& card = Box(w, "card", window, {0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 960.0f});
  Fill(card, kCard, "panel");
  Label(Box(w, "title", card, {0.5f, 1.0f}, {0.0f, -110.0f}, {760.0f, 140.0f}), "NEW SKIN!", 110.0f,
        {1.0f, 0.85f, 0.25f, 1.0f});
  GameObject& picture = Box(w, "randomSkinImg", card, {0.5f, 0.5f}, {0.0f, 40.0f}, {440.0f, 440.0f});
  Image& pictureImg = Fill(picture, kWhite, "");
  pictureImg.preserveAspect = true;
  shop.randomSkinImg = HandleOf(pictureImg);
  shop.niceButton = HandleOf(MakeButton(w, "niceButton", card, {0.5f, 0.0f}, {0.0f, 140.0f}, {480.0f, 160.0f},
                                        kGreen, "NICE!", 80.0f));
  window.SetActive(false);
  shop.randomSkinPanel = window.handle();
}

// ============================================================================ [grid]

constexpr float kGridCellPitch = 170.0f;
constexpr float kGridPagePitch = 300.0f;

Template GridCellTemplate() {
  // Cells are made once per scene, in catalogue order: "skinItems<catalogue index>".
  return Template("SkinItem", [made = std::make_shared<std::size_t>(0)](GameObject& root) {
    root.SetName("skinItems" + std::to_string((*made)++));
    World& w = root.world();
    auto* rect = &root.AddComponent<RectTransform>();
    const float x = (static_cast<float>(SlotOf(root)) - 2.5f) * kGridCellPitch;
    rect->SetAnchor({0.5f, 0.5f});
    rect->anchoredPosition = {x, 0.0f};
    rect->sizeDelta = {160.0f, 290.0f};
    Fill(root, kCell);

    auto& item = root.AddComponent<SkinItem>();
    GameObject& picture = Box(w, "skinImg", root, {0.5f, 1.0f}, {0.0f, -85.0f}, {140.0f, 140.0f});
    item.skinImg = HandleOf(Fill(picture, kWhite, ""));
    item.skinImg->preserveAspect = true;
    GameObject& badge = Box(w, "typeImage", root, {1.0f, 1.0f}, {-24.0f, -24.0f}, {48.0f, 48.0f});
    item.typeImage = HandleOf(Fill(badge, kWhite, "dot_full"));
    item.uncommonSpr = Sprite("dot_full");
    item.rareSpr = Sprite("star");
    item.epicSpr = Sprite("trophy_diamond");

    Button& buy = MakeButton(w, "buyButton", root, {0.5f, 0.0f}, {0.0f, 55.0f}, {150.0f, 90.0f}, kGreen, "");
    item.buyButton = HandleOf(buy);
    item.costText = HandleOf(Label(Layer(w, "costText", buy.gameObject()), "0", 44.0f));
    Button& use =
        MakeButton(w, "useButton", root, {0.5f, 0.0f}, {0.0f, 55.0f}, {150.0f, 90.0f}, kBlue, "USE", 44.0f);
    use.gameObject().SetActive(false);
    item.useButton = HandleOf(use);
  });
}

// ============================================================================ [strip]

constexpr float kStripLeft = 40.0f;        // the strip's left edge inside the sheet
constexpr float kStripView = 1000.0f;      // how much of the strip the sheet shows
constexpr float kStripCellPitch = 200.0f;  // two cells widen the strip by 400
constexpr float kStripScrollStep = 600.0f;
constexpr float kStripScrollSeconds = 0.25f;

Template StripCellTemplate() {
  // Cells are made once per scene, in catalogue order: "skinItems<catalogue index>".
  return Template("SkinsItemHorizontal", [made = std::make_shared<std::size_t>(0)](GameObject& root) {
    root.SetName("skinItems" + std::to_string((*made)++));
    World& w = root.world();
    auto* rect = &root.AddComponent<RectTransform>();
    rect->SetAnchor({0.0f, 0.5f});
    rect->pivot = {0.0f, 0.5f};
    rect->anchoredPosition = {10.0f + static_cast<float>(SlotOf(root)) * kStripCellPitch, 0.0f};
    rect->sizeDelta = {180.0f, 200.0f};

    auto& item = root.AddComponent<SkinsItemHorizontal>();
    // The template frame: a locked cell until its skin is owned.
    Fill(Layer(w, "cellBack", root), kCell);
    GameObject& frame = Layer(w, "typeImage", root, 6.0f);
    item.typeImage = HandleOf(Fill(frame, kWhite, "lock"));
    item.uncommonNotActiveSpr = Sprite("frame_uncommon");
    item.rareNotActiveSpr = Sprite("frame_rare");
    item.epicNotActiveSpr = Sprite("frame_epic");
    item.uncommonActiveSpr = Sprite("frame_uncommon_active");
    item.rareActiveSpr = Sprite("frame_rare_active");
    item.epicActiveSpr = Sprite("frame_epic_active");

    GameObject& picture = Layer(w, "skinImg", root, 14.0f);
    Image& img = Fill(picture, kWhite, "");
    img.preserveAspect = true;
    img.SetEnabled(false);
    picture.AddComponent<Button>().interactable = false;  // the picture takes taps once shown
    item.skinImg = HandleOf(img);
  });
}

// Where the strip's left edge goes when moved `by` from where it is: within its width, so the first
// cell never leaves the left edge and the last never leaves the view's right end.
float StripStop(const RectTransform& strip, float by) {
  const float leftmost = kStripLeft - std::max(0.0f, strip.sizeDelta.x - kStripView);
  return std::clamp(strip.anchoredPosition.x + by, leftmost, kStripLeft);
}

// A drag across the strip's row moves the strip with the pointer, within the same stops.
void AddStripDrag(GameObject& view, SkinsPanelHorizontal& shop, RectTransform& strip) {
  Handle<RectTransform> target = HandleOf(strip);
  view.AddComponent<DragArea>().onDrag.AddListener(shop, [target](Vec2 by) {
    if (RectTransform* s = target.get()) s->anchoredPosition.x = StripStop(*s, by.x);
  });
}

// Arrows that slide the strip by a few cells, within its width.
void AddScrollArrows(World& w, GameObject& row, SkinsPanelHorizontal& shop, RectTransform& strip) {
  Handle<RectTransform> target = HandleOf(strip);
  auto slide = [target](float by) {
    if (RectTransform* s = target.get())
      Tweens::Of(s->world()).AnchorPos(*s, Axis::X, StripStop(*s, by), kStripScrollSeconds);
  };
  Button& left = IconButton(w, "scrollLeftButton", row, {0.5f, 0.5f}, {-460.0f, 0.0f}, {110.0f, 110.0f}, kInk,
                            "arrow_left");
  left.onClick.AddListener(shop, [slide] { slide(kStripScrollStep); });
  Button& right = IconButton(w, "scrollRightButton", row, {0.5f, 0.5f}, {460.0f, 0.0f}, {110.0f, 110.0f},
                             kInk, "arrow_right");
  right.onClick.AddListener(shop, [slide] { slide(-kStripScrollStep); });
}

// The free-money button's caption, "+100". Appended rather than "+" + text: GCC 12 warns falsely
// (-Wrestrict) on a literal put before a temporary string.
std::string FreeMoneyCaption(int amount) {
  return std::string("+").append(std::to_string(amount));
}

}  // namespace

// ============================================================================ [data] entry points

SkinList MakeSkinList(const std::vector<Skin>& skins) {
  SkinList out;
  out.reserve(skins.size());
  for (const Skin& s : skins) out.push_back(std::make_shared<Skin>(s));
  return out;
}

std::size_t GridPagesFor(std::size_t skinCount) noexcept {
  return (skinCount + SkinsPanel::kCellsPerPage - 1) / SkinsPanel::kCellsPerPage;
}

ProgressionData LoadProgression(const std::filesystem::path& dataDir, const LooksData* looks) {
  ProgressionData data;
  const DataFile catalogue = DataFile::Load(dataDir / "catalogue.json", "catalogue.json");
  const DataNode root = catalogue.root();
  const std::string layout = root.StringOr("shopLayout", "horizontal");
  if (layout == "grid") {
    data.shopLayout = ShopLayout::Grid;
  } else if (layout != "horizontal") {
    root["shopLayout"].Fail("expected \"horizontal\" or \"grid\", found " + QuoteData(layout));
  }
  std::set<std::string> meshes;
  // The pictures show each look as the player wears it; without the looks a skin's picture is its name.
  const std::optional<CharacterLooks> characters =
      looks ? std::optional<CharacterLooks>(MakeCharacterLooks(*looks)) : std::nullopt;
  for (const DataNode& node : root["skins"].Items(1)) {
    Skin s;
    const DataNode mesh = node["mesh"];
    s.meshName = mesh.String();
    if (looks && !IsLook(*looks, s.meshName))
      mesh.Fail(QuoteData(s.meshName) + " is not a look of looks.json");
    if (!meshes.insert(s.meshName).second) mesh.Fail(QuoteData(s.meshName) + " has a skin already");
    s.Cost = node["cost"].Int(0);
    s.Type = ReadRarity(node["rarity"]);
    s.Bought = node.BoolOr("owned", false);
    s.Sprite = Sprite("skin_" + s.meshName);
    if (characters) s.Sprite.portrait = LookPortrait(*characters, s.meshName);
    data.skins.push_back(std::move(s));
  }
  if (data.shopLayout == ShopLayout::Grid && GridPagesFor(data.skins.size()) > kGridMostPages)
    root["skins"].Fail("the grid shop shows at most " +
                       std::to_string(kGridMostPages * SkinsPanel::kCellsPerPage) + " skins");

  const DataFile daily = DataFile::Load(dataDir / "daily.json", "daily.json");
  for (const DataNode& node : daily.root()["days"].Items(DailyRewards::kDays, DailyRewards::kDays)) {
    DailyGift gift;
    if (node.Has("skin")) {
      gift.skin = ReadRarity(node["skin"]);
      if (node.Has("money")) node.Fail("a day gives money or a skin, not both");
    } else {
      gift.money = node["money"].Int(1);
    }
    data.days.push_back(gift);
  }
  return data;
}

// ============================================================================ [grid] entry point

SkinsPanel& AddGridShop(World& w, GameObject& canvas, const std::vector<Skin>& skins,
                        const ProgressionSounds& sounds) {
  GameObject& root = Layer(w, "SkinsPanel", PanelCanvas(w, "SkinsCanvas", canvas, kShopAbove, kGridShopArea));
  auto& shop = root.AddComponent<SkinsPanel>();
  GameObject& panel = Blocker(w, "panel", root, kShade);
  GameObject& card = Box(w, "card", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1040.0f, 1720.0f});
  Fill(card, kCard, "panel");
  Label(Box(w, "title", card, {0.5f, 1.0f}, {0.0f, -100.0f}, {700.0f, 140.0f}), "SKINS", 110.0f, kPurple);
  shop.closeButton = HandleOf(
      IconButton(w, "closeButton", card, {1.0f, 1.0f}, {-90.0f, -90.0f}, {120.0f, 120.0f}, kRed, "close"));

  const std::size_t pages = std::max<std::size_t>(1, GridPagesFor(skins.size()));
  for (std::size_t i = 0; i < pages; ++i) {
    GameObject& page = Box(w, "skinPanelsParentTransforms" + std::to_string(i), card, {0.5f, 1.0f},
                           {0.0f, -340.0f - static_cast<float>(i) * kGridPagePitch}, {1020.0f, 290.0f});
    shop.skinPanelsParentTransforms.push_back(page.handle());
  }
  shop.skinPrefab = GridCellTemplate();

  // Both play a video first.
  Button& random = MakeButton(w, "randomSkinButton", card, {0.5f, 0.0f}, {-250.0f, 130.0f}, {440.0f, 160.0f},
                              kPurple, "FREE SKIN", 56.0f);
  MarkButton(w, random, "videoMark", "video");
  shop.randomSkinButton = HandleOf(random);
  Button& money = MakeButton(w, "getMoneyButton", card, {0.5f, 0.0f}, {250.0f, 130.0f}, {440.0f, 160.0f},
                             kOrange, FreeMoneyCaption(SkinsPanel::kFreeMoney), 64.0f);
  MarkButton(w, money, "videoMark", "video");
  shop.getMoneyButton = HandleOf(money);
  // Both offer a video here.
  AddButtonWiggle(random);
  AddButtonWiggle(money);
  BuildShared(w, root, panel, card, {0.0f, -560.0f}, shop, skins, sounds);
  panel.SetActive(false);
  return shop;
}

// ============================================================================ [strip] entry point

SkinsPanelHorizontal& AddHorizontalShop(World& w, GameObject& canvas, const std::vector<Skin>& skins,
                                        const ProgressionSounds& sounds) {
  GameObject& root =
      Layer(w, "SkinsPanelHorizontal", PanelCanvas(w, "SkinsCanvas", canvas, kShopAbove, kStripShopArea));
  auto& shop = root.AddComponent<SkinsPanelHorizontal>();
  // The upper part stays clear so the zoomed-in character shows; it still keeps taps off the menu.
  GameObject& panel = Blocker(w, "panel", root, kClear);
  // The sheet spans the screen's width: on a landscape screen the strip shows more cells.
  GameObject& sheet = Box(w, "sheet", panel, {0.5f, 0.0f}, {0.0f, 390.0f}, {0.0f, 780.0f});
  sheet.GetComponent<RectTransform>()->anchorMin = {0.0f, 0.0f};
  sheet.GetComponent<RectTransform>()->anchorMax = {1.0f, 0.0f};
  Fill(sheet, kCard, "panel");
  // On the sheet's corner, clear of the menu's title that stays on show above the character.
  shop.closeButton = HandleOf(
      IconButton(w, "closeButton", sheet, {1.0f, 1.0f}, {-90.0f, -80.0f}, {120.0f, 120.0f}, kRed, "close"));
  Label(Box(w, "title", sheet, {0.5f, 1.0f}, {0.0f, -70.0f}, {700.0f, 120.0f}), "SKINS", 96.0f, kPurple);

  // The strip's row, across the sheet: dragging it scrolls the strip (clear, but it takes the press).
  GameObject& view = Box(w, "stripView", sheet, {0.5f, 0.5f}, {0.0f, 110.0f}, {0.0f, 220.0f});
  view.GetComponent<RectTransform>()->anchorMin = {0.0f, 0.5f};
  view.GetComponent<RectTransform>()->anchorMax = {1.0f, 0.5f};
  Fill(view, kClear, "");
  GameObject& strip = CreateUiObject(w, "contentParent", &view.transform());
  auto* rect = strip.GetComponent<RectTransform>();
  rect->SetAnchor({0.0f, 0.5f});
  rect->pivot = {0.0f, 0.5f};
  rect->anchoredPosition = {kStripLeft, 0.0f};
  rect->sizeDelta = {kStripCellPitch * static_cast<float>(SkinsPanelHorizontal::kCellsInFirstWidth), 220.0f};
  shop.contentParent = HandleOf(rect);
  shop.skinPrefab = StripCellTemplate();

  GameObject& row = Box(w, "buttons", sheet, {0.5f, 0.5f}, {0.0f, -150.0f}, {1080.0f, 170.0f});
  Button& random = MakeButton(w, "randomSkinButton", row, {0.5f, 0.5f}, {-175.0f, 0.0f}, {330.0f, 160.0f},
                              kPurple, shop.randomSkinCaption, 64.0f, "randomSkinButtonText");
  shop.randomSkinButton = HandleOf(random);
  shop.randomSkinButtonText =
      HandleOf(random.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>());
  MarkButton(w, random, "coinMark", "coin");  // it costs money; the free money comes with a video
  Button& money = MakeButton(w, "getMoneyButton", row, {0.5f, 0.5f}, {175.0f, 0.0f}, {330.0f, 160.0f},
                             kOrange, FreeMoneyCaption(SkinsPanelHorizontal::kFreeMoney), 64.0f);
  MarkButton(w, money, "videoMark", "video");
  shop.getMoneyButton = HandleOf(money);
  // The free money comes with a video; the random skin here is bought, so it keeps still.
  AddButtonWiggle(money);
  AddScrollArrows(w, row, shop, *rect);
  AddStripDrag(view, shop, *rect);
  BuildShared(w, root, panel, sheet, {0.0f, -310.0f}, shop, skins, sounds);
  panel.SetActive(false);
  return shop;
}

// ============================================================================ [calendar]

DailyRewards& AddDailyRewards(World& w, GameObject& canvas, const std::vector<DailyGift>& days,
                              const ProgressionSounds& sounds) {
  GameObject& root =
      Layer(w, "DailyRewards", PanelCanvas(w, "DailyRewardsCanvas", canvas, kCalendarAbove, kCalendarArea));
  auto& daily = root.AddComponent<DailyRewards>();
  daily.gifts = days;
  daily.buttonSfx = sounds.button;
  GameObject& panel = Blocker(w, "panel", root, kShade);
  daily.panel = panel.handle();
  GameObject& card = Box(w, "card", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 1560.0f});
  Fill(card, kCard, "panel");
  Label(Box(w, "title", card, {0.5f, 1.0f}, {-40.0f, -100.0f}, {800.0f, 140.0f}), "DAILY REWARDS", 80.0f,
        kOrange);

  for (std::size_t i = 0; i < days.size(); ++i) {
    const DailyGift& gift = days[i];
    const bool firstRow = i < 4;
    const float x =
        firstRow ? (static_cast<float>(i) - 1.5f) * 230.0f : (static_cast<float>(i) - 5.0f) * 230.0f;
    GameObject& cell = Box(w, "rewards" + std::to_string(i), card, {0.5f, 1.0f},
                           {x, firstRow ? -340.0f : -610.0f}, {210.0f, 250.0f});
    Fill(cell, kCell, "panel");
    Label(Box(w, "dayText", cell, {0.5f, 1.0f}, {0.0f, -35.0f}, {200.0f, 60.0f}),
          "DAY " + std::to_string(i + 1), 40.0f, kInk, false);
    const char* icon = gift.skin ? "gift" : "coin";
    Fill(Box(w, "icon", cell, {0.5f, 0.5f}, {0.0f, 5.0f}, {100.0f, 100.0f}), kWhite, icon).preserveAspect =
        true;
    const std::string amount = gift.skin ? "SKIN" : std::to_string(gift.money);
    auto& reward = cell.AddComponent<Reward>();
    reward.amountText = HandleOf(
        Label(Box(w, "amountText", cell, {0.5f, 0.0f}, {0.0f, 40.0f}, {200.0f, 60.0f}), amount, 44.0f));
    reward.selectedSprite = Sprite("button");
    reward.daySprite = Sprite(icon);
    reward.amount = amount;
    reward.skinOrCash = gift.skin ? std::string(RarityName(*gift.skin)) + " SKIN" : std::string("CASH");
    daily.rewards.push_back(HandleOf(reward));
  }

  // The reward on offer; its captions sit apart from the day cells' own ("offer/amountText").
  GameObject& offer = Box(w, "offer", card, {0.5f, 0.5f}, {0.0f, -290.0f}, {900.0f, 460.0f});
  GameObject& big = Box(w, "rewardsImg", offer, {0.5f, 0.5f}, {0.0f, 150.0f}, {260.0f, 260.0f});
  Image& bigImg = Fill(big, kWhite, "gift");
  bigImg.preserveAspect = true;
  daily.rewardsImg = HandleOf(bigImg);
  daily.amountText = HandleOf(
      Label(Box(w, "amountText", offer, {0.5f, 0.5f}, {0.0f, -40.0f}, {800.0f, 110.0f}), "COME BACK", 84.0f));
  daily.skinOrCashText =
      HandleOf(Label(Box(w, "skinOrCashText", offer, {0.5f, 0.5f}, {0.0f, -140.0f}, {800.0f, 80.0f}),
                     "TOMORROW", 56.0f, kInk, false));
  Button& claim = MakeButton(w, "claimButton", card, {0.5f, 0.0f}, {0.0f, 130.0f}, {480.0f, 160.0f}, kGreen,
                             "CLAIM", 80.0f);
  claim.interactable = false;
  daily.claimText = HandleOf(claim.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>());
  claim.onClick.AddListener(daily, [&daily] { daily.ClaimReward(); });
  daily.claimButton = HandleOf(claim);
  Button& close =
      IconButton(w, "closeButton", card, {1.0f, 1.0f}, {-70.0f, -70.0f}, {110.0f, 110.0f}, kRed, "close");
  close.onClick.AddListener(daily, [&daily] { daily.ClosePanel(); });
  daily.closeButton = HandleOf(close);
  panel.SetActive(false);
  return daily;
}

// ============================================================================ [entry]

ProgressionScreens AddProgressionScreens(World& world, GameObject& canvas, const ProgressionData& data,
                                         const ProgressionSounds& sounds) {
  ProgressionScreens out;
  out.daily = &AddDailyRewards(world, canvas, data.days, sounds);
  if (data.shopLayout == ShopLayout::Grid) {
    out.grid = &AddGridShop(world, canvas, data.skins, sounds);
  } else {
    out.horizontal = &AddHorizontalShop(world, canvas, data.skins, sounds);
  }
  return out;
}

}  // namespace crumble::content
