#include "sound/noteplayer.h"

#include "listening/fftanalyzer.h"
#include "music/note.h"
#include "resources/resources.h"

#include <SDL3/SDL.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

constexpr int kRate = 48000; // the detector's rate, so rendered notes can be analysed directly
constexpr int kFrame = 8192;

// Renders interleaved stereo and averages the two channels. This also moves the player's clock on,
// so some tests call it only to let time pass: kRate frames are one second.
std::vector<float> renderMono(NotePlayer& player, int frames)
{
    std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
    player.renderFrames(stereo.data(), frames);
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        mono[static_cast<std::size_t>(i)] =
            0.5f * (stereo[2 * std::size_t(i)] + stereo[2 * std::size_t(i) + 1]);
    return mono;
}

// The note the detector hears in the middle of the audio.
std::optional<long> heardNote(const std::vector<float>& audio)
{
    FftAnalyzer analyzer(kFrame);
    // The window starts half a frame in, about 85 ms at this rate, to skip the attack. Audio
    // shorter than two frames gives no note.
    if (audio.size() < 2 * kFrame)
        return std::nullopt;
    const auto hz = analyzer.detectFundamental({audio.data() + kFrame / 2, kFrame});
    if (!hz)
        return std::nullopt;
    return static_cast<long>(music::frequencyToNote(*hz, 0).midi);
}

struct Player : ::testing::Test
{
    NotePlayer player;

    void SetUp() override
    {
        resources::registerSoundFont();
        // Loads the bank without opening a device; the tests then render by hand.
        ASSERT_TRUE(player.loadSoundFont(resources::kSoundFont, kRate));
    }
};

} // namespace

TEST_F(Player, RendersEachNoteAtItsPitch)
{
    for (const int midi : {45, 57, 64, 72, 81}) {
        player.stopAll();
        // A length of 0 means that the note sounds until it is stopped, so it lasts through the
        // whole second rendered below.
        player.playNote(midi, 1.0f, 0);
        EXPECT_EQ(heardNote(renderMono(player, kRate)), midi) << midi;
    }
}

TEST_F(Player, PresetsAndTheDrumKit)
{
    const auto presets = player.presets();
    ASSERT_FALSE(presets.empty());
    EXPECT_EQ(presets.front().bank, 0);
    EXPECT_EQ(presets.front().program, 0);
    EXPECT_TRUE(std::is_sorted(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
        return a.bank != b.bank ? a.bank < b.bank : a.program < b.program;
    }));
    EXPECT_TRUE(player.hasDrumKit());
    // The program comes first and the bank second, the reverse of the sort order above.
    EXPECT_TRUE(player.setInstrument(40, 0));
    EXPECT_FALSE(player.setInstrument(5, 77)) << "no such bank";
    player.playNote(76, 1.0f, 0);
    EXPECT_EQ(heardNote(renderMono(player, kRate)), 76) << "the violin stayed selected";
}

TEST_F(Player, TimedNotesEndOnTheirOwnAndRetriggeringCancelsTheOldRelease)
{
    player.playNote(60, 1.0f, 100);
    // 100 ms are 4800 frames; the ten extra frames carry the player just past the release.
    renderMono(player, kRate / 10 + 10);
    renderMono(player, kRate * 2); // the release tail dies away
    EXPECT_FALSE(player.isPlaying());

    player.playNote(60, 1.0f, 100);
    // Only 50 ms pass, so the first note's release is still pending when the key is struck again.
    // If it stayed in force, it would end the new note.
    renderMono(player, kRate / 20);
    player.playNote(60, 1.0f, 0); // sounds until stopped: the first duration no longer applies
    renderMono(player, kRate * 2);
    EXPECT_TRUE(player.isPlaying());
    player.stopAll();
    EXPECT_TRUE(player.isPlaying()) << "the release tail still sounds";
    renderMono(player, kRate * 2);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(Player, AVelocityBeyondTheRangeIsClamped)
{
    player.playNote(69, 1.7f, 0);
    const auto loud = renderMono(player, kRate / 2);
    player.stopAll();
    // Lets the first note die away, so that its tail does not add to the loudness of the second.
    renderMono(player, kRate * 2);
    player.playNote(69, 1.0f, 0);
    const auto full = renderMono(player, kRate / 2);
    EXPECT_NEAR(FftAnalyzer::rms(loud), FftAnalyzer::rms(full), 1e-5);
    player.stopAll();
    renderMono(player, kRate * 2);
    player.playNote(69, -0.2f, 0);
    // A negative velocity is clamped to zero, and a note at zero starts no voice.
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(Player, MetronomeTimingAndTempoChanges)
{
    // A second player at 44100 Hz, where a tick at 80 beats per minute lasts 44100 * 60 / 80 =
    // 33075 samples.
    NotePlayer standard;
    ASSERT_TRUE(standard.loadSoundFont(resources::kSoundFont, 44100));
    standard.startMetronome(0, 4, 1);
    // A tempo of 0 would mean dividing by zero, so the metronome does not start.
    EXPECT_FALSE(standard.metronome().running);
    standard.startMetronome(80, 4, 1);
    EXPECT_EQ(standard.metronome().samplesPerTick, 33075);

    std::vector<float> buffer(2 * 40000);
    standard.renderFrames(buffer.data(), 40000); // downbeat, then into the second beat
    // Ticks fell at 0 and 33075, so two have sounded. The next is due at 66150, which leaves 26150
    // samples after 40000.
    EXPECT_EQ(standard.metronome().tickInBar, 2);
    const int left = standard.metronome().samplesToNextTick;
    standard.startMetronome(160, 4, 1); // only the tempo: the bar position stays
    EXPECT_EQ(standard.metronome().tickInBar, 2);
    // The wait in progress shrinks with the tempo: doubling it turns 26150 samples into 13075, so
    // the beat continues smoothly instead of starting over.
    EXPECT_EQ(standard.metronome().samplesToNextTick, left / 2);
    standard.startMetronome(160, 3, 1); // another metre: a fresh downbeat
    EXPECT_EQ(standard.metronome().tickInBar, 0);
    EXPECT_EQ(standard.metronome().samplesToNextTick, 0);
    standard.stopMetronome();
    EXPECT_FALSE(standard.metronome().running);
}

TEST_F(Player, RendersWhatTheStreamAsksFor)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const SDL_AudioSpec spec = {SDL_AUDIO_F32, 2, kRate};
    SDL_AudioStream* stream = SDL_CreateAudioStream(&spec, &spec);
    ASSERT_NE(stream, nullptr);
    // The second argument counts bytes. A stereo float frame takes 8, so a request for 4 adds
    // nothing, while 4096 bytes are 512 whole frames.
    player.render(stream, 4);
    EXPECT_EQ(SDL_GetAudioStreamAvailable(stream), 0);
    player.render(stream, 4096);
    EXPECT_EQ(SDL_GetAudioStreamAvailable(stream), 4096);
    SDL_DestroyAudioStream(stream);
}

TEST(NotePlayer, WithoutASoundFontEverythingIsSilent)
{
    NotePlayer player;
    EXPECT_FALSE(player.init("/nonexistent/bank.sf2", 44100));
    player.playNote(60, 1.0f, 100);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.presets().empty());
    EXPECT_FALSE(player.setInstrument(0, 0));

    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.sf2"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Begins like a real bank, so the loader has to look beyond the first four bytes. The file is
    // closed before loading so that the text is on disk.
    junk.write("RIFF, but no SoundFont at all");
    junk.close();
    EXPECT_FALSE(player.loadSoundFont(junk.fileName(), 44100));
    EXPECT_FALSE(player.hasSoundFont());
}

// A window closed while the bank loaded waited for the whole load. A load given up stops at its
// next read of the bank and leaves a silent player, ready (nothing waits on it).
TEST(NotePlayer, ALoadGivenUpLeavesASilentPlayer)
{
    resources::registerSoundFont();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    NotePlayer given;
    // Called before init on purpose: the request has to be remembered and not cleared when the
    // load begins.
    given.cancelLoad();
    EXPECT_FALSE(given.init(resources::kSoundFont, kRate));
    // Ready means that loading is over, not that there is sound; a caller waiting for it must not
    // hang after a cancelled load.
    EXPECT_TRUE(given.isReady());
    EXPECT_FALSE(given.hasSoundFont());
    given.playNote(60, 1.0f, 100);
    EXPECT_FALSE(given.isPlaying());

    // From another thread, wherever the load is: the thread ends, and only a player with the
    // bank says that it will be heard.
    NotePlayer racing;
    bool opened = true;
    // Either outcome is allowed, depending on which thread is faster. The result is read only
    // after join(), which makes the access to it well ordered.
    std::thread loader([&] { opened = racing.init(resources::kSoundFont, kRate); });
    racing.cancelLoad();
    loader.join();
    EXPECT_TRUE(racing.isReady());
    if (opened) {
        EXPECT_TRUE(racing.hasSoundFont());
    }
}

TEST(NotePlayer, PlaysThroughTheRealPlaybackStream)
{
    // SDL's disk driver writes what the device plays into a file.
    resources::registerSoundFont();
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("played.raw").toUtf8();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, path.constData());
    {
        // The inner block destroys the player, and with it the playback stream, before the file is
        // read.
        NotePlayer player;
        ASSERT_TRUE(player.init(resources::kSoundFont, kRate));
        player.playNote(69, 1.0f, 800);
        QElapsedTimer clock;
        clock.start();
        // The device runs in real time, so the test waits by the clock, well past the 800 ms of
        // the note.
        while (clock.elapsed() < 1500)
            QThread::msleep(20);
    }
    QFile played(QString::fromUtf8(path));
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    const QByteArray bytes = played.readAll();
    const auto* samples = reinterpret_cast<const float*>(bytes.constData());
    // A frame is two floats of 4 bytes each, left and right interleaved.
    const std::size_t frames = static_cast<std::size_t>(bytes.size()) / 8;
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i)
        mono[i] = 0.5f * (samples[2 * i] + samples[2 * i + 1]);
    EXPECT_EQ(heardNote(mono), 69);
}

TEST(NotePlayer, NoPlaybackDeviceKeepsThePlayerSilent)
{
    resources::registerSoundFont();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, "/nonexistent/folder/out.raw");
    NotePlayer player;
    EXPECT_FALSE(player.init(resources::kSoundFont, 44100));
    // The bank was loaded and only the device failed, so having a SoundFont does not by itself
    // mean that notes will play.
    EXPECT_TRUE(player.hasSoundFont());
    player.playNote(60, 1.0f, 0);
    EXPECT_FALSE(player.isPlaying()) << "nothing renders, so nothing may hold the listening back";
}

TEST_F(Player, IsHeardUntilItsOutputFadesUnderAudibilityNotUntilItsLastVoiceEnds)
{
    // The sounds the questions make, each note at (start ms, MIDI, length ms): the wrong-answer
    // figure, ear training's note, an echo phrase. Rendered in 10 ms blocks, as the device asks;
    // the output's own level says when it fell under audibility.
    struct Note
    {
        int startMs, midi, lengthMs;
    };
    struct Sound
    {
        const char* name;
        std::vector<Note> notes;
    };
    const Sound sounds[] = {
        {"wrong-answer figure", {{0, 54, 50}, {50, 51, 50}, {100, 48, 50}}},
        {"ear training's note", {{0, 60, 1000}}},
        {"echo phrase", {{0, 60, 400}, {400, 64, 400}, {800, 67, 400}, {1200, 72, 800}}},
    };
    constexpr int blockMs = 10;
    constexpr int block = kRate * blockMs / 1000;
    for (const auto& sound : sounds) {
        player.stopAll();
        // Runs out the tail of the previous sound, so that it is not measured as part of this one.
        while (player.isPlaying())
            renderMono(player, block);
        int lastLoudMs = -1, audibleUntilMs = -1, playingUntilMs = -1;
        // Goes on for at least two seconds, so that the latest note, at 1200 ms, gets its start
        // even if the player falls silent in between. Ten seconds bound it should a voice never
        // end.
        for (int ms = 0; ms < 10000 && (player.isPlaying() || ms <= 2000); ms += blockMs) {
            for (const auto& note : sound.notes) {
                if (note.startMs == ms)
                    player.playNote(note.midi, 1.0f, note.lengthMs);
            }
            // Asked before the block is rendered, so the time noted is the block's start.
            // lastLoudMs marks a block's end, which is why blockMs is added in the comparison
            // below.
            if (player.isAudible())
                audibleUntilMs = ms;
            if (player.isPlaying())
                playingUntilMs = ms;
            std::vector<float> stereo(2 * block);
            player.renderFrames(stereo.data(), block);
            float peak = 0.0f;
            for (const float x : stereo)
                peak = std::max(peak, std::abs(x));
            if (peak >= NotePlayer::kAudibleLevel)
                lastLoudMs = ms + blockMs;
        }
        // If nothing had been loud, all the times would still be -1 and both comparisons below
        // would hold without having tested anything.
        ASSERT_GT(lastLoudMs, 0) << sound.name;
        // Heard while loud, then no longer within 100 ms of the output falling quiet.
        EXPECT_GE(audibleUntilMs + blockMs, lastLoudMs) << sound.name;
        EXPECT_LE(audibleUntilMs, lastLoudMs + 100) << sound.name;
        std::printf("%s: output under audibility at %d ms, no longer heard at %d ms, last voice "
                    "until %d ms\n",
                    sound.name, lastLoudMs, audibleUntilMs + blockMs, playingUntilMs + blockMs);
    }
}

// The player plays along with the clicks, so they must not stop the microphone being heard: the
// clicks sound in the output but do not make the player audible; a note does, as before.
TEST_F(Player, TheClicksAreHeardInTheOutputButDoNotCountAsTheProgramSounding)
{
    constexpr int block = kRate / 100;
    player.startClicks(250.0, 4);
    float loudest = 0.0f;
    bool audible = false;
    for (int ms = 0; ms < 1000; ms += 10) {
        for (const float x : renderMono(player, block))
            loudest = std::max(loudest, std::abs(x));
        audible = audible || player.isAudible();
    }
    EXPECT_GE(loudest, NotePlayer::kAudibleLevel) << "the clicks are in the output";
    EXPECT_FALSE(audible) << "clicks alone leave the microphone heard";
    EXPECT_EQ(player.metronome().samplesPerTick, kRate / 4) << "a beat to the frame";

    player.playNote(60, 1.0f, 300);
    renderMono(player, block);
    EXPECT_TRUE(player.isAudible()) << "a note with them is the program sounding";
    player.stopMetronome();
}
