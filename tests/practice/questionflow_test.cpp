// The question flow on its own, fed scripted notes with a scripted clock and a sound output
// that records what it is asked to play: each case runs in milliseconds.

#include "games/gamemode.h"
#include "games/rhythmgame.h"
#include "music/abc.h"
#include "practice/answerrecorder.h"
#include "practice/questionflow.h"
#include "sound/soundoutput.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Scheduled
{
    int delayMs;
    int midi;
    int lengthMs;

    bool operator==(const Scheduled&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scheduled& s)
{
    return out << "{" << s.delayMs << " ms, " << s.midi << ", " << s.lengthMs << " ms}";
}

class RecordingSound : public SoundOutput
{
public:
    std::vector<Scheduled> played;
    int stops = 0;
    bool playing = false;
    bool tailOnly = false; // what plays is a tail under audibility
    bool ready = true;
    std::vector<std::pair<double, int>> clicks; // each start: the beat and the bar
    bool clicking = false;

    void schedule(int delayMs, int midi, float, int lengthMs) override
    {
        played.push_back({delayMs, midi, lengthMs});
    }
    void stopAll() override { ++stops; }
    void startClicks(double beatMs, int beatsPerBar) override
    {
        clicks.emplace_back(beatMs, beatsPerBar);
        clicking = true;
    }
    void stopClicks() override { clicking = false; }
    bool isPlaying() const override { return playing; }
    bool isAudible() const override { return playing && !tailOnly; }
    bool isReady() const override { return ready; }
};

music::Note noteOf(long midi, double cents = 0.0)
{
    music::Note note = music::noteFromMidi(midi, 0);
    note.cents = cents;
    note.frequency = 440.0 * std::pow(2.0, (midi - 69 + cents / 100.0) / 12.0);
    return note;
}

struct Flow
{
    RecordingSound sound;
    QuestionFlow flow{sound};
    std::int64_t now = 0;

    explicit Flow(GameMode mode, FlowSettings settings = {})
    {
        flow.setClock([this] { return now; });
        flow.setGame(mode, GameOptions{});
        flow.game().seed(7);
        flow.setScope(QuestionScope{0, music::ScaleType::Major, 48, 72});
        flow.setSettings(settings);
    }

    // Poses a question (the input is silent at the start) and returns its first note.
    long pose()
    {
        flow.tick();
        EXPECT_TRUE(flow.game().expectedNote().has_value());
        return flow.game().expectedNote() ? static_cast<long>(flow.game().expectedNote()->midi)
                                          : -1;
    }

    void hear(long midi, NoteOrigin origin = NoteOrigin::Microphone, double cents = 0.0)
    {
        if (origin == NoteOrigin::Microphone)
            flow.onFrameHeard(noteOf(midi, cents));
        flow.onNoteDetected(PlayedNote{noteOf(midi, cents), origin});
    }

    // Poses a question and answers it right at 500 ms, with a note begun 60 ms before; the
    // answer's chord then sounds. Returns the note.
    long answerFirstQuestion()
    {
        const long first = pose();
        now = 500;
        strike(first, 60);
        flow.tick();
        EXPECT_FALSE(flow.game().expectedNote()) << "answered";
        sound.playing = true;
        now += 100;
        return first;
    }

    // A note the microphone decided now, begun `sinceOnsetMs` ago: an onset, then the note.
    void strike(long midi, int sinceOnsetMs, bool begunUnheard = false)
    {
        flow.onOnset();
        flow.onNoteDetected(
            PlayedNote{noteOf(midi), NoteOrigin::Microphone, sinceOnsetMs, begunUnheard});
    }
};

QStringList g_logged;
void collectLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logged << message;
}

} // namespace

TEST(QuestionFlow, AWrongNoteIsAnsweredOnAChordRootFoldedIntoTheMiddleRegister)
{
    struct Row
    {
        const char* name;
        long played;
        NoteOrigin origin;
        std::vector<Scheduled> expected;
    };
    const Row rows[] = {
        // 40 is folded up an octave to 52: the figure falls from 46.
        {"low note, microphone",
         40,
         NoteOrigin::Microphone,
         {{0, 46, 50}, {50, 43, 50}, {100, 40, 50}}},
        // 80 is folded down to 68.
        {"high note, microphone",
         80,
         NoteOrigin::Microphone,
         {{0, 62, 50}, {50, 59, 50}, {100, 56, 50}}},
        // A key makes no sound: the played note first, then the figure 250 ms later.
        {"low note, MIDI key",
         40,
         NoteOrigin::Midi,
         {{0, 40, 500}, {250, 46, 50}, {300, 43, 50}, {350, 40, 50}}},
    };
    for (const auto& row : rows) {
        Flow f(GameMode::RandomNotes);
        f.pose();
        QSignalSpy judged(&f.flow, &QuestionFlow::noteJudged);
        f.hear(row.played, row.origin);
        f.flow.tick();
        ASSERT_EQ(judged.count(), 1) << row.name;
        EXPECT_EQ(judged.first().at(0).value<AnswerResult>(), AnswerResult::Wrong) << row.name;
        EXPECT_EQ(f.sound.played, row.expected) << row.name;
        EXPECT_GE(f.sound.stops, 1) << row.name << ": earlier sounds are stopped first";
    }
}

TEST(QuestionFlow, QuestionNotesPlayAtTheirStepAndNothingIsJudgedUntilTheyHaveEnded)
{
    struct Row
    {
        const char* name;
        GameMode mode;
        std::vector<int> delays;
        std::int64_t judgedFrom; // ms after posing
        bool headphones = false;
    };
    const Row rows[] = {
        // noteMs 0: 900 ms apart, each 1000 ms long.
        {"ear training, one note", GameMode::EarTraining, {0}, 1000},
        {"heard interval, two notes", GameMode::Intervals, {0, 900}, 1000 + 900},
        // The microphone does not hear the question: a note played over it is judged at once.
        {"heard interval, with headphones", GameMode::Intervals, {0, 900}, 1, true},
    };
    for (const auto& row : rows) {
        FlowSettings settings;
        settings.headphones = row.headphones;
        Flow f(row.mode, settings);
        f.pose();
        ASSERT_EQ(f.sound.played.size(), row.delays.size()) << row.name;
        for (std::size_t i = 0; i < row.delays.size(); ++i) {
            EXPECT_EQ(f.sound.played[i].delayMs, row.delays[i]) << row.name;
            EXPECT_EQ(f.sound.played[i].lengthMs, 1000) << row.name;
        }
        const Question question = *f.flow.game().question();
        QSignalSpy judged(&f.flow, &QuestionFlow::noteJudged);
        f.now = row.judgedFrom - 1;
        f.hear(static_cast<long>(question.notes.back().midi));
        f.flow.tick();
        if (!row.headphones) {
            EXPECT_TRUE(judged.isEmpty()) << row.name << ": the question is still sounding";
        }
        f.now = row.judgedFrom;
        f.flow.tick();
        EXPECT_EQ(judged.count(), 1) << row.name;
    }
}

TEST(QuestionFlow, AQuestionToBeHeardWaitsForTheSoundsAndIsPlayedOnceTheyAreLoaded)
{
    Flow f(GameMode::EarTraining);
    f.sound.ready = false;
    const long asked = f.pose();
    EXPECT_TRUE(f.sound.played.empty()) << "nothing can be heard yet";
    QSignalSpy judged(&f.flow, &QuestionFlow::noteJudged);
    f.now = 5000;
    f.hear(asked);
    f.flow.tick();
    EXPECT_TRUE(judged.isEmpty()) << "no answer before the question was heard";

    f.sound.ready = true;
    f.flow.tick();
    ASSERT_EQ(f.sound.played.size(), 1u);
    EXPECT_EQ(f.sound.played.front().midi, asked);
    f.now += 1000;
    f.flow.tick();
    EXPECT_EQ(judged.count(), 1);
}

TEST(QuestionFlow, TheNoteNameIsThePromptOnlyWhereTheStaffDoesNotAskAlone)
{
    struct Row
    {
        const char* name;
        bool showName;
        bool fretboard;
        bool shown;
    };
    const Row rows[] = {
        {"name shown", true, false, true},
        {"name hidden: the staff asks", false, false, false},
        {"name hidden, but the fretboard needs it", false, true, true},
    };
    for (const auto& row : rows) {
        FlowSettings settings;
        settings.showQuestionNoteName = row.showName;
        settings.fretboardView = row.fretboard;
        Flow f(GameMode::RandomNotes, settings);
        QSignalSpy prompts(&f.flow, &QuestionFlow::promptChanged);
        f.pose();
        ASSERT_FALSE(prompts.isEmpty()) << row.name;
        const QString text = prompts.last().at(0).toString();
        EXPECT_EQ(!text.isEmpty(), row.shown) << row.name << ": " << text.toStdString();
        if (row.shown) {
            EXPECT_EQ(text.toStdString(), f.flow.game().prompt()) << row.name;
        }
    }
}

TEST(QuestionFlow, AWaitingReasonTakesThePromptLine)
{
    Flow f(GameMode::RandomNotes);
    f.pose();
    QSignalSpy prompts(&f.flow, &QuestionFlow::promptChanged);
    f.flow.setWaiting(WaitingReason::Calibrating);
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().at(0).toString(),
              "Checking the background noise... please don't play");
    EXPECT_TRUE(prompts.last().at(1).toBool());
    f.flow.setWaiting(WaitingReason::None);
    EXPECT_EQ(prompts.last().at(0).toString().toStdString(), f.flow.game().prompt())
        << "the question comes back";
    EXPECT_FALSE(prompts.last().at(1).toBool());
}

TEST(QuestionFlow, TuningFeedbackSaysHowFarOffTheRightAnswerWas)
{
    struct Row
    {
        const char* name;
        double cents;
        NoteOrigin origin;
        bool fretted;
        QString expected; // empty: no feedback
    };
    const Row rows[] = {
        {"in tune", 4, NoteOrigin::Microphone, false, "In tune"},
        {"a bit sharp", 20, NoteOrigin::Microphone, false, "That note was a bit sharp (20 cents)"},
        {"flat", -40, NoteOrigin::Microphone, false, "That note was flat (40 cents)"},
        {"flat on a guitar", -40, NoteOrigin::Microphone, true,
         "That note was flat (40 cents) \u2013 check your tuning"},
        {"a key is always in tune: only that it was right", 0, NoteOrigin::Midi, false, "Right"},
    };
    for (const auto& row : rows) {
        FlowSettings settings;
        settings.frettedInstrument = row.fretted;
        Flow f(GameMode::RandomNotes, settings);
        const long asked = f.pose();
        QSignalSpy feedback(&f.flow, &QuestionFlow::feedbackChanged);
        f.hear(asked, row.origin, row.cents);
        f.hear(asked, row.origin, row.cents);
        f.flow.tick();
        ASSERT_EQ(f.flow.game().wrongCount(), 0) << row.name;
        const QString shown = feedback.isEmpty() ? QString() : feedback.last().at(0).toString();
        EXPECT_EQ(shown.toStdString(), row.expected.toStdString()) << row.name;
    }
}

// A wrong note tapped on a key ends before anyone could read it: what was played stays on the
// staff in the wrong note's colour, with how far off it was, until the next question; a right
// answer stays marked right. No advice on intonation is left over for a wrong note.
TEST(QuestionFlow, WhatWasPlayedStaysShownWithItsVerdictUntilTheNextQuestion)
{
    struct Row
    {
        const char* name;
        bool fretboard;
        int off; // semitones over the note asked
        const char* sentence;
    };
    const Row rows[] = {
        {"staff, a tone high", false, 2, "That was %1: a tone too high"},
        {"staff, an octave low", false, -12, "That was %1: an octave too low"},
        {"neck, two frets high", true, 2, "That was %1: two frets too high"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlowSettings settings;
        settings.fretboardView = row.fretboard;
        Flow f(GameMode::RandomNotes, settings);
        if (row.fretboard)
            f.flow.setFretboard(fretboard::Neck{{40, 45, 50, 55, 59, 64}, 19}, true);
        // An answer in tune first, whose advice must not outlive it.
        f.hear(f.pose(), NoteOrigin::Microphone, 2.0);
        f.flow.tick();
        f.flow.clearNoteDisplay();
        f.flow.tick();
        const long asked = static_cast<long>(f.flow.game().expectedNote()->midi);
        QSignalSpy shown(&f.flow, &QuestionFlow::playedNoteShown);
        QSignalSpy cleared(&f.flow, &QuestionFlow::playedNoteCleared);
        QSignalSpy feedback(&f.flow, &QuestionFlow::feedbackChanged);
        const PlayedNote wrong{noteOf(asked + row.off), NoteOrigin::Midi};
        f.flow.onKeyPressed(wrong);
        f.flow.onNoteDetected(wrong);
        f.flow.clearNoteDisplay(); // let go before the run loop's next step
        f.flow.tick();
        ASSERT_FALSE(feedback.isEmpty());
        EXPECT_EQ(feedback.last().at(0).toString(),
                  QString(row.sentence).arg(f.flow.noteName(asked + row.off)));
        EXPECT_EQ(feedback.last().at(1).value<FeedbackTone>(), FeedbackTone::Wrong);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().at(0).value<music::Note>().midi, asked + row.off)
            << "shown after the key was let go";
        EXPECT_EQ(shown.last().at(1).value<NoteVerdict>(), NoteVerdict::Wrong);
        EXPECT_GE(cleared.count(), 1) << "the live note was cleared";

        const PlayedNote right{noteOf(asked), NoteOrigin::Midi};
        f.flow.onKeyPressed(right);
        f.flow.onNoteDetected(right);
        f.flow.tick();
        f.flow.clearNoteDisplay();
        EXPECT_EQ(shown.last().at(0).value<music::Note>().midi, asked);
        EXPECT_EQ(shown.last().at(1).value<NoteVerdict>(), NoteVerdict::Right);
        EXPECT_EQ(feedback.last().at(0).toString(), "Right");

        const int clearedBefore = int(cleared.count());
        f.flow.tick(); // the next question
        EXPECT_GT(cleared.count(), clearedBefore) << "the next question clears it";
        EXPECT_TRUE(feedback.last().at(0).toString().isEmpty());
    }
}

TEST(QuestionFlow, ABoxWithoutANoteOfTheScaleSaysSo)
{
    Flow f(GameMode::RandomNotes);
    f.flow.setScope(QuestionScope{0, music::ScaleType::Major, 61, 61}); // C sharp alone, in C major
    QSignalSpy prompts(&f.flow, &QuestionFlow::promptChanged);
    f.flow.tick();
    EXPECT_FALSE(f.flow.game().question());
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().at(0).toString(),
              "No notes of this scale in the box: choose another box or scale");
}

TEST(QuestionFlow, ANoteStillSoundingFromTheLastQuestionIsNeitherShownNorJudged)
{
    Flow f(GameMode::RandomNotes);
    const long first = f.pose();
    f.hear(first);
    f.flow.tick(); // completed
    f.flow.tick(); // the next question
    ASSERT_TRUE(f.flow.game().expectedNote());
    QSignalSpy shown(&f.flow, &QuestionFlow::playedNoteShown);
    QSignalSpy judged(&f.flow, &QuestionFlow::noteJudged);
    f.hear(first);
    f.flow.tick();
    if (f.flow.game().isExpected(first))
        GTEST_SKIP() << "the seed asked the same note twice";
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(1).value<NoteVerdict>(), NoteVerdict::HeldOver);
    EXPECT_TRUE(judged.isEmpty());
}

// A note answers a question only when it began after the last answer was judged: one held on
// from that answer, its vibrato or the pipeline hearing it again never does; a new attack does
// (of the same name too), and so does one begun in the chord's silent tail before the run loop
// poses the question, or one begun unheard while the chord set the microphone aside. The next
// question comes as soon as the chord falls under audibility; with headphones at once.
TEST(QuestionFlow, ANoteAnswersTheNextQuestionOnlyWhenItBeganAfterTheAnswerBefore)
{
    struct Row
    {
        const char* name;
        bool headphones;
        // Once the chord is under audibility (with headphones, while it sounds), with the first
        // answer begun at 440 ms: plays notes, steps the flow, and returns what it expects
        // judged.
        std::function<std::vector<long>(Flow&, long held)> play;
    };
    const Row rows[] = {
        {"held on with vibrato, heard again frame by frame", false,
         [](Flow& f, long held) {
             f.flow.tick();
             EXPECT_TRUE(f.flow.game().expectedNote()) << "posed over the inaudible tail";
             for (int i = 0; i < 12; ++i) {
                 f.now += 170;
                 f.hear(held, NoteOrigin::Microphone, i % 2 ? 30.0 : -30.0);
                 f.flow.tick();
             }
             return std::vector<long>{};
         }},
        {"held on, reported again with the onset it had", false,
         [](Flow& f, long held) {
             f.flow.tick();
             f.now += 300;
             f.strike(held, int(f.now - 440));
             f.flow.tick();
             return std::vector<long>{};
         }},
        {"held on, then struck again", false,
         [](Flow& f, long held) {
             f.flow.tick();
             f.now += 300;
             f.hear(held, NoteOrigin::Microphone, 20.0);
             f.flow.tick();
             f.now += 400;
             f.strike(held, 60);
             f.flow.tick();
             return std::vector<long>{held};
         }},
        {"begun 150 ms after the chord falls silent", false,
         [](Flow& f, long held) {
             f.flow.tick();
             f.now += 210;
             f.strike(held + 2, 60);
             f.flow.tick();
             return std::vector<long>{held + 2};
         }},
        {"begun as the chord falls silent, decided before the next step", false,
         [](Flow& f, long held) {
             f.now += 70;
             f.strike(held + 2, 40);
             f.now += 30;
             f.flow.tick();
             return std::vector<long>{held + 2};
         }},
        {"begun unheard while the chord sounded", false,
         [](Flow& f, long held) {
             f.now += 400;
             f.strike(held + 2, 150, true); // the first thing heard as listening resumes
             f.flow.tick();
             return std::vector<long>{held + 2};
         }},
        {"with headphones, begun while the chord sounds", true,
         [](Flow& f, long held) {
             f.flow.tick();
             EXPECT_TRUE(f.flow.game().expectedNote()) << "posed over the chord";
             f.now += 60;
             f.strike(held + 2, 60);
             f.flow.tick();
             return std::vector<long>{held + 2};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FlowSettings settings;
        settings.headphones = row.headphones;
        Flow f(GameMode::RandomNotes, settings);
        const long first = f.answerFirstQuestion();
        if (!row.headphones) {
            f.flow.tick();
            EXPECT_FALSE(f.flow.game().expectedNote()) << "posed while the chord is heard";
            f.sound.tailOnly = true; // its release, under audibility
        }
        std::vector<long> judged;
        QObject::connect(&f.flow, &QuestionFlow::noteAnswered, [&](const JudgedNote& note) {
            judged.push_back(long(note.played.note.midi));
        });
        const auto expected = row.play(f, first);
        EXPECT_EQ(judged, expected);
    }
}

// A note begun while the microphone was set aside is logged from where it most likely began,
// saying it was not heard to begin.
TEST(QuestionFlow, ANoteBegunUnheardIsLoggedFromWhereItBegan)
{
    Flow f(GameMode::RandomNotes);
    const long first = f.answerFirstQuestion();
    f.sound.tailOnly = true;
    g_logged.clear();
    const auto previous = qInstallMessageHandler(collectLog);
    f.now += 400;
    f.strike(first + 2, 150, true);
    f.flow.tick();
    qInstallMessageHandler(previous);
    const QStringList verdicts = g_logged.filter("Verdict:");
    ASSERT_EQ(verdicts.size(), 1) << g_logged.join('\n').toStdString();
    EXPECT_TRUE(
        verdicts[0].endsWith(", about 150 ms from its onset (begun while Pelicorda was sounding)"))
        << verdicts[0].toStdString();
}

TEST(QuestionFlow, AnEchoBegunOverThePhrasesLastNoteIsJudgedWithHeadphones)
{
    FlowSettings settings;
    settings.headphones = true;
    Flow f(GameMode::Echo, settings);
    const long first = f.pose();
    int phraseEnds = 0;
    for (const Scheduled& s : f.sound.played)
        phraseEnds = std::max(phraseEnds, s.delayMs + s.lengthMs);
    f.sound.playing = true;
    QSignalSpy judged(&f.flow, &QuestionFlow::noteJudged);
    f.now = phraseEnds - 500;
    f.strike(first, 60);
    f.flow.tick();
    ASSERT_EQ(judged.count(), 1);
    const auto result = judged.first().at(0).value<AnswerResult>();
    EXPECT_TRUE(result == AnswerResult::Right || result == AnswerResult::Completed);
}

TEST(QuestionFlow, AKeyTappedAndLetGoBetweenTwoStepsIsStillJudged)
{
    for (const NoteOrigin origin : {NoteOrigin::Midi, NoteOrigin::ComputerKeyboard}) {
        Flow f(GameMode::RandomNotes);
        const long asked = f.pose();
        QSignalSpy judged(&f.flow, &QuestionFlow::noteJudged);
        QSignalSpy cleared(&f.flow, &QuestionFlow::playedNoteCleared);
        f.flow.onKeyPressed(PlayedNote{noteOf(asked, 0.0), origin});
        f.hear(asked, origin);
        f.flow.clearNoteDisplay(); // let go before the run loop's next step
        EXPECT_TRUE(cleared.isEmpty()) << "cleared before it was judged";
        f.flow.tick();
        ASSERT_EQ(judged.count(), 1);
        EXPECT_EQ(judged.first().at(0).value<AnswerResult>(), AnswerResult::Completed);
        EXPECT_EQ(cleared.count(), 1) << "and cleared once judged";
    }
}

// Each judged note lands in the practice history with what it answered: the mode, key and
// scale, the question, the note played and from where, the verdict, the time from the question
// to the verdict, the cents the microphone measured, the session, and where on the neck.
TEST(QuestionFlow, EveryJudgedNoteLandsInTheHistoryWithWhatItAnswered)
{
    QTemporaryDir dir;
    AnswerHistory answers(dir.filePath("history.sqlite"));
    AnswerRecorder recorder(answers);
    recorder.setClock([] { return qint64(1'765'000'000'000); });
    recorder.setInstrument("3");
    FlowSettings settings;
    settings.fretboardView = true;
    Flow f(GameMode::RandomNotes, settings);
    f.flow.setFretboard(fretboard::Neck{{40, 45, 50, 55, 59, 64}, 19}, true);
    QObject::connect(&f.flow, &QuestionFlow::noteAnswered, &recorder,
                     &AnswerRecorder::onNoteAnswered);
    recorder.onSessionPhase(SessionPhase::Running);

    const long asked = f.pose();
    f.now += 700;
    f.hear(asked + 1, NoteOrigin::Microphone, 12.0);
    f.flow.tick();
    f.flow.clearNoteDisplay();
    f.now += 2000;
    f.hear(asked, NoteOrigin::Midi);
    f.flow.tick();
    answers.flush();

    const auto stored = answers.read({});
    ASSERT_EQ(stored.size(), 2u);
    history::Answer wrong;
    wrong.time = 1'765'000'000'000;
    wrong.mode = static_cast<int>(GameMode::RandomNotes);
    wrong.session = 1'765'000'000'000;
    wrong.instrument = "3";
    wrong.keySignature = 0;
    wrong.scale = static_cast<int>(music::ScaleType::Major);
    wrong.asked = {static_cast<int>(asked)};
    wrong.expected = static_cast<int>(asked);
    wrong.played = static_cast<int>(asked + 1);
    wrong.right = false;
    wrong.responseMs = 700;
    wrong.cents = 12.0;
    wrong.input = static_cast<int>(NoteOrigin::Microphone);
    const auto place = f.flow.fretPositions(asked + 1, true);
    if (place.size() == 1) {
        wrong.stringNumber = 6 - place.front().string;
        wrong.fret = place.front().fret;
    }
    EXPECT_EQ(stored[0], wrong);
    const auto named = f.flow.fretPositions(asked, true);
    ASSERT_EQ(named.size(), 1u) << "the question names one place on the neck";
    history::Answer right = wrong;
    right.played = static_cast<int>(asked);
    right.right = true;
    right.responseMs = 2700;
    right.cents.reset();
    right.input = static_cast<int>(NoteOrigin::Midi);
    right.stringNumber = 6 - named.front().string;
    right.fret = named.front().fret;
    EXPECT_EQ(stored[1], right);
}

// A note from the microphone is judged soon after its attack; the history keeps its cents
// over the frames heard of it since, as the intonation feedback shows them.
TEST(QuestionFlow, AMicrophoneAnswerIsStoredWithTheIntonationOfTheNoteHeldOn)
{
    QTemporaryDir dir;
    AnswerHistory answers(dir.filePath("history.sqlite"));
    AnswerRecorder recorder(answers);
    Flow f(GameMode::RandomNotes);
    QObject::connect(&f.flow, &QuestionFlow::noteAnswered, &recorder,
                     &AnswerRecorder::onNoteAnswered);
    QObject::connect(&f.flow, &QuestionFlow::answeredNoteTuned, &recorder,
                     &AnswerRecorder::onAnsweredNoteTuned);

    const long asked = f.pose();
    f.hear(asked, NoteOrigin::Microphone, 20.0); // sharp at its attack
    f.flow.tick();
    for (int i = 0; i < 3; ++i)
        f.flow.onFrameHeard(noteOf(asked, 2.0)); // then held nearly in tune
    answers.flush();
    EXPECT_TRUE(answers.read({}).empty()) << "stored before its intonation was measured";

    recorder.flush();
    answers.flush();
    const auto stored = answers.read({});
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_TRUE(stored[0].cents.has_value());
    EXPECT_NEAR(*stored[0].cents, (20.0 + 3 * 2.0) / 4, 0.01);
}

TEST(QuestionFlow, EachVerdictIsLoggedWithWhatWasAskedAndPlayedAndHowLongItTook)
{
    Flow f(GameMode::RandomNotes);
    const long asked = f.pose();
    g_logged.clear();
    const auto previous = qInstallMessageHandler(collectLog);
    f.now += 500;
    f.flow.onOnset();
    f.now += 80;
    f.hear(asked + 1, NoteOrigin::Microphone, -12.0);
    f.flow.tick();
    f.flow.clearNoteDisplay();
    f.now += 1000;
    f.flow.onKeyPressed(PlayedNote{noteOf(asked), NoteOrigin::Midi});
    f.hear(asked, NoteOrigin::Midi);
    f.flow.tick();
    qInstallMessageHandler(previous);

    const QString askedName = QString::fromStdString(music::noteName(int(asked), 0));
    const QStringList verdicts = g_logged.filter("Verdict:");
    ASSERT_EQ(verdicts.size(), 2) << g_logged.join('\n').toStdString();
    EXPECT_EQ(verdicts[0],
              QString("Verdict: asked %1, played %2 (microphone), wrong, -12 cents, 80 ms from "
                      "the attack")
                  .arg(askedName, QString::fromStdString(music::noteName(int(asked + 1), 0))));
    EXPECT_EQ(
        verdicts[1],
        QString("Verdict: asked %1, played %1 (MIDI), right, 0 ms from the attack").arg(askedName));
}

// Note hunt and Key signatures accept any of several notes, and the line said only "asked any
// of 4 notes" (Key signatures "of 1 notes"): a player's log could not show what was accepted.
TEST(QuestionFlow, AVerdictOnAQuestionOfManyNotesNamesEveryNoteItAccepts)
{
    for (const GameMode mode : {GameMode::NoteHunt, GameMode::KeySignatures}) {
        Flow f(mode);
        f.pose();
        const Question& q = *f.flow.game().question();
        const auto& notes = q.notes;
        QStringList names;
        for (const music::Note& n : notes) {
            QString name = QString::fromStdString(music::noteName(int(n.midi), 0));
            if (q.anyOctave)
                name.chop(1); // the octave: the questions lie in octaves 3 to 5
            names << name;
        }
        const QString accepted =
            q.anyOctave ? names.join(", ") + " in any octave" : "any of " + names.join(", ");
        g_logged.clear();
        const auto previous = qInstallMessageHandler(collectLog);
        f.now += 500;
        f.hear(static_cast<long>(notes.front().midi), NoteOrigin::Midi);
        f.flow.tick();
        qInstallMessageHandler(previous);
        const QStringList verdicts = g_logged.filter("Verdict:");
        ASSERT_EQ(verdicts.size(), 1) << g_logged.join('\n').toStdString();
        EXPECT_TRUE(verdicts[0].startsWith("Verdict: asked " + accepted + ","))
            << gameModeName(mode) << ": " << verdicts[0].toStdString();
    }
}

// Played in time: a bar of clicks counts the tune in, and each note answered right is placed
// against its beat, the input's delay taken off; a note out of time is still right.
TEST(QuestionFlow, ATunePlayedInTimeIsCountedInAndEachNoteIsPlacedAgainstItsBeat)
{
    // At 120 a quarter: C D E F on the beats of the first bar, G on the next downbeat.
    const abc::Tune tune =
        abc::parse("X:1\nT:Beats\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\nC D E F|G2 z2|]\n").tunes.at(0);
    constexpr double kDelayMs = 20.0;
    struct Row
    {
        const char* name;
        bool metronome;
        int tempoPercent;
        std::vector<double> offsetsMs; // each note's onset from its beat
        std::vector<timing::Placing> placings;
    };
    using P = timing::Placing;
    const Row rows[] = {
        {"on the beat, late, early within the tolerance, and early past it",
         false,
         100,
         {0, 100, -60, 30, -100},
         {P::InTime, P::Late, P::InTime, P::InTime, P::Early}},
        {"at half the tempo, with the metronome going on",
         true,
         50,
         {0, 0, 0, 0, 90},
         {P::InTime, P::InTime, P::InTime, P::InTime, P::Late}},
    };
    for (const Row& row : rows) {
        Flow f(GameMode::Melodies);
        f.flow.setMelodies({Melody{"test:beats", tune}});
        GameOptions options;
        options.melodyTune = "test:beats";
        f.flow.setOptions(options);
        f.flow.setTimingChoices(
            {true, timing::Tolerance::Normal, row.tempoPercent, row.metronome, kDelayMs});
        QSignalSpy counted(&f.flow, &QuestionFlow::countInStarted);
        QSignalSpy timed(&f.flow, &QuestionFlow::noteTimed);
        QSignalSpy summarised(&f.flow, &QuestionFlow::timingSummarised);
        QSignalSpy answered(&f.flow, &QuestionFlow::noteAnswered);
        f.pose();
        const double beatMs = 500.0 * 100 / row.tempoPercent;
        ASSERT_EQ(counted.count(), 1) << row.name;
        EXPECT_EQ(counted.first().at(0).value<std::int64_t>(), std::llround(4 * beatMs))
            << row.name << ": a bar of four beats counted in";
        ASSERT_EQ(f.sound.clicks.size(), 1u) << row.name;
        EXPECT_DOUBLE_EQ(f.sound.clicks.front().first, beatMs) << row.name;
        EXPECT_EQ(f.sound.clicks.front().second, 4) << row.name;

        for (std::size_t i = 0; i < tune.notes.size(); ++i) {
            f.now = std::llround((4 + double(i)) * beatMs + row.offsetsMs[i] + kDelayMs);
            f.flow.tick();
            EXPECT_EQ(f.sound.clicking, row.metronome || i == 0 && row.offsetsMs[i] < -beatMs / 2)
                << row.name << ": the clicks end with the count-in unless they go on";
            f.hear(tune.notes[i], NoteOrigin::Midi);
            f.flow.tick();
        }
        ASSERT_EQ(timed.count(), 5) << row.name;
        for (int i = 0; i < timed.count(); ++i) {
            const auto t = timed.at(i).at(1).value<timing::NoteTiming>();
            EXPECT_EQ(t.placing, row.placings[std::size_t(i)]) << row.name << " note " << i;
            EXPECT_NEAR(t.deviationMs, row.offsetsMs[std::size_t(i)], 1.0) << row.name;
        }
        ASSERT_EQ(summarised.count(), 1) << row.name;
        const auto summary = summarised.first().at(0).value<timing::Summary>();
        EXPECT_EQ(summary.notes, 5) << row.name;
        EXPECT_FALSE(f.sound.clicking) << row.name << ": the clicks stop with the tune";
        const auto last = answered.last().at(0).value<JudgedNote>();
        EXPECT_TRUE(last.right) << row.name;
        ASSERT_TRUE(last.timing) << row.name;
        EXPECT_DOUBLE_EQ(last.tempo, 120.0 * row.tempoPercent / 100) << row.name;
        // The practice history keeps the timing, the window it was judged in and the tempo.
        const history::Answer stored = AnswerRecorder::toAnswer(last, "0", std::nullopt, 0);
        EXPECT_EQ(stored.timingMs, last.timing->deviationMs) << row.name;
        EXPECT_EQ(stored.toleranceMs, 80.0) << row.name;
        EXPECT_EQ(stored.tempo, last.tempo) << row.name;
    }
    EXPECT_EQ(QuestionFlow::timingSummaryText({5, 3, -6.0, 66.0}, {}),
              "In time: 3 of 5 notes, 6 ms early on average (spread 66 ms)  ");
}

// Rhythm is always counted in, whatever the In time switch says, and hears its summary.
TEST(QuestionFlow, ARhythmIsCountedInWithoutTheSwitchAndItsTimingGradesTheNext)
{
    Flow f(GameMode::Rhythm);
    f.flow.setTimingChoices({false, timing::Tolerance::Normal, 100, false, 0.0});
    QSignalSpy counted(&f.flow, &QuestionFlow::countInStarted);
    QSignalSpy summed(&f.flow, &QuestionFlow::timingSummarised);
    f.pose();
    ASSERT_EQ(counted.count(), 1);
    ASSERT_TRUE(f.flow.timingInPlay());
    const std::size_t notes = f.flow.game().question()->notes.size();
    for (std::size_t i = 0; i < notes; ++i) {
        f.now = std::llround(f.flow.timingInPlay()->writtenAtMs(i));
        f.flow.tick();
        f.flow.onKeyPressed(PlayedNote{noteOf(50 + long(i)), NoteOrigin::Midi});
        f.hear(50 + long(i), NoteOrigin::Midi);
        f.flow.tick();
    }
    ASSERT_EQ(summed.count(), 1);
    EXPECT_EQ(summed.first().at(0).value<timing::Summary>().inTime, int(notes));
    const auto& rhythm = dynamic_cast<const RhythmGame&>(f.flow.game());
    EXPECT_EQ(rhythm.progress().inTimeRun, 1) << "the game heard the rhythm was in time";
}
