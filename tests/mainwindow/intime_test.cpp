// A tune played in time in the real window: counted in, each note placed against its beat,
// the notes out of time marked on the staff and the summary in the status bar.

#include "listening/inputdelay.h"
#include "mainwindow/mainwindow.h"
#include "practice/delaycalibration.h"
#include "practice/questionflow.h"
#include "storage/inputdelays.h"
#include "storage/melodies.h"
#include "widgets/scorewidget.h"

#include "players.h"
#include "snapshot.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Two bars of quarters at 120: one a beat, half a second apart.
const char* const kBeats = "X:1\nT:Beats\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\nC D E F|G A B c|]\n";

struct InTime : ::testing::Test
{
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
        // The tune of beats, chosen in Melodies, played in time.
        const std::string tune =
            melodies::addUser(testsupport::store(), UserMelody{"", "Beats", kBeats, std::nullopt});
        QSettings().setValue("GameMode", static_cast<int>(GameMode::Melodies));
        QSettings().setValue("Melodies/Tune", QString::fromStdString(tune));
        QSettings().setValue("InTime/On", true);
    }

    // Shows the window listening to keys.
    static void start(MainWindow& window)
    {
        window.settingsRestore();
        window.show();
        window.startListening();
        testplay::listenToKeys(window);
    }
};

QString promptOf(MainWindow& window)
{
    return window.findChild<QLabel*>("lblQuestionNoteName")->text();
}

} // namespace

// Two notes 100 ms late and one 60 ms early, at the normal tolerance (80 ms), played on MIDI
// keys at the window's own clock: judged late, late and in time, with the summary's figures.
TEST_F(InTime, ATunePlayedOnKeysIsJudgedForItsTimingAndSummedUp)
{
    MainWindow window;
    start(window);
    QuestionFlow& flow = window.questionFlow();
    QSignalSpy timed(&flow, &QuestionFlow::noteTimed);
    QSignalSpy summed(&flow, &QuestionFlow::timingSummarised);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.timingInPlay().has_value(); }, 15000))
        << "the tune is counted in";

    const double offsetsMs[] = {0, 100, 0, -60, 0, 100, 0, 0};
    ASSERT_TRUE(window.currentGame()->question()->rhythm);
    std::vector<int> notes;
    for (const music::Note& n : window.currentGame()->question()->notes)
        notes.push_back(static_cast<int>(n.midi));
    ASSERT_EQ(notes.size(), 8u);
    std::vector<double> pressedOffMs; // where each key really went down, from its beat
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double written = flow.timingInPlay()->writtenAtMs(i);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return double(flow.clockMs()) >= written + offsetsMs[i]; }, 10000));
        pressedOffMs.push_back(double(flow.clockMs()) - written);
        window.keys().press(notes[i], NoteOrigin::Midi);
        QTest::qWait(30);
        window.keys().release(notes[i]);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return summed.count() == 1; }, 5000));
    ASSERT_EQ(timed.count(), 8);
    using P = timing::Placing;
    const P expected[] = {P::InTime, P::Late, P::InTime, P::InTime,
                          P::InTime, P::Late, P::InTime, P::InTime};
    for (int i = 0; i < timed.count(); ++i) {
        const auto t = timed.at(i).at(1).value<timing::NoteTiming>();
        EXPECT_EQ(t.placing, expected[i]) << "note " << i << ", " << t.deviationMs << " ms";
        EXPECT_NEAR(t.deviationMs, pressedOffMs[std::size_t(i)], 2.0) << "note " << i;
        EXPECT_NEAR(t.deviationMs, offsetsMs[i], 15.0) << "note " << i << ": a busy machine";
    }
    EXPECT_EQ(window.staff()->timingMarkOf(1), 1) << "the late note is marked";
    EXPECT_EQ(window.staff()->timingMarkOf(3), 0) << "60 ms early is in time at normal";
    testsupport::snapshot(window, "in-time-two-late");
    const auto summary = summed.first().at(0).value<timing::Summary>();
    EXPECT_EQ(summary.notes, 8);
    EXPECT_EQ(summary.inTime, 6);
    double pressedMean = 0.0;
    for (const double off : pressedOffMs)
        pressedMean += off / double(pressedOffMs.size());
    EXPECT_NEAR(summary.meanMs, pressedMean, 2.0) << "about 140 / 8 ms late";
    EXPECT_GT(summary.spreadMs, 40.0);
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("In time: 6 of 8 notes"))
        << window.statusBar()->currentMessage().toStdString();
    window.settings().useMidiInput = false;
}

// The delay measured from notes played 40 ms after each of the eight clicks is stored for the
// input and taken off the timing: the same tune played 40 ms behind every beat is in time.
TEST_F(InTime, TheInputsDelayIsMeasuredFromNotesPlayedWithTheClicksAndTakenOff)
{
    MainWindow window;
    start(window);
    QuestionFlow& flow = window.questionFlow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.timingInPlay().has_value(); }, 15000));

    constexpr double kDelayMs = 40.0;
    window.findChild<QAction*>("actionMeasureDelay")->trigger();
    EXPECT_EQ(promptOf(window), "Play a note with each of the eight clicks");
    const auto* measure = window.findChild<DelayCalibration*>();
    ASSERT_NE(measure, nullptr);
    std::vector<double> late;
    for (int i = 0; i < inputdelay::kClicks; ++i) {
        const double due = double(measure->firstClickMs()) + i * inputdelay::kBeatMs + kDelayMs;
        ASSERT_TRUE(QTest::qWaitFor([&] { return double(flow.clockMs()) >= due; }, 10000));
        late.push_back(double(flow.clockMs()) - due + kDelayMs);
        const int midi = 60 + 2 * (i % 2);
        window.keys().press(midi, NoteOrigin::Midi);
        QTest::qWait(30);
        window.keys().release(midi);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.statusBar()->currentMessage().startsWith("The input's delay is"); },
        5000))
        << window.statusBar()->currentMessage().toStdString();
    std::sort(late.begin(), late.end());
    const auto stored = inputdelays::get(testsupport::store(), window.inputDelayKey());
    ASSERT_TRUE(stored);
    EXPECT_NEAR(*stored, (late[3] + late[4]) / 2, 2.0) << "the median of the notes' offsets";

    QSignalSpy timed(&flow, &QuestionFlow::noteTimed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.timingInPlay().has_value(); }, 15000));
    const std::vector<music::Note> notes = window.currentGame()->question()->notes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double due = flow.timingInPlay()->writtenAtMs(i) + *stored;
        ASSERT_TRUE(QTest::qWaitFor([&] { return double(flow.clockMs()) >= due; }, 10000));
        window.keys().press(static_cast<int>(notes[i].midi), NoteOrigin::Midi);
        QTest::qWait(30);
        window.keys().release(static_cast<int>(notes[i].midi));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return timed.count() == int(notes.size()); }, 5000));
    for (int i = 0; i < timed.count(); ++i) {
        const auto t = timed.at(i).at(1).value<timing::NoteTiming>();
        EXPECT_EQ(t.placing, timing::Placing::InTime) << "note " << i;
        EXPECT_NEAR(t.deviationMs, 0.0, 15.0) << "note " << i << ": the delay is taken off";
    }
    window.settings().useMidiInput = false;
}
