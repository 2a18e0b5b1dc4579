// GameScene: builders of the scenes and templates.
//
// Index
//   [templates]   tiles, characters, labels, effects
//   [singletons]  the objects kept across loads
//   [scenes]      the first scene and the game scene
#include "content/GameScene.h"

#include <cmath>

#include "content/Bodies.h"
#include "content/GameSetup.h"
#include "content/PathArenaContent.h"
#include "content/ProgressionContent.h"
#include "content/RateContent.h"
#include "content/RoundContent.h"
#include "content/RoundScreens.h"
#include "content/SceneryContent.h"
#include "content/UiBuilders.h"
#include "game/arena/CameraFollow.h"
#include "game/arena/CharacterMeshManager.h"
#include "game/arena/CharactersManager.h"
#include "game/arena/Crown.h"
#include "game/arena/Hex.h"
#include "game/arena/HexWrapper.h"
#include "game/arena/Hex_Yellow_Radomizer.h"
#include "game/arena/HexaManager.h"
#include "game/arena/Name.h"
#include "game/arena/PlayerController.h"
#include "game/arena/PlayerInput.h"
#include "game/arena/PlayerMarker.h"
#include "game/arena/Tiles.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/core/Music.h"
#include "game/liveops/AdNetworkManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "game/liveops/NotificationsManager.h"
#include "game/liveops/Rate.h"
#include "game/liveops/SocialAnalytics.h"
#include "game/liveops/StatsAnalytics.h"
#include "game/progression/DailyRewards.h"
#include "game/progression/SkinsPanel.h"
#include "game/progression/SkinsPanelHorizontal.h"
#include "game/screens/Loose.h"
#include "game/screens/Menu.h"
#include "game/screens/PanelKeys.h"
#include "game/screens/Preloader.h"
#include "game/screens/Win.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Rendering.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/WorldLabel.h"

namespace crumble::content {
namespace {

// A tile object's turn: its local z points up, its local y towards world -z.
Quat TileTurn() {
  return QuatFromEulerDegrees(Vec3(-90.0f, 0.0f, 0.0f));
}

ParticleSystem& AddEffect(GameObject& o, const char* kind, float seconds, bool loop, bool playOnEnable,
                          bool destroyWhenDone) {
  auto& fx = o.AddComponent<ParticleSystem>();
  fx.kind = kind;
  fx.duration = seconds;
  fx.loop = loop;
  fx.playOnEnable = playOnEnable;
  fx.destroyWhenDone = destroyWhenDone;
  return fx;
}

// The player's marker: a ring at the feet, its dark rim under its bright band (a little higher, so
// the band draws over the rim), above the tile under the feet and the character's shadow.
void AddPlayerMarker(GameObject& root, const CharacterLooks& looks, const TuningData& tuning) {
  World& world = root.world();
  GameObject& marker = world.CreateObject("playerMarker", &root.transform());
  marker.transform().SetLocalPosition(Vec3(0.0f, -tuning.moverHeight * 0.5f + 0.03f, 0.0f));
  marker.AddComponent<PlayerMarker>();
  GameObject& rim = world.CreateObject("markerRim", &marker.transform());
  rim.AddComponent<MeshFilter>().mesh = looks.markerRimMesh;
  rim.AddComponent<MeshRenderer>().materials = {looks.markerRim};
  GameObject& band = world.CreateObject("markerBand", &marker.transform());
  band.transform().SetLocalPosition(Vec3(0.0f, 0.01f, 0.0f));
  band.AddComponent<MeshFilter>().mesh = looks.markerBandMesh;
  band.AddComponent<MeshRenderer>().materials = {looks.markerBand};
}

// A camera rotation that looks from `offset` back at the point it is offset from.
Quat LookBack(Vec3 offset) {
  return LookRotation(-offset, kWorldUp);
}

}  // namespace

// ============================================================================ [templates]

GameTemplates MakeTemplates(const std::shared_ptr<const SceneContent>& content) {
  GameTemplates t;
  const SceneContent& c = *content;

  // The tile object is turned and scaled the way an imported tile model is (its local z up, its
  // units 1/modelScale of the world's), so the crumble's dip of -0.002 along the visible tile's local
  // z is a visible drop. The visible tile's top sits at the object's origin, the layer's surface.
  t.tile = Template("Hex", [content](GameObject& root) {
    const SceneContent& c = *content;
    const ArenaData& arena = c.data.arena;
    root.SetTag("Hex");
    root.SetLayer(kHexLayer);
    root.transform().SetLocalRotation(TileTurn());
    root.transform().SetLocalScale(Vec3(arena.modelScale));
    root.AddComponent<Hex>();
    GameObject& visual = root.world().CreateObject("Hex_Yellow", &root.transform());
    visual.AddComponent<MeshFilter>().mesh = c.arena.tileVariants.front();
    visual.AddComponent<MeshRenderer>().materials = {c.arena.yellow};
    visual.AddComponent<Hex_Yellow_Radomizer>().Hex_Yellow = c.arena.tileVariants;
    AddTileBodies(root, arena, kHexLayer);
  });

  t.nameLabel = Template("Name", [content](GameObject& root) {
    const SceneContent& c = *content;
    const TuningData& tuning = c.data.tuning;
    root.SetTag("Name");
    root.transform().SetLocalPosition(tuning.playerLabelPosition);
    root.AddComponent<MeshFilter>().mesh = c.characters.arrow;
    root.AddComponent<MeshRenderer>().materials = {c.characters.arrowPlain};
    GameObject& text = root.world().CreateObject("nameText", &root.transform());
    text.transform().SetLocalPosition(Vec3(0.0f, 0.3f, 0.0f));
    auto& label = text.AddComponent<WorldLabel>();
    label.fontSize = tuning.labelFontSize;
    label.maxScreenHeight = tuning.labelMaxScreenHeight;
    label.color = tuning.labelText;
    auto& name = root.AddComponent<Name>();
    name.blueColor = tuning.labelBlue;
    name.pinkColor = tuning.labelPink;
    name.blueArrowMaterial = c.characters.arrowBlue;
  });

  t.splash = Template("Splash", [](GameObject& root) { AddEffect(root, "splash", 1.5f, false, true, true); });
  t.landDust =
      Template("LandDust", [](GameObject& root) { AddEffect(root, "land", 0.4f, false, false, false); });
  t.fallTrail =
      Template("FallTrail", [](GameObject& root) { AddEffect(root, "trail", 0.5f, true, false, false); });

  // A character: the mover on the root (its origin the capsule's centre), the body with the animator
  // as a child, dust at the feet.
  auto character = [content, t](const char* name, const char* tag, CharacterPacks pack, bool player) {
    return Template(name, [content, t, tag, pack, player](GameObject& root) {
      const SceneContent& c = *content;
      const TuningData& tuning = c.data.tuning;
      World& world = root.world();
      root.SetTag(tag);
      root.SetLayer(kCharacterLayer);
      AddCharacterMover(root, tuning, kCharacterLayer);
      GameObject& body = world.CreateObject("Body", &root.transform());
      body.transform().SetLocalPosition(Vec3(0.0f, -tuning.moverHeight * 0.5f, 0.0f));
      auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
      if (pack == CharacterPacks::Stickman) {
        skinned.sharedMesh = c.characters.stickman;
        skinned.materials = {c.characters.stickmanColours.front()};
      } else {
        skinned.sharedMesh = c.characters.hyperCasual.front();
        skinned.materials = {c.characters.skin, c.characters.base};
      }
      body.AddComponent<Animator>();
      GameObject& dust = world.CreateObject("Dust", &root.transform());
      dust.transform().SetLocalPosition(Vec3(0.0f, -tuning.moverHeight * 0.5f, 0.0f));
      auto& smoke = AddEffect(dust, "dust", 0.5f, false, false, false);

      auto& controller = root.AddComponent<PlayerController>();
      controller.speed = tuning.speed;
      controller.gravity = tuning.gravity;
      controller.jumpValue = tuning.jumpValue;
      controller.jumpDuration = tuning.jumpDuration;
      controller.characterPack = pack;
      controller.smokeEffect = HandleOf(smoke);
      controller.lavaEffect = t.splash;
      controller.namePrefab = t.nameLabel;
      if (player) {
        controller.jumpSfx = c.sounds().jump;
        controller.wohooSfx = c.sounds().shout;
        controller.landEffectPrefab = t.landDust;
        controller.flyingEffectPrefab = t.fallTrail;
        root.AddComponent<PlayerInput>();
        AddPlayerMarker(root, c.characters, tuning);
      }
    });
  };
  t.stickmanPlayer = character("Player", "Player", CharacterPacks::Stickman, true);
  t.casualPlayer = character("Player", "Player", CharacterPacks::HyperCasual, true);
  t.bot = character("Bot", "Bot", CharacterPacks::HyperCasual, false);
  (void)c;
  return t;
}

// ============================================================================ [singletons]

void BuildKeptSingletons(World& world, const SceneContent& content) {
  world.CreateObject("EventManager").AddComponent<EventManager>();
  GameObject& audio = world.CreateObject("AudioManager");
  auto& sfx = audio.AddComponent<AudioSource>();
  audio.AddComponent<AudioManager>().sfxSource = HandleOf(sfx);
  world.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
  world.CreateObject("StatsAnalytics").AddComponent<StatsAnalytics>();
  world.CreateObject("SocialAnalytics").AddComponent<SocialAnalytics>();
  world.CreateObject("AdNetworkManager").AddComponent<AdNetworkManager>(content.adAccount);
  world.CreateObject("AdvertisementManager").AddComponent<AdvertisementManager>();
  world.CreateObject("InterstitialsManager").AddComponent<InterstitialsManager>();
}

// ============================================================================ [scenes]

void BuildFirstScene(World& world, const std::shared_ptr<const SceneContent>& content) {
  BuildKeptSingletons(world, *content);
  // The splash: the game's name on the sky's colour while the game scene waits its turn.
  GameObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>().backgroundColor = content->data.tuning.background;
  GameObject& canvas = world.CreateObject("SplashCanvas");
  canvas.AddComponent<Canvas>();
  GameObject& splash = Layer(world, "splash", canvas);
  Fill(splash, content->data.tuning.background, "");
  Label(Box(world, "title", splash, {0.5f, 0.5f}, {0.0f, 120.0f}, {1000.0f, 260.0f}), "CRUMBLE", 200.0f,
        kOrange);
  Label(Box(world, "tagline", splash, {0.5f, 0.5f}, {0.0f, -60.0f}, {1000.0f, 100.0f}),
        "BE THE LAST ONE STANDING", 60.0f);
  auto& preloader = world.CreateObject("Preloader").AddComponent<Preloader>();
  preloader.sceneToLoad = kGameScene;
  preloader.delay = kSplashSeconds;
}

namespace {

// The screens the keys reach, top first: the rate prompt over everything, the shop's NEW SKIN card,
// the shop, the calendar, the end panels, then the menu (confirm: PLAY). Back closes the top panel;
// on the rate prompt's first question it puts the prompt away unanswered, and on the end panels, the
// menu and in the round it does nothing.
void AddPanelKeys(World& world, const RoundScreens& screens, const ProgressionScreens& progression,
                  Rate& rate) {
  World::ConstructionScope scope(world);
  auto& keys = world.CreateObject("PanelKeys").AddComponent<PanelKeys>();
  Handle<Rate> prompt = HandleOf(rate);
  keys.screens.push_back({rate.askPanel, nullptr,
                          [prompt] {
                            if (prompt) prompt->Dismiss();
                          },
                          rate.yesButton});
  keys.screens.push_back({rate.ratePanel, rate.laterButton, {}, rate.rateButton});
  SkinsShop* shop = progression.horizontal ? static_cast<SkinsShop*>(progression.horizontal)
                                           : static_cast<SkinsShop*>(progression.grid);
  if (shop) {
    keys.screens.push_back({shop->randomSkinPanel, shop->niceButton, {}, shop->niceButton});
    keys.screens.push_back({shop->panel, shop->closeButton, {}, nullptr});
  }
  if (DailyRewards* daily = progression.daily)
    keys.screens.push_back({daily->panel, daily->closeButton, {}, daily->claimButton});
  if (Win* win = screens.panels->GetComponentInChildren<Win>(/*includeInactive=*/true))
    keys.screens.push_back(win->Keys());
  if (Loose* loose = screens.panels->GetComponentInChildren<Loose>(/*includeInactive=*/true))
    keys.screens.push_back(loose->Keys());
  if (screens.menu) keys.screens.push_back({screens.menu->panel, nullptr, {}, screens.menu->startButton});
}

}  // namespace

void BuildGameScene(World& world, const std::shared_ptr<const SceneContent>& content) {
  const SceneContent& c = *content;
  const ArenaData& arena = c.data.arena;
  const TuningData& tuning = c.data.tuning;
  BuildKeptSingletons(world, c);
  const GameTemplates t = MakeTemplates(content);

  GameObject& gm = world.CreateObject("GameManager");
  auto& manager = gm.AddComponent<GameManager>();
  manager.diedSfx = c.sounds().died;
  manager.platformDissapearSfx = c.sounds().platformDissapear;
  manager.winSfx = c.sounds().win;
  manager.waterDropSfx = c.sounds().waterDrop;
  GameObject& confetti = world.CreateObject("confettiParticles", &gm.transform());
  AddEffect(confetti, "confetti", 4.0f, false, true, false);
  confetti.transform().SetPosition(arena.playerSpawn + Vec3(0.0f, 3.0f, 1.5f));
  confetti.SetActive(false);
  manager.confettiParticles = confetti.handle();

  auto& hexa = world.CreateObject("HexaManager").AddComponent<HexaManager>();
  hexa.whiteMaterial = c.arena.white;
  hexa.hexDissapearSfx = c.sounds().crumble;

  Dress(world.CreateObject("CharacterMeshManager").AddComponent<CharacterMeshManager>(), c.characters);

  auto& characters = world.CreateObject("CharactersManager").AddComponent<CharactersManager>();
  characters.playerPrefab = {t.stickmanPlayer, t.casualPlayer};
  characters.defaultSkinName = c.data.looks.defaultSkin;
  characters.spawnPosition = arena.playerSpawn;

  GameObject& music = world.CreateObject("Music");
  auto& track = music.AddComponent<AudioSource>();
  track.clip = c.sounds().music;
  track.loop = true;
  track.volume = 0.45f;
  music.AddComponent<Music>();

  GameObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = tuning.fieldOfView;
  camera.backgroundColor = tuning.background;
  auto& follow = cam.AddComponent<CameraFollow>();
  follow.xOffset = tuning.cameraOffset.x;
  follow.yOffset = tuning.cameraOffset.y;
  follow.zOffset = tuning.cameraOffset.z;
  cam.transform().SetPosition(arena.playerSpawn + tuning.cameraOffset);
  cam.transform().SetRotation(LookBack(tuning.cameraOffset));

  GameObject& water = world.CreateObject("Water");
  water.transform().SetPosition(Vec3(arena.middle.x, arena.waterY, arena.middle.y));
  water.AddComponent<MeshFilter>().mesh = c.arena.waterPlane;
  water.AddComponent<MeshRenderer>().materials = {c.arena.water};

  // The floor: the hex layers, or the path run's grid with its start row.
  std::shared_ptr<const BotsData> bots = c.bots;
  Handle<Tiles> path;
  if (c.pathGrid) {
    const PathArena run = BuildPathArena(world, arena, c.arena, *c.pathGrid);
    characters.spawnPosition = run.playerSpawn;
    auto spawns = std::make_shared<BotsData>(*c.bots);
    spawns->spawnPoints = run.botSpawns;  // the roster stands at the world origin
    bots = spawns;
    path = HandleOf(*run.tiles);
  } else {
    GameObject& floor = world.CreateObject("Arena");
    floor.AddComponent<HexWrapper>().hexPrefab = t.tile;
    for (std::size_t i = 0; i < arena.layers.size(); ++i) {
      GameObject& layer = world.CreateObject("Layer" + std::to_string(i), &floor.transform());
      for (const Vec2 p : LayerTilePositions(arena, i))
        world.Instantiate(t.tile, Vec3(p.x, arena.layers[i].top, p.y), TileTurn(), &layer.transform());
    }
    BuildScenery(world, *c.scenery, arena);
    BuildBotsBounds(world, *c.scenery, arena);
  }
  GameObject& middle = world.CreateObject("ArenaMiddle");
  middle.transform().SetPosition(Vec3(arena.middle.x, arena.layers.front().top, arena.middle.y));

  // The round (roster, HUD, menu, end panels, trophies), then the shop and the calendar over the
  // menu, then the rate prompt over everything.
  const RoundScreens screens = AddGameRound(world, c, t, *bots, path);
  AddArenaSwitch(world, screens, c.arenaName, !c.arenaFixed);
  if (c.pathGrid) AddPathHint(world, *screens.canvas);
  const ProgressionScreens progression =
      AddProgressionScreens(world, *screens.canvas, *c.progression, {c.sounds().click});
  Rate& rate = BuildRatePrompt(world, screens.canvas->transform(), c.sounds().click);
  AddPanelKeys(world, screens, progression, rate);
  if (auto* crown = screens.panels->GetComponentInChildren<Crown>(/*includeInactive=*/true))
    DressCrown(crown->gameObject(), *c.scenery);
  // Kept across loads; it needs the roster for the rivals' names, so it lives in the game scene.
  world.CreateObject("NotificationsManager").AddComponent<NotificationsManager>();
}

}  // namespace crumble::content
