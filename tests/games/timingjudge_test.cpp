/*
 * Checks the timing of played notes against a small written tune. Each row goes through the whole
 * chain: the written tempo and a percentage give the played tempo, that gives the onset of each
 * note in milliseconds, and judge compares one played time with its onset inside a window set by
 * tolerance and tempo. The count-in and the summary are checked apart from the tune.
 */
#include "games/timingjudge.h"

#include "music/abc.h"

#include <gtest/gtest.h>

namespace {

// Four quarters, a tie and a rest in the first bar; a triplet of quarters and a half note in
// the second. At 120 a quarter: C 0, D 500 (tied into the next beat), the rest at 1500, the
// triplet E F G at 2000, 2333 and 2667, A at 3000.
const char* const kTune = "X:1\nT:Timed\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\nC D- D z | (3EFG A2 |]\n";

} // namespace

TEST(TimingJudge, EachNoteIsPlacedAgainstWhereTheRhythmPutsIt)
{
    const abc::Tune tune = abc::parse(kTune).tunes.at(0);
    ASSERT_EQ(tune.notes.size(), 6u) << "the tied D is one note";
    using timing::Placing;
    using timing::Tolerance;
    struct Row
    {
        const char* name;
        std::size_t note;
        double playedMs;
        Tolerance tolerance;
        int tempoPercent;
        Placing placing;
        // Played time minus written time, so a negative value is early.
        double deviationMs;
    };
    // The rows pin the windows between bounds: at the written tempo Strict accepts 26.7 ms but not
    // 45, Normal accepts 60 but not 100, and Relaxed accepts 110. Triplet onsets are 2000 + 1000 /
    // 3 = 14000 / 6 and 2000 + 2000 / 3 = 16000 / 6. A tempo of 300% expects the same 3000 / 1.2 =
    // 2500 ms as 120%, the top of the range.
    const Row rows[] = {
        {"on the beat", 0, 0.0, Tolerance::Normal, 100, Placing::InTime, 0.0},
        {"early, within the tolerance", 1, 440.0, Tolerance::Normal, 100, Placing::InTime, -60.0},
        {"late, past the tolerance", 1, 600.0, Tolerance::Normal, 100, Placing::Late, 100.0},
        {"early, past a strict tolerance", 0, -45.0, Tolerance::Strict, 100, Placing::Early, -45.0},
        {"late, within a relaxed one", 0, 110.0, Tolerance::Relaxed, 100, Placing::InTime, 110.0},
        {"the note after a tie and a rest: the triplet's first", 2, 2000.0, Tolerance::Strict, 100,
         Placing::InTime, 0.0},
        {"a triplet's second note, a third of two beats on", 3, 2360.0, Tolerance::Strict, 100,
         Placing::InTime, 2360.0 - 14000.0 / 6.0},
        {"a triplet's third note played as if straight", 4, 2500.0, Tolerance::Normal, 100,
         Placing::Early, 2500.0 - 16000.0 / 6.0},
        {"the tempo at 50%: everything twice as late", 5, 6000.0, Tolerance::Strict, 50,
         Placing::InTime, 0.0},
        // At 60 a thirty-second note lasts 125 ms: the window is at least ±62.5 ms.
        {"the tempo at 50%: the window never narrower than a thirty-second", 5, 6050.0,
         Tolerance::Strict, 50, Placing::InTime, 50.0},
        {"the same 50 ms late at the written tempo", 5, 3050.0, Tolerance::Strict, 100,
         Placing::Late, 50.0},
        {"the tempo at 120%", 5, 2500.0, Tolerance::Strict, 120, Placing::InTime, 0.0},
        {"a tempo out of the control's range is brought into it", 5, 2500.0, Tolerance::Strict, 300,
         Placing::InTime, 0.0},
    };
    for (const Row& row : rows) {
        const double tempo = timing::playedTempo(tune.tempo, row.tempoPercent);
        const std::vector<double> written = timing::writtenOnsetsMs(tune.times, tempo);
        // One onset for each note, with none for the rest or the tied half; the indexing by
        // row.note below relies on it.
        ASSERT_EQ(written.size(), tune.notes.size()) << row.name;
        const timing::NoteTiming t =
            timing::judge(row.playedMs, written[row.note], timing::windowMs(row.tolerance, tempo));
        EXPECT_EQ(t.placing, row.placing) << row.name;
        EXPECT_NEAR(t.deviationMs, row.deviationMs, 0.01) << row.name;
    }
}

TEST(TimingJudge, TheCountInClicksEachBeatOfTheBarBeforeAndTheSummaryCountsTheNotesInTime)
{
    // Zero is the start of the music, so clicks are negative. The tempo counts quarters: at 120, a
    // beat of 0.25 lasts 500 ms and one of 0.375 lasts 750 ms.
    EXPECT_EQ(timing::countInClicksMs({4, 0.25}, 120.0),
              (std::vector<double>{-2000.0, -1500.0, -1000.0, -500.0}));
    EXPECT_EQ(timing::countInClicksMs({2, 0.375}, 120.0), (std::vector<double>{-1500.0, -750.0}))
        << "6/8 is counted in dotted quarters";

    using timing::Placing;
    const timing::Summary s = timing::summarise(
        {{-60.0, Placing::InTime}, {100.0, Placing::Late}, {0.0, Placing::InTime}});
    EXPECT_EQ(s.notes, 3);
    EXPECT_EQ(s.inTime, 2);
    EXPECT_NEAR(s.meanMs, 40.0 / 3.0, 1e-9);
    // The spread divides by the number of notes: the squared distances from the mean sum to
    // 13066.7, a third of that is 4355.6, and its root is about 66.0.
    EXPECT_NEAR(s.spreadMs, 65.99, 0.01);
    EXPECT_EQ(timing::summarise({}).notes, 0);
}
