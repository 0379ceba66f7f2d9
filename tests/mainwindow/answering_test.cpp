// Which note answers which question, in the real window: notes played into its microphone
// through SDL's disk driver around the chord that follows a right answer.

#include "listening/listeningpipeline.h"
#include "mainwindow/mainwindow.h"
#include "practice/questionflow.h"
#include "sound/soundoutput.h"

#include "players.h"
#include "rendernotes.h"
#include "syntheticinstruments.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using AnsweringByEar = testplay::ByEarTest;
using R = AnswerResult;

constexpr std::int64_t kRate = kListeningSampleRate;

// Every note the window may ask on clean settings (C major, C3 to C5), rendered before the
// test times anything: a render after a verdict could outlast the sound it is to follow.
std::map<int, std::vector<float>> guitarNotes()
{
    std::map<int, std::vector<float>> notes;
    for (int midi = 48; midi <= 72; ++midi)
        if (!music::isBlackKey(midi))
            notes[midi] = testaudio::renderNote(testaudio::kProgramNylonGuitar, midi, 1.0, 0.3);
    return notes;
}

// Waits until the window's first question can be answered, with its sounds loaded so the
// answer's chord is played; the note asked, or -1.
int firstQuestionOnceReady(MainWindow& window)
{
    window.settingsRestore();
    window.show();
    window.startListening();
    const int asked = testplay::expected(window);
    const bool ready = QTest::qWaitFor(
        [&] { return window.soundOutput().isReady() && window.questionFlow().isAnswerable(); },
        testplay::kBusyMachineMs);
    return ready ? asked : -1;
}

// Answers the window's first question with a guitar note, damped once judged; whether it was
// judged the answer completing the question.
bool answerFirstQuestion(MainWindow& window, testplay::Guitar& guitar,
                         const std::map<int, std::vector<float>>& notes)
{
    const int asked = firstQuestionOnceReady(window);
    if (!notes.count(asked))
        return false;
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    guitar.play(notes.at(asked));
    const bool completed = testplay::judgement(judged, testplay::kBusyMachineMs) == R::Completed;
    guitar.damp();
    return completed;
}

// Waits until the window has posed its next question and the program's sound is under
// audibility; the note asked, or -1.
int nextQuestionOnceInaudible(MainWindow& window)
{
    const bool posed = QTest::qWaitFor(
        [&] {
            return window.currentGame()->expectedNote().has_value() &&
                   !window.soundOutput().isAudible();
        },
        testplay::kBusyMachineMs);
    return posed ? int(window.currentGame()->expectedNote()->midi) : -1;
}

} // namespace

TEST_F(AnsweringByEar, AViolinHeldOnAfterARightAnswerAnswersNothingAfterIt)
{
    // Bowed for three seconds with vibrato of 30 cents: the next question is posed while it
    // still sounds, and the note was played before that question.
    MainWindow window;
    const int asked = firstQuestionOnceReady(window);
    ASSERT_GE(asked, 0) << "no question";
    synthetic::NoteShape bowed;
    bowed.heldSeconds = 3.0;
    bowed.vibratoCents = 30.0;
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    guitar->play(synthetic::render(synthetic::Instrument::Violin, asked, bowed));
    EXPECT_EQ(testplay::judgement(judged, testplay::kBusyMachineMs), R::Completed);
    ASSERT_GE(nextQuestionOnceInaudible(window), 0) << "no next question";
    EXPECT_TRUE(guitar->isPlaying()) << "the next question came after the violin had ended";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guitar->isPlaying(); }, testplay::kBusyMachineMs));
    guitar->hearSilence();
    EXPECT_EQ(judged.count(), 1) << "the held note answered the next question too";
}

TEST_F(AnsweringByEar, ANoteBegunJustAfterTheChordFallsSilentIsJudgedWithin100MsOfItsOnset)
{
    const auto notes = guitarNotes();
    MainWindow window;
    ASSERT_TRUE(answerFirstQuestion(window, *guitar, notes));
    const int next = nextQuestionOnceInaudible(window);
    ASSERT_TRUE(notes.count(next)) << next;

    // Where the next note starts in what the pipeline reads, and how far it had read at the
    // verdict.
    const ListeningPipeline& pipeline = window.listening();
    const std::int64_t before = pipeline.samplesRead();
    std::optional<std::int64_t> onset;
    QObject::connect(&pipeline, &ListeningPipeline::inputSamples,
                     [&](std::span<const float> samples, bool) {
                         const auto first = pipeline.samplesRead() - std::int64_t(samples.size());
                         for (std::size_t i = 0; i < samples.size() && !onset; ++i)
                             if (first + std::int64_t(i) > before && std::abs(samples[i]) > 0.01f)
                                 onset = first + std::int64_t(i);
                     });
    std::optional<std::int64_t> readAtVerdict;
    QObject::connect(&window, &MainWindow::noteJudged, [&] {
        if (!readAtVerdict)
            readAtVerdict = pipeline.samplesRead();
    });
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    QTest::qWait(150);
    guitar->play(notes.at(next));
    EXPECT_EQ(testplay::judgement(judged, testplay::kBusyMachineMs), R::Completed);
    ASSERT_TRUE(onset && readAtVerdict);
    const double ms = 1000.0 * double(*readAtVerdict - *onset) / kRate;
    std::printf("judged %.0f ms after its onset\n", ms);
    EXPECT_LE(ms, 100.0);
}

TEST_F(AnsweringByEar, WithHeadphonesANoteBegunDuringTheChordIsJudged)
{
    QSettings().setValue("audio/Headphones", true);
    const auto notes = guitarNotes();
    MainWindow window;
    ASSERT_TRUE(answerFirstQuestion(window, *guitar, notes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                                testplay::kBusyMachineMs));
    const int next = int(window.currentGame()->expectedNote()->midi);
    ASSERT_TRUE(window.soundOutput().isAudible()) << "the next question came after the chord";
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    guitar->play(notes.at(next));
    EXPECT_EQ(testplay::judgement(judged, testplay::kBusyMachineMs), R::Completed);
}
