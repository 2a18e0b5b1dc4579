/*
 * Keeps skin ownership in step between the shared records and the preference store, and picks
 * random skins from those not owned. LoadBoughtSkins brings stored ownership into memory, and
 * AnySkinLeft and DrawSkinNotOwned then look only at the records, so loading has to come first.
 */
#include "game/progression/Skin.h"

#include "platform/engine/Random.h"
#include "platform/prefs/PrefsStore.h"

namespace crumble {

std::string SkinBoughtKey(std::size_t index) {
  return "Skin" + std::to_string(index) + "Bought";
}

void LoadBoughtSkins(const PrefsStore& prefs, const SkinList& skins) {
  // Only ever raises Bought to true, so a skin the catalogue marks as owned stays owned without a
  // stored key.
  for (std::size_t i = 0; i < skins.size(); ++i)
    if (prefs.GetInt(SkinBoughtKey(i)) == 1) skins[i]->Bought = true;
}

void StoreSkinBought(PrefsStore* prefs, const SkinList& skins, const Skin& skin) {
  for (std::size_t i = 0; i < skins.size(); ++i) {
    // Compares addresses, so an equal copy of a record does not match. The loop runs on after a
    // match, and a record listed twice gets both keys written.
    if (skins[i].get() != &skin) continue;
    skins[i]->Bought = true;
    if (prefs) prefs->SetInt(SkinBoughtKey(i), 1);
  }
}

bool AnySkinLeft(const SkinList& skins) noexcept {
  for (const auto& s : skins)
    if (!s->Bought) return true;
  return false;
}

std::shared_ptr<Skin> DrawSkinNotOwned(Random& random, const SkinList& skins,
                                       std::optional<SkinType> preferred) {
  SkinList notOwned, ofType;
  for (const auto& s : skins) {
    if (s->Bought) continue;
    notOwned.push_back(s);
    if (preferred && s->Type == *preferred) ofType.push_back(s);
  }
  // With five skins, 0 and 3 owned and only 4 Rare, a Rare request draws from {4}; once 4 is owned
  // too, it falls back to {1, 2}. Without a preference ofType stays empty, which selects the full
  // pool.
  const SkinList& candidates = ofType.empty() ? notOwned : ofType;
  if (candidates.empty()) return nullptr;
  return candidates[static_cast<std::size_t>(random.Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace crumble
