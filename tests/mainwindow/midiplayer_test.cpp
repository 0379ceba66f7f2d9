// The Mini MIDI Player heard in what SDL's disk driver writes for its playback stream: a key,
// a chord below the split point, and the metronome's ticks. The computer keyboard plays it.

#include "dialogs/midiplayer.h"
#include "listening/midiinput.h"
#include "listening/virtualkeyboard.h"
#include "storage/appsettings.h"

#include "snapshot.h"
#include "testaudio.h"
#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kRate = 44100;

// Opens the player on the computer keyboard, lets `play` drive it, and returns what it wrote.
std::vector<float> recordPlayer(const std::function<void(MidiPlayer&)>& play)
{
    testsupport::resetStoredSettings();
    MidiPlayer::Setup setup;
    setup.midiDevice = "Computer Keyboard";
    QTemporaryDir dir;
    const std::string file = dir.filePath("speaker.raw").toStdString();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str());
    {
        MidiPlayer player(setup, std::make_unique<MidiInput>());
        player.show();
        EXPECT_TRUE(appVirtualKeyboard().isOpen()) << "the player listens to the computer keyboard";
        play(player);
    }
    EXPECT_FALSE(appVirtualKeyboard().isOpen());
    return testaudio::readPlayback(file);
}

double power(const std::vector<float>& sound, int midi)
{
    return testaudio::powerAt(sound, testaudio::hzOf(midi), kRate);
}

} // namespace

TEST(MidiPlayer, AKeySounds)
{
    const auto sound = recordPlayer([](MidiPlayer& player) {
        appVirtualKeyboard().pressNote(64);
        QTest::qWait(800);
        EXPECT_TRUE(
            player.findChild<QLabel*>("lblNote")->text().startsWith("Last note: <b>E4</b>"));
        testsupport::snapshot(player, "midi-player");
        appVirtualKeyboard().releaseNote(64);
        QTest::qWait(200);
    });
    ASSERT_GT(sound.size(), static_cast<std::size_t>(kRate / 2)) << "nothing was played";
    EXPECT_GT(power(sound, 64), 10 * power(sound, 63));
    EXPECT_GT(power(sound, 64), 10 * power(sound, 65));
}

TEST(MidiPlayer, AKeyBelowTheSplitSoundsItsChord)
{
    const auto sound = recordPlayer([](MidiPlayer& player) {
        player.findChild<QCheckBox*>("chkChords")->setChecked(true);
        appVirtualKeyboard().pressNote(57); // A3, under middle C: A minor in C major
        QTest::qWait(800);
        EXPECT_TRUE(
            player.findChild<QLabel*>("lblNote")->text().startsWith("Last chord: <b>Am (vi)</b>"))
            << player.findChild<QLabel*>("lblNote")->text().toStdString();
        appVirtualKeyboard().releaseNote(57);
        QTest::qWait(200);
    });
    ASSERT_FALSE(sound.empty());
    for (const int note : {48, 52, 57})
        EXPECT_GT(power(sound, note), 10 * power(sound, note + 1)) << "chord note " << note;
}

TEST(MidiPlayer, TheMetronomeTicksAtTheChosenTempo)
{
    const auto sound = recordPlayer([](MidiPlayer& player) {
        player.findChild<QComboBox*>("cboTimeSignature")->setCurrentText("4/4");
        player.findChild<QSpinBox*>("spnTempo")->setValue(120);
        player.findChild<QPushButton*>("cmdMetronome")->click();
        EXPECT_EQ(player.findChild<QPushButton*>("cmdMetronome")->text(), "Stop");
        QTest::qWait(3200);
        player.findChild<QPushButton*>("cmdMetronome")->click();
    });
    // Ticks are where the level, in 5 ms frames, jumps from quiet; the downbeat is the loudest,
    // and a tick's own ring is not another tick.
    constexpr std::size_t kFrame = kRate / 200;
    std::vector<double> level;
    for (std::size_t i = 0; i + kFrame <= sound.size(); i += kFrame) {
        double sum = 0;
        for (std::size_t j = i; j < i + kFrame; ++j)
            sum += sound[j] * sound[j];
        level.push_back(std::sqrt(sum / kFrame));
    }
    ASSERT_FALSE(level.empty());
    const double loudest = *std::max_element(level.begin(), level.end());
    ASSERT_GT(loudest, 0.01) << "no tick was heard";
    std::vector<double> ticks; // seconds
    for (std::size_t f = 1; f < level.size(); ++f)
        if (level[f] > 0.05 * loudest && level[f - 1] <= 0.05 * loudest &&
            (ticks.empty() || static_cast<double>(f) * 0.005 - ticks.back() > 0.25))
            ticks.push_back(static_cast<double>(f) * 0.005);
    ASSERT_GE(ticks.size(), 5u) << "ticks heard: " << ticks.size();
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.5, 0.02)
            << "between ticks " << i - 1 << " and " << i;
}

// The player starts from the choices it is handed and hands back the ones it leaves.
TEST(MidiPlayer, StartsFromTheChoicesItIsHandedAndHandsBackTheOnesItLeaves)
{
    testsupport::resetStoredSettings();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    MidiPlayer::Setup setup;
    setup.midiDevice = "Computer Keyboard";
    setup.choices.bpm = 132;
    setup.choices.volumeBoost = 40;
    MidiPlayer player(setup, std::make_unique<MidiInput>());
    auto* tempo = player.findChild<QSpinBox*>("spnTempo");
    auto* boost = player.findChild<QSlider*>("sldBoost");
    ASSERT_TRUE(tempo && boost);
    EXPECT_EQ(tempo->value(), 132);
    EXPECT_EQ(boost->value(), 40);
    tempo->setValue(96);
    boost->setValue(10);
    EXPECT_EQ(player.choices().bpm, 96);
    EXPECT_EQ(player.choices().volumeBoost, 10);
    EXPECT_EQ(setup.choices.bpm, 132) << "the choices handed in are a copy";
}
