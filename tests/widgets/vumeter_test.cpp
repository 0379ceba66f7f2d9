// The level meter's classes, fed levels as the poll would, on a clock the test moves.

#include "widgets/vumeter.h"

#include "rendernotes.h"
#include "testaudio.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Meter
{
    VuMeter meter;
    qint64 now = 0;

    Meter()
    {
        meter.setClock([this] { return now; });
    }

    // Levels 10 ms apart, as the poll reads them.
    void feed(std::initializer_list<float> levels)
    {
        for (const float db : levels) {
            now += 10;
            meter.setLevels(db, db + 3.0f);
        }
    }

    void snapshot(const char* name)
    {
        const QByteArray dir = qgetenv("PELICORDA_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        meter.resize(220, 18);
        meter.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
};

} // namespace

TEST(VuMeter, ClassifiesTheInput)
{
    struct Row
    {
        const char* name;
        float floor;
        std::vector<float> levels; // rms dBFS, 10 ms apart; peaks 3 dB above
        VuMeter::LevelState expected;
    };
    const std::vector<Row> rows = {
        {"a quiet room and a clear note", -65, {-64, -30, -28, -35, -64}, VuMeter::Normal},
        // floor -60, threshold -48: a near miss rises past -51 and falls back under -56.
        {"a note that stayed under the threshold",
         -60,
         {-60, -55, -50, -52, -58, -60},
         VuMeter::TooQuiet},
        {"a note that passed the threshold", -60, {-60, -55, -47, -52, -58, -60}, VuMeter::Normal},
        {"a peak within 1 dB of full scale", -65, {-30, -3.5f, -30}, VuMeter::Clipping},
        {"a floor of -35 dBFS", -35, {-35, -34}, VuMeter::NoisyBackground},
        {"a floor of -29 dBFS", -29, {-29, -28}, VuMeter::NoisyInput},
    };
    for (const auto& row : rows) {
        Meter m;
        m.meter.setFloor(row.floor, row.floor + 12.0f);
        for (const float db : row.levels)
            m.feed({db});
        EXPECT_EQ(m.meter.state(), row.expected) << row.name;
        EXPECT_EQ(m.meter.toolTip(), VuMeter::toolTipFor(row.expected)) << row.name;
    }
}

TEST(VuMeter, AClipIsShownForOneAndAHalfSecondsAndANoisyBackgroundUntilTheFloorFalls)
{
    Meter m;
    QSignalSpy changes(&m.meter, &VuMeter::levelStateChanged);
    m.feed({-40, -0.5f});
    EXPECT_EQ(m.meter.state(), VuMeter::Clipping);
    m.snapshot("vumeter-clipping");
    m.now += 1480;
    m.feed({-40});
    EXPECT_EQ(m.meter.state(), VuMeter::Clipping);
    m.now += 20;
    m.feed({-40});
    EXPECT_EQ(m.meter.state(), VuMeter::Normal);
    EXPECT_EQ(changes.count(), 2);

    m.meter.setFloor(-35, -23);
    EXPECT_EQ(m.meter.state(), VuMeter::NoisyBackground);
    m.meter.setFloor(-41, -29);
    EXPECT_EQ(m.meter.state(), VuMeter::NoisyBackground) << "it clears only at -42";
    m.meter.setFloor(-42, -30);
    EXPECT_EQ(m.meter.state(), VuMeter::Normal);
}

TEST(VuMeter, WhileDimmedTheBarMovesButNothingIsJudged)
{
    Meter m;
    m.meter.setFloor(-60, -48);
    m.meter.setDimmed(true);
    m.feed({-0.5f, -30, -55, -50, -58});
    EXPECT_EQ(m.meter.state(), VuMeter::Normal);
    EXPECT_GT(m.meter.levelDb(), -60.0f);
    m.snapshot("vumeter-dimmed");

    // The bar falls at 24 dB a second.
    m.meter.setDimmed(false);
    m.meter.reset();
    m.feed({-20});
    m.now += 500;
    m.meter.setLevels(-60, -60);
    EXPECT_NEAR(m.meter.levelDb(), -32.0f, 0.5f);
}

TEST(VuMeter, ShowsTheRealLevelsOfRecordedSound)
{
    // A sampled note's level through setSamples, as the window passes what it read.
    Meter m;
    m.meter.setFloor(-70, -58);
    std::vector<float> note(480);
    for (std::size_t i = 0; i < note.size(); ++i)
        note[i] = 0.1f * static_cast<float>(std::sin(2 * 3.14159265 * 220.0 * double(i) / 48000.0));
    m.now += 10;
    m.meter.setSamples(note);
    EXPECT_NEAR(m.meter.levelDb(), -23.0f, 0.5f) << "0.1 peak sine: -23 dBFS RMS";
    EXPECT_EQ(m.meter.state(), VuMeter::Normal);
    m.snapshot("vumeter-normal");
    m.meter.setSamples({});
    EXPECT_NEAR(m.meter.levelDb(), -23.0f, 0.5f) << "no time passed: the bar holds";
}

TEST(VuMeter, RecordedNotesAreClassifiedAsPlayed)
{
    // A sampled guitar note, played too hard, too softly and just right over a quiet room, fed
    // in 10 ms reads as the window's poll passes them.
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    const auto note = testaudio::renderNote(testaudio::kProgramNylonGuitar, 52, 0.6, 0.4);
    double loudest = 0.0; // the loudest 10 ms, as RMS
    for (std::size_t at = 0; at + 480 <= note.size(); at += 480) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + 480; ++i)
            sum += double(note[i]) * note[i];
        loudest = std::max(loudest, std::sqrt(sum / 480));
    }
    struct Row
    {
        const char* name;
        double loudestDb; // the loudest 10 ms as played
        VuMeter::LevelState expected;
    };
    // Floor -60 dBFS, threshold -48: the near-miss middle is -54.
    const Row rows[] = {
        {"played too hard", -4, VuMeter::Clipping},
        {"played too softly", -50, VuMeter::TooQuiet},
        {"played well", -25, VuMeter::Normal},
    };
    for (const auto& row : rows) {
        Meter m;
        m.meter.setFloor(-60, -48);
        const auto gain = static_cast<float>(std::pow(10.0, row.loudestDb / 20.0) / loudest);
        // Then the room alone for a moment: the note has ended.
        auto played =
            testaudio::concat(testaudio::scaled(note, gain), std::vector<float>(24000, 0.0f));
        played = testaudio::add(std::move(played), testaudio::noise(0.0002f, played.size()));
        for (std::size_t at = 0; at + 480 <= played.size(); at += 480) {
            m.now += 10;
            m.meter.setSamples({played.data() + at, 480});
        }
        EXPECT_EQ(m.meter.state(), row.expected) << row.name;
    }
}
