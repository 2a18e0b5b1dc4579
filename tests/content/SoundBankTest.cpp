// The sound bank: made on several threads, it comes out the same, sample for sample, every time, and
// the shared bank (made in the background) is that same bank.
#include "content/SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace crumble::content {
namespace {

std::vector<const AudioClip*> Clips(const SoundBank& b) {
  return {b.crumble.get(), b.jump.get(),      b.shout.get(), b.waterDrop.get(), b.died.get(),
          b.win.get(),     b.countdown.get(), b.spawn.get(), b.click.get(),     b.platformDissapear.get(),
          b.music.get()};
}

TEST(SoundBank, EveryMakingGivesTheSameSamplesAndTheSharedBankIsOne) {
  SoundBank::Prepare();
  SoundBank::Prepare();  // a second start changes nothing
  const SoundBank a = SoundBank::Make();
  const SoundBank& shared = SoundBank::Shared();
  EXPECT_EQ(&shared, &SoundBank::Shared());
  const auto made = Clips(a), kept = Clips(shared);
  ASSERT_EQ(made.size(), kept.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_TRUE(made[i] && kept[i]) << "clip " << i;
    EXPECT_EQ(made[i]->name(), kept[i]->name());
    EXPECT_GT(made[i]->frames(), 0u) << made[i]->name();
    EXPECT_TRUE(std::equal(made[i]->samples().begin(), made[i]->samples().end(), kept[i]->samples().begin(),
                           kept[i]->samples().end()))
        << made[i]->name();
  }
}

}  // namespace
}  // namespace crumble::content
