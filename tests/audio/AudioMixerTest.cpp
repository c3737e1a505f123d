/*
 * Exercises the audio mixer through the headless backend: starting and ending sounds, gain and
 * direction relative to the listener, the voice limit, volumes and playlists. Sounds are looked up
 * by name in the game's table, so that table is registered before anything plays. Play returns a
 * handle through which a test reads the voice back, and client.Tick moves time on. Expected
 * lengths and volumes are mostly read from the catalogue, so retuning a sound need not break a
 * test. The last test covers a client with no audio installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/GameSounds.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Backends.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

class AudioMixerTest : public ::testing::Test {
 protected:
  AudioMixerTest() {
    // The game's table, as every client's set-up puts it in use.
    GameSounds::Register();
    client.scenes().Register("S", [](Scene&) {});
    client.scenes().LoadSceneNow("S");
    audio = &InstallHeadlessBackends(client).audio;
  }
  // Yaw is in degrees about the up axis. The object is returned so that a test can switch it off
  // later.
  GameObject* Listener(Vec3 at, float yaw = 0.0f) {
    GameObject* go = client.scene().CreateObject("player");
    go->transform().SetPosition(at);
    go->transform().SetRotation(EulerDegrees(0, yaw, 0));
    go->AddComponent<AudioListener>();
    return go;
  }
  Client client;
  HeadlessAudio* audio = nullptr;
};

TEST_F(AudioMixerTest, UnknownNamesPlayNothing) {
  test::LogCapture log;
  EXPECT_EQ(audio->Play("NoSuchSound", Vec3(0)), 0u);
  audio->PlayMusic("GameMusic");
  audio->PlayMusic("NoSuchList");
  EXPECT_EQ(audio->CurrentPlaylist(), "GameMusic") << "a bad name does not stop the music";
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "NoSuchSound"), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "NoSuchList"), 1);
  // The history holds effects only: GameMusic did start, yet the list is still empty.
  EXPECT_TRUE(audio->History().empty());
}

TEST_F(AudioMixerTest, GameItemsAndPlaylistsAllExist) {
  for (const char* item : {"RifleShot", "GrenadeShot", "GrenadeExplosion", "LaserShot", "CollectItem"}) {
    EXPECT_NE(audio->Play(item, Vec3(0)), 0u) << item;
  }
  for (const char* list : {"GameMusic", "MainMenu"}) {
    audio->PlayMusic(list);
    // An unknown list leaves the current one in place, so the name changes only if the list
    // exists.
    EXPECT_EQ(audio->CurrentPlaylist(), list);
  }
}

struct FalloffCase {
  float distance;
  float gain;  // relative to the item's own volume
};

TEST_F(AudioMixerTest, VolumeFallsOffWithDistanceToTheListener) {
  Listener(Vec3(0));
  const AudioItem& shot = *audio->Catalogue().FindItem("RifleShot");
  // Gain is full up to minDistance and then falls as minDistance / distance: a half at twice that
  // distance, a quarter at four times. From maxDistance on it is zero.
  const FalloffCase cases[] = {{0, 1},
                               {shot.minDistance, 1},
                               {shot.minDistance * 2, 0.5f},
                               {shot.minDistance * 4, 0.25f},
                               {shot.maxDistance, 0},
                               {shot.maxDistance * 3, 0}};
  for (const FalloffCase& c : cases) {
    const AudioHandle h = audio->Play("RifleShot", Vec3(c.distance, 0, 0));
    EXPECT_NEAR(audio->Find(h)->gain, shot.volume * c.gain, 1e-5f) << "at " << c.distance;
  }
}

TEST_F(AudioMixerTest, DirectionIsMeasuredFromTheListenersFacing) {
  Listener(Vec3(5, 0, 5), 90.0f);  // facing +x
  // The angle grows in the same sense as yaw. Each sound is 10 units away: at yaw 90 the one
  // towards +x is straight ahead, the one towards -z is 90 degrees further round, -x is behind and
  // +z is at 270.
  struct Case {
    Vec3 at;
    float angle;
  } cases[] = {{Vec3(15, 0, 5), 0}, {Vec3(5, 0, -5), 90}, {Vec3(-5, 0, 5), 180}, {Vec3(5, 0, 15), 270}};
  for (const Case& c : cases) {
    const AudioHandle h = audio->Play("CollectItem", c.at);
    EXPECT_NEAR(audio->Find(h)->angle, c.angle, 1e-3f);
  }
}

TEST_F(AudioMixerTest, OneShotsEndLoopsRunUntilStopped) {
  const AudioHandle shot = audio->Play("GrenadeExplosion", Vec3(0));
  const AudioHandle beam = audio->Play("LaserShot", Vec3(0));
  const float length = audio->Catalogue().FindItem("GrenadeExplosion")->duration;
  // This stops more than 0.03 s short of the end: the last step starts before length - 0.05 and
  // adds 0.02. The ten ticks after the check add 0.2 s, well past the end.
  for (float t = 0; t < length - 0.05f; t += 0.02f) client.Tick(0.02f);
  EXPECT_TRUE(audio->IsPlaying(shot));
  for (int i = 0; i < 10; ++i) client.Tick(0.02f);
  EXPECT_FALSE(audio->IsPlaying(shot));
  // Four more seconds pass, and the loop has to outlast them because only Stop ends it.
  for (int i = 0; i < 200; ++i) client.Tick(0.02f);
  EXPECT_TRUE(audio->IsPlaying(beam));
  audio->Stop(beam);
  EXPECT_FALSE(audio->IsPlaying(beam));
  audio->Stop(beam);  // twice is harmless
}

TEST_F(AudioMixerTest, AttachedSoundFollowsItsObjectAndStopsWithIt) {
  GameObject* gun = client.scene().CreateObject("gun");
  const AudioHandle beam = audio->PlayAttached("LaserShot", *gun);
  gun->transform().SetPosition(Vec3(3, 1, 4));
  // The new position reaches the voice on a tick, not at the moment the object moves.
  client.Tick(0.02f);
  EXPECT_EQ(audio->Find(beam)->position, Vec3(3, 1, 4));
  client.scene().Destroy(gun);
  client.Tick(0.02f);
  // The sound has to be gone by the end of the second frame after Destroy; the test does not fix
  // which of the two ends it.
  client.Tick(0.02f);
  EXPECT_FALSE(audio->IsPlaying(beam));
}

TEST_F(AudioMixerTest, TooManySoundsReplaceTheOldestOneShotNeverALoop) {
  const AudioHandle beam = audio->Play("LaserShot", Vec3(0));
  const AudioHandle first = audio->Play("RifleShot", Vec3(0));
  const AudioHandle second = audio->Play("RifleShot", Vec3(0));
  while (audio->Voices().size() < AudioMixer::kMaxVoices) audio->Play("RifleShot", Vec3(0));
  // This is one sound more than the limit allows. The beam is the oldest voice but loops, so the
  // oldest one-shot, first, gives way and the count stays at the limit.
  audio->Play("CollectItem", Vec3(0));
  EXPECT_TRUE(audio->IsPlaying(beam));
  EXPECT_FALSE(audio->IsPlaying(first));
  EXPECT_TRUE(audio->IsPlaying(second));
  EXPECT_EQ(audio->Voices().size(), AudioMixer::kMaxVoices);
}

TEST_F(AudioMixerTest, VolumesScaleEffectsAndMusicApart) {
  audio->SetVolume(AudioChannel::Effects, 0.5f);
  // With Master held at 1, the gain below is 1 * 0.5 * the item's volume; halving Master later
  // makes it 0.25, and music at 0.4 comes out at 0.5 * 0.4 = 0.2.
  audio->SetVolume(AudioChannel::Master, 2.0f);  // clamped
  EXPECT_EQ(audio->Volume(AudioChannel::Master), 1.0f);
  const AudioHandle h = audio->Play("RifleShot", Vec3(0));
  const float volume = audio->Catalogue().FindItem("RifleShot")->volume;
  EXPECT_NEAR(audio->Find(h)->gain, 0.5f * volume, 1e-6f);
  audio->SetVolume(AudioChannel::Master, 0.5f);
  EXPECT_NEAR(audio->Find(h)->gain, 0.25f * volume, 1e-6f) << "a playing sound follows the setting";
  audio->SetVolume(AudioChannel::Music, 0.4f);
  EXPECT_NEAR(audio->MusicGain(), 0.2f, 1e-6f);
  // NaN fails every ordered comparison, so a plain clamp need not catch it; the setting has to end
  // up as 0 instead.
  audio->SetVolume(AudioChannel::Music, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(audio->Volume(AudioChannel::Music), 0.0f) << "not a number counts as muted";
  EXPECT_EQ(audio->MusicGain(), 0.0f);
}

TEST_F(AudioMixerTest, PlaylistPlaysRoundAndStops) {
  audio->PlayMusic("MainMenu");
  const float length = audio->Catalogue().FindItem(audio->CurrentTrack())->duration;
  // The extra frame makes one run of frames slightly longer than the track. For a 30 s track that
  // is 301 frames or 30.1 s, so two runs pass the ends at 30 and 60 s: the first start and two
  // more give three entries.
  const int frames = static_cast<int>(length / 0.1f) + 1;
  for (int i = 0; i < frames * 2; ++i) client.Tick(0.1f);
  EXPECT_EQ(audio->TrackHistory().size(), 3u) << "the list starts again when it ends";
  audio->PlayMusic("GameMusic");
  // The new list's track is recorded at once, with no tick in between.
  EXPECT_EQ(audio->TrackHistory().back(), "GameMusicLoop");
  audio->StopMusic();
  EXPECT_EQ(audio->CurrentPlaylist(), "");
  EXPECT_EQ(audio->CurrentTrack(), "");
}

TEST_F(AudioMixerTest, ListenerIsTheEnabledAudioListener) {
  EXPECT_EQ(audio->Listener(), nullptr);
  GameObject* player = Listener(Vec3(0));
  EXPECT_EQ(audio->Listener(), player);
  // Switching the object off is enough to lose the listener; the component itself is left alone.
  player->SetActive(false);
  EXPECT_EQ(audio->Listener(), nullptr);
  // With no listener everything is heard at full volume.
  const AudioHandle far = audio->Play("RifleShot", Vec3(1000, 0, 0));
  EXPECT_GT(audio->Find(far)->gain, 0.0f);
}

}  // namespace
}  // namespace gb

namespace gb {
namespace {

// Game code may ask for the audio of a client that has none installed yet.
TEST(AudioOfTest, ClientWithoutAudioGetsHeadlessAudioThatRunsOncePerFrame) {
  GameSounds::Register();
  Client client;
  client.scenes().Register("S", [](Scene&) {});
  client.scenes().LoadSceneNow("S");
  IAudio& fallback = IAudio::Of(client);
  // The fallback is made once and kept: a second request gets the same object, so sounds started
  // through one reference are known to the other.
  EXPECT_EQ(&IAudio::Of(client), &fallback);
  const float length = GameSounds::Catalogue().FindItem("GrenadeExplosion")->duration;
  // The length is rounded up to whole frames: 1.5 s gives 75. The sound must still play after 72
  // frames and be over after 76; if time ran twice per frame it would end near frame 38.
  const int frames_to_end = static_cast<int>(std::ceil(length / 0.02f));
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "after the backends were installed" : "the fallback");
    // In the second round the installed backend answers instead of the fallback, and the same
    // frame count has to hold for it.
    if (replaced) InstallHeadlessBackends(client);
    IAudio& audio = IAudio::Of(client);
    const AudioHandle h = audio.Play("GrenadeExplosion", Vec3(0));
    for (int i = 0; i < frames_to_end - 3; ++i) client.Tick(0.02f);
    EXPECT_TRUE(audio.IsPlaying(h)) << "time runs once per frame, not twice";
    for (int i = 0; i < 4; ++i) client.Tick(0.02f);
    EXPECT_FALSE(audio.IsPlaying(h));
  }
}

}  // namespace
}  // namespace gb
