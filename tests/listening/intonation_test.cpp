/*
 * Checks the path from cents to a tuning result: judge classes one deviation, NoteTracker averages
 * the frames of the note being held, and QuestionTuning gathers one value for each note into a
 * summary.
 */
#include "listening/intonation.h"

#include <gtest/gtest.h>

using namespace intonation;

TEST(Intonation, JudgesCentsWithTheMilderClassAtTheBoundaries)
{
    struct Case
    {
        double cents;
        TuningVerdict verdict;
    };
    // Both limits belong to the milder class: 15.0 is still in tune and 30.0 still slight, on the
    // flat side as on the sharp side.
    const Case cases[] = {
        {0.0, TuningVerdict::InTune},         {15.0, TuningVerdict::InTune},
        {-15.0, TuningVerdict::InTune},       {15.1, TuningVerdict::SlightlySharp},
        {-15.1, TuningVerdict::SlightlyFlat}, {30.0, TuningVerdict::SlightlySharp},
        {-30.0, TuningVerdict::SlightlyFlat}, {30.5, TuningVerdict::Sharp},
        {-40.0, TuningVerdict::Flat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge(c.cents), c.verdict) << c.cents;
}

TEST(Intonation, TrackerAveragesOneHeldNote)
{
    NoteTracker tracker;
    EXPECT_FALSE(tracker.cents(69));
    tracker.addFrame(69, 10.0);
    tracker.addFrame(69, 20.0);
    EXPECT_DOUBLE_EQ(*tracker.cents(69), 15.0);
    EXPECT_FALSE(tracker.cents(70));

    tracker.addFrame(70, -4.0); // another note starts afresh
    EXPECT_FALSE(tracker.cents(69));
    EXPECT_DOUBLE_EQ(*tracker.cents(70), -4.0);

    tracker.reset();
    EXPECT_FALSE(tracker.cents(70));
}

TEST(Intonation, SummaryCountsOnlyMeasuredNotes)
{
    QuestionTuning tuning;
    EXPECT_FALSE(tuning.summary());
    tuning.reset(3);
    EXPECT_FALSE(tuning.summary());
    tuning.setNote(0, 10.0);
    tuning.setNote(2, -20.0);
    // The mean of 10 and -20 is -5 over two notes, of which only the first lies within 15 cents.
    // Note 1 was never set and must not count as 0.
    EXPECT_EQ(tuning.summary(), (TuningSummary{-5.0, 2, 1}));

    tuning.setNote(5, 4.0); // grows to hold a later note
    EXPECT_EQ(tuning.size(), 6u);
    // Indexes 3 and 4 came into being unmeasured, so six places hold three measured notes.
    EXPECT_EQ(tuning.summary()->noteCount, 3);

    tuning.reset(0);
    EXPECT_FALSE(tuning.summary());
}
