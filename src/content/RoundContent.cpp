/*
 * Turns the bot data files into a running round. LoadBotsData checks bots.json and bot-names.txt
 * and fills a BotsData, which AddBotRoster copies into a BotsManager object with spawn points and
 * bot templates. AddRound puts the screens beside that roster and links the two through the debug
 * label, while AddGameRound derives the settings from the scene's content and hands them to
 * AddRound. The templates only store how a bot is put together, so whatever they capture has to
 * outlive these calls.
 */
#include "content/RoundContent.h"

#include <fstream>

#include "content/BotBrains.h"
#include "content/DataReader.h"
#include "game/arena/Tiles.h"
#include "game/bots/AI.h"
#include "game/bots/BotsManager.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/ui/Text.h"

namespace crumble::content {
namespace {

constexpr std::size_t kProfiles = 5;
constexpr std::size_t kMaxBots =
    38;  // 0.1 s apart, every bot must have had a frame before the 4 s intro ends

// Each minimum and maximum is range-checked on its own, then the pair is compared. Equal values
// pass, so 2 and 2 gives a fixed delay, while 3 and 2 is reported against the maximum's key.
BotProfile ReadProfile(const DataNode& node) {
  BotProfile p;
  const DataNode search = node["search"];
  p.minSearchDelay = search["minSearchDelay"].Float(0.0f, 10.0f);
  p.maxSearchDelay = search["maxSearchDelay"].Float(0.0f, 10.0f);
  if (p.maxSearchDelay < p.minSearchDelay) search["maxSearchDelay"].Fail("must not be below minSearchDelay");
  p.searchRadius = search["searchRadius"].Float(0.0f, 100.0f);
  const DataNode bound = node["bound"];
  p.minStoppingDistance = bound["minStoppingDistance"].Float(0.0f, 100.0f);
  p.maxStoppingDistance = bound["maxStoppingDistance"].Float(0.0f, 100.0f);
  if (p.maxStoppingDistance < p.minStoppingDistance)
    bound["maxStoppingDistance"].Fail("must not be below minStoppingDistance");
  p.boundConsiousness = bound["boundConsiousness"].Bool();
  const DataNode suicide = node["suicide"];
  p.minSuicideTime = suicide["minSuicideTime"].Float(0.0f, 3600.0f);
  p.maxSuicideTime = suicide["maxSuicideTime"].Float(0.0f, 3600.0f);
  if (p.maxSuicideTime < p.minSuicideTime) suicide["maxSuicideTime"].Fail("must not be below minSuicideTime");
  // Takes the whole profile node, not one of the sections read above.
  p.wanderingShare = ReadWanderingShare(node);
  return p;
}

// Keeps the file's order and any duplicates. The count is checked, but not that the English names
// come first.
std::vector<std::string> ReadNames(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw DataError("bot-names.txt: cannot be read");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    // Trims the end only, including the '\r' that getline leaves from CRLF files: "Ann \r" becomes
    // "Ann". A line of nothing but blanks ends up empty and does not count towards the minimum.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  if (names.size() < static_cast<std::size_t>(BotsManager::kEnglishNames))
    throw DataError("bot-names.txt: holds " + std::to_string(names.size()) + " names, needs at least " +
                    std::to_string(BotsManager::kEnglishNames) + " (the English names first)");
  return names;
}

}  // namespace

BotsData LoadBotsData(const std::filesystem::path& dataDir) {
  const DataFile file = DataFile::Load(dataDir / "bots.json", "bots.json");
  const DataNode root = file.root();
  BotsData d;
  // The same number as lower and upper bound demands exactly five. Labels and profiles are pushed
  // together, so index i means the same profile in both; the override lookup below relies on that.
  for (const DataNode& node : root["profiles"].Items(kProfiles, kProfiles)) {
    d.labels.push_back(node["label"].String());
    d.profiles.push_back(std::make_shared<const BotProfile>(ReadProfile(node)));
  }
  if (root.Has("setProfileAll")) {
    const std::string label = root["setProfileAll"].String();
    // Shares the matching profile's pointer instead of copying it. With duplicate labels the last
    // one wins, and a label that matches nothing is an error, not a silent fallback.
    for (std::size_t i = 0; i < d.labels.size(); ++i)
      if (d.labels[i] == label) d.setProfileAll = d.profiles[i];
    if (!d.setProfileAll) root["setProfileAll"].Fail("names no profile: " + QuoteData(label));
  }
  const DataNode t = root["template"];
  d.searchAngle = t["searchAngle"].Float(0.0f, 360.0f);
  d.groundOffset = t["groundOffset"].Vector3();
  d.boundSearchRadius = t.FloatOr("boundSearchRadius", 0.0f, 0.0f, 100.0f);
  // An empty list is accepted.
  for (const DataNode& p : root["spawnPoints"].Items(0, kMaxBots)) d.spawnPoints.push_back(p.Vector3());
  d.names = ReadNames(dataDir / "bot-names.txt");
  return d;
}

BotsManager& AddBotRoster(World& world, const BotsData& data, const RosterSettings& settings) {
  World::ConstructionScope scope(world);
  GameObject& object = world.CreateObject("BotsManager");
  BotsManager& roster = object.AddComponent<BotsManager>();
  for (std::size_t i = 0; i < data.spawnPoints.size(); ++i) {
    GameObject& point = world.CreateObject("botsSpawnPos" + std::to_string(i), &object.transform());
    point.transform().SetLocalPosition(data.spawnPoints[i]);
    roster.botsSpawnPos.push_back(point.handle());
  }
  // Copied into locals so that the template's lambda captures values, not references to `data` or
  // `settings`. AddGameRound's settings are a local that is gone once it returns, while the
  // template may be built later.
  const float searchAngle = data.searchAngle;
  const Vec3 groundOffset = data.groundOffset;
  const float boundSearchRadius = data.boundSearchRadius;
  const std::uint32_t hexMask = settings.hexMask;
  const Vec2 arenaMiddle = settings.arenaMiddle;
  const Handle<Tiles> path = settings.path;
  for (std::size_t i = 0; i < settings.characterBodies.size(); ++i) {
    Template::Builder body = settings.characterBodies[i];
    roster.botPrefabs.emplace_back("Bot", [body, searchAngle, groundOffset, boundSearchRadius, hexMask,
                                           arenaMiddle, path](GameObject& root) {
      // The character's body is built first, so the "Bot" tag set next replaces any tag the body
      // gave the root.
      body(root);
      root.SetTag("Bot");
      GameObject& ground = root.world().CreateObject("ground", &root.transform());
      ground.transform().SetLocalPosition(groundOffset);
      AI& brain = root.AddComponent<AI>();
      brain.ground = ground.handle();
      brain.searchAngle = searchAngle;
      brain.boundSearchRadius = boundSearchRadius;
      brain.hexMask = hexMask;
      brain.arenaMiddle = arenaMiddle;
      brain.path = path;
    });
  }
  roster.names = data.names;
  roster.profiles = data.profiles;
  roster.setProfileAll = data.setProfileAll;
  // LoadBotsData delivers five profiles, but a BotsData filled by hand may have none, and front()
  // on an empty vector is undefined.
  if (!data.profiles.empty()) roster.botProfile = data.profiles.front();
  roster.spawnBotSfx = settings.spawnBotSfx;
  roster.spawnBotEffect = settings.spawnBotEffect;
  return roster;
}

RoundScreens AddRound(World& world, const BotsData& data, const RoundSettings& settings) {
  World::ConstructionScope scope(world);
  BotsManager& roster = AddBotRoster(world, data, settings.roster);
  RoundScreens screens = AddRoundScreens(world, settings.screens);
  // Linked last because the label exists only once the screens are built.
  if (screens.debugTxt) roster.debugTxt = HandleOf(*screens.debugTxt);
  return screens;
}

RoundScreens AddGameRound(World& world, const SceneContent& content, const GameTemplates& templates,
                          const BotsData& bots, Handle<Tiles> path) {
  RoundSettings settings;
  settings.roster.path = path;
  // A copy for the lambda to own, so the builder does not depend on `templates` staying alive.
  const Template body = templates.bot;
  settings.roster.characterBodies.push_back([body](GameObject& root) { body.Build(root); });
  // Turns a layer index into a mask with that single bit set: index 3 would give 8.
  settings.roster.hexMask = 1u << kHexLayer;
  settings.roster.arenaMiddle = content.data.arena.middle;
  settings.roster.spawnBotEffect = Template("spawnBotEffect", [](GameObject& root) {
    ParticleSystem& puff = root.AddComponent<ParticleSystem>();
    puff.kind = "spawn";
    puff.duration = 0.6f;
    puff.playOnEnable = true;
    puff.destroyWhenDone = true;
  });
  if (content.sounds) {
    const SoundBank& sounds = content.sounds();
    settings.roster.spawnBotSfx = sounds.spawn;
    settings.screens.sounds.button = sounds.click;
    settings.screens.sounds.countdown = sounds.countdown;
    settings.screens.showDebug = content.debug;
  }
  // Looks the marker up by name, so it must already be in the world. If it is not found, startHexa
  // stays an empty handle.
  if (GameObject* middle = world.Find("ArenaMiddle")) settings.screens.startHexa = middle->handle();
  return AddRound(world, bots, settings);
}

}  // namespace crumble::content
